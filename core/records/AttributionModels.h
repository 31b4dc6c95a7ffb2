// SPDX-License-Identifier: MIT
// How sleep and body metrics go with daily push time (`GET /analysis/time/attribution`).
// None of these records compares or hashes.
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! The correlation of one factor with the daily push minutes.
struct CorrelationItem {
    QString factor;     //!< "factor", required: "sleep_min", "steps", …
    double r = 0;       //!< "r", required: Pearson coefficient, -1…1
    std::int64_t n = 0; //!< "n", required: days behind `r`

    const QString& id() const { return factor; }

    static auto jsonFields()
    {
        return json::fields(json::field("factor", &CorrelationItem::factor),
                          json::field("r", &CorrelationItem::r),
                          json::field("n", &CorrelationItem::n));
    }
};

//! One day of the sleep-against-push scatter.
struct SleepPushPoint {
    QString date;              //!< "date", required
    double sleep_h = 0;        //!< "sleep_h", required
    std::int64_t push_min = 0; //!< "push_min", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        return json::fields(json::field("date", &SleepPushPoint::date),
                          json::field("sleep_h", &SleepPushPoint::sleep_h),
                          json::field("push_min", &SleepPushPoint::push_min));
    }
};

//! The days split at a sleep threshold.
struct SleepThreshold {
    double threshold_h = 0;                 //!< "threshold_h", required
    std::int64_t low_sleep_avg_push = 0;    //!< "low_sleep_avg_push", required
    std::int64_t normal_sleep_avg_push = 0; //!< "normal_sleep_avg_push", required
    std::int64_t low_sleep_days = 0;        //!< "low_sleep_days", required

    static auto jsonFields()
    {
        using T = SleepThreshold;
        return json::fields(json::field("threshold_h", &T::threshold_h),
                          json::field("low_sleep_avg_push", &T::low_sleep_avg_push),
                          json::field("normal_sleep_avg_push", &T::normal_sleep_avg_push),
                          json::field("low_sleep_days", &T::low_sleep_days));
    }
};

//! Every top-level key may be missing or null and takes its default; a mistyped one still fails.
struct AttributionResponse {
    QString attribution_hint;                      //!< "attribution_hint", defaulted ""
    std::int64_t n_days = 0;                       //!< "n_days", defaulted 0
    std::vector<CorrelationItem> correlations;     //!< "correlations", defaulted empty
    std::vector<SleepPushPoint> sleep_vs_push;     //!< "sleep_vs_push", defaulted empty
    std::optional<SleepThreshold> sleep_threshold; //!< "sleep_threshold", optional

    static auto jsonFields()
    {
        using T = AttributionResponse;
        return json::fields(json::defaulted("attribution_hint", &T::attribution_hint, QString()),
                          json::defaulted("n_days", &T::n_days, 0),
                          json::defaulted("correlations", &T::correlations, std::vector<CorrelationItem>{}),
                          json::defaulted("sleep_vs_push", &T::sleep_vs_push, std::vector<SleepPushPoint>{}),
                          json::field("sleep_threshold", &T::sleep_threshold));
    }
};

//! Display label of a correlation factor ("sleep_min" → "睡眠时长", …); other keys as they are.
QString factorLabel(const QString& factor);

// Their codecs are compiled once, in AttributionModels.cpp.
KOVALT_JSON_CODEC_EXTERN(CorrelationItem);
KOVALT_JSON_CODEC_EXTERN(SleepPushPoint);
KOVALT_JSON_CODEC_EXTERN(SleepThreshold);
KOVALT_JSON_CODEC_EXTERN(AttributionResponse);

} // namespace kovalt
