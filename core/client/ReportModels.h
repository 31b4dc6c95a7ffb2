// SPDX-License-Identifier: MIT
// The backend's stored HTML reports.
#pragma once

#include "core/records/Json.h"

#include <cstdint>
#include <optional>

namespace kovalt {

//! One stored report of the history.
struct ReportListItem {
    QString period; //!< "daily", "weekly", "monthly" or "custom"
    QString key;    //!< names the report within its period
    QString generated_at;
    std::optional<QString> source;

    //! "<period>/<key>": what the history lists it by.
    QString id() const { return period + QLatin1Char('/') + key; }

    static auto jsonFields()
    {
        return json::fields(json::field("period", &ReportListItem::period), json::field("key", &ReportListItem::key),
                          json::field("generated_at", &ReportListItem::generated_at),
                          json::field("source", &ReportListItem::source));
    }
};

//! Reply of a regeneration; every key is required.
struct RegenResult {
    QString period;
    QString key;
    QString generated_at;
    std::int64_t bytes = 0; //!< size of the generated report

    static auto jsonFields()
    {
        return json::fields(json::field("period", &RegenResult::period), json::field("key", &RegenResult::key),
                          json::field("generated_at", &RegenResult::generated_at),
                          json::field("bytes", &RegenResult::bytes));
    }
};

// Their codecs are compiled once, in ReportModels.cpp.
KOVALT_JSON_CODEC_EXTERN(ReportListItem);
KOVALT_JSON_CODEC_EXTERN(RegenResult);

} // namespace kovalt
