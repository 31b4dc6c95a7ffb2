// SPDX-License-Identifier: MIT
// Points in time in records, coded as the widget cache keeps them: a JSON number of seconds since
// 2001-01-01 00:00:00 UTC, fractions to the millisecond. A record with a QDateTime field includes
// this header.
#pragma once

#include "core/records/Json.h"

#include <QDateTime>

namespace kovalt::json {

//! Reads back as UTC; a value that is not a number, or one outside the years 1–9999, fails. An
//! invalid time has no JSON form.
template <>
struct Codec<QDateTime> {
    static QDateTime read(const Json& j);
    static Json write(const QDateTime& v);
};

} // namespace kovalt::json
