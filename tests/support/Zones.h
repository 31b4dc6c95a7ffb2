// SPDX-License-Identifier: MIT
// The zones the tests' users live in.
#pragma once

#include <QTimeZone>

namespace kovalt::test {

//! Where the owner lives: ten or eleven hours ahead of UTC.
inline QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

} // namespace kovalt::test
