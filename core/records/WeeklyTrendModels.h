// SPDX-License-Identifier: MIT
// The week's push-time trend (`GET /analysis/time/weekly`).
#pragma once

#include "core/records/Json.h"

namespace kovalt {

//! One day of the week.
struct WeeklyTrendDay {
    QString date;                     //!< "date", required: yyyy-MM-dd
    std::int64_t push_min = 0;        //!< "push_min", required
    std::int64_t awake_min = 0;       //!< "awake_min", required
    std::int64_t rest_active_min = 0; //!< "rest_active_min", required
    std::int64_t rest_lost_min = 0;   //!< "rest_lost_min", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        using T = WeeklyTrendDay;
        return json::fields(json::field("date", &T::date),
                          json::field("push_min", &T::push_min),
                          json::field("awake_min", &T::awake_min),
                          json::field("rest_active_min", &T::rest_active_min),
                          json::field("rest_lost_min", &T::rest_lost_min));
    }
};

//! Lost-rest minutes that fell in one hour of the day over the week.
struct LostHourBucket {
    std::int64_t hour = 0;    //!< "hour", required
    std::int64_t minutes = 0; //!< "minutes", required

    std::int64_t id() const { return hour; }

    static auto jsonFields()
    {
        return json::fields(json::field("hour", &LostHourBucket::hour), json::field("minutes", &LostHourBucket::minutes));
    }
};

//! The factor that went most closely with the week's push time.
struct WeeklyTopFactor {
    QString factor;           //!< "factor", required
    QString label;            //!< "label", required
    double r = 0;             //!< "r", required
    std::int64_t n_pairs = 0; //!< "n_pairs", required

    static auto jsonFields()
    {
        using T = WeeklyTopFactor;
        return json::fields(json::field("factor", &T::factor),
                          json::field("label", &T::label),
                          json::field("r", &T::r),
                          json::field("n_pairs", &T::n_pairs));
    }
};

//! A missing or null key takes its default; a value of the wrong type still fails.
struct WeeklyTrend {
    std::int64_t push_min_total = 0;           //!< "push_min_total", defaulted 0
    std::int64_t push_min_total_prev = 0;      //!< "push_min_total_prev", defaulted 0
    std::vector<WeeklyTrendDay> daily;         //!< "daily", defaulted empty
    std::vector<LostHourBucket> lost_by_hour;  //!< "lost_by_hour", defaulted empty
    std::optional<WeeklyTopFactor> top_factor; //!< "top_factor", optional
    QString weekly_insight;                    //!< "weekly_insight", defaulted ""

    //! Some day of the week lost at least a minute of rest.
    bool hasLostData() const;
    //! This week's push minutes against the previous week's, in percent; none without a previous week.
    std::optional<double> pushChangePct() const;

    static auto jsonFields()
    {
        using T = WeeklyTrend;
        return json::fields(json::defaulted("push_min_total", &T::push_min_total, 0),
                          json::defaulted("push_min_total_prev", &T::push_min_total_prev, 0),
                          json::defaulted("daily", &T::daily, std::vector<WeeklyTrendDay>{}),
                          json::defaulted("lost_by_hour", &T::lost_by_hour, std::vector<LostHourBucket>{}),
                          json::field("top_factor", &T::top_factor),
                          json::defaulted("weekly_insight", &T::weekly_insight, QString()));
    }
};

// Their codecs are compiled once, in WeeklyTrendModels.cpp.
KOVALT_JSON_CODEC_EXTERN(WeeklyTrendDay);
KOVALT_JSON_CODEC_EXTERN(LostHourBucket);
KOVALT_JSON_CODEC_EXTERN(WeeklyTopFactor);
KOVALT_JSON_CODEC_EXTERN(WeeklyTrend);

} // namespace kovalt
