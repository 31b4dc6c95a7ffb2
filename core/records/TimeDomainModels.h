// SPDX-License-Identifier: MIT
// Request and reply bodies of the time endpoints, the time intent read from the relay, and the
// helpers the time domain shares to print and read clock times and name captured segments.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <array>
#include <concepts>
#include <unordered_set>

namespace kovalt {

//! Minutes of one time category.
struct TimeCategoryMinutes {
    std::optional<std::int64_t> category_id; //!< "category_id", optional: absent for uncategorised minutes
    double minutes = 0;                      //!< "minutes", required

    //! The category, or -1 for uncategorised minutes (so not unique within a list).
    std::int64_t id() const { return category_id.value_or(-1); }

    static auto jsonFields()
    {
        return json::fields(json::field("category_id", &TimeCategoryMinutes::category_id),
                          json::field("minutes", &TimeCategoryMinutes::minutes));
    }
    bool operator==(const TimeCategoryMinutes&) const = default;
    friend std::size_t qHash(const TimeCategoryMinutes& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One day of a time summary.
struct TimeSummaryDay {
    QString date;                                 //!< "date", required: yyyy-MM-dd
    double total_min = 0;                         //!< "total_min", required
    std::vector<TimeCategoryMinutes> by_category; //!< "by_category", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        return json::fields(json::field("date", &TimeSummaryDay::date),
                          json::field("total_min", &TimeSummaryDay::total_min),
                          json::field("by_category", &TimeSummaryDay::by_category));
    }
    bool operator==(const TimeSummaryDay&) const = default;
    friend std::size_t qHash(const TimeSummaryDay& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Per-day and per-category totals over a range of days (`GET /time/summary`).
struct TimeSummary {
    QString from;                                     //!< "from", required
    QString to;                                       //!< "to", required
    std::vector<TimeSummaryDay> days;                 //!< "days", required
    std::vector<TimeCategoryMinutes> category_totals; //!< "category_totals", required
    double total_min = 0;                             //!< "total_min", required
    std::int64_t entry_count = 0;                     //!< "entry_count", required

    //! The summary of a range without data.
    static TimeSummary empty(QString from, QString to) { return {std::move(from), std::move(to), {}, {}, 0, 0}; }

    static auto jsonFields()
    {
        using T = TimeSummary;
        return json::fields(json::field("from", &T::from),
                          json::field("to", &T::to),
                          json::field("days", &T::days),
                          json::field("category_totals", &T::category_totals),
                          json::field("total_min", &T::total_min),
                          json::field("entry_count", &T::entry_count));
    }
};

//! Body of `POST /time/manual`: a finished entry to add.
struct TimeManualRequest {
    QString date;                            //!< "date", required
    QString start_time;                      //!< "start_time", required
    QString end_time;                        //!< "end_time", required
    QString activity;                        //!< "activity", required
    std::optional<std::int64_t> category_id; //!< "category_id", optional
    QString source;                          //!< "source", required: "manual" or "voice-backfill"
    std::optional<QString> raw_note;         //!< "raw_note", optional

    static auto jsonFields()
    {
        using T = TimeManualRequest;
        return json::fields(json::field("date", &T::date),
                          json::field("start_time", &T::start_time),
                          json::field("end_time", &T::end_time),
                          json::field("activity", &T::activity),
                          json::field("category_id", &T::category_id),
                          json::field("source", &T::source),
                          json::field("raw_note", &T::raw_note));
    }
};

//! Reply of `POST /time/manual`.
struct TimeManualResponse {
    bool ok = false;         //!< "ok", required
    double duration_min = 0; //!< "duration_min", required

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &TimeManualResponse::ok),
                          json::field("duration_min", &TimeManualResponse::duration_min));
    }
};

//! Body of `PATCH /time/<id>`: only the fields that are set are sent.
struct TimeEntryUpdateRequest {
    std::optional<QString> date;             //!< "date"
    std::optional<QString> start_time;       //!< "start_time"
    std::optional<QString> end_time;         //!< "end_time"
    std::optional<QString> activity;         //!< "activity"
    std::optional<std::int64_t> category_id; //!< "category_id"
    std::optional<std::int64_t> confirmed;   //!< "confirmed": 1 marks the entry confirmed
    std::optional<QString> rest_quality;     //!< "rest_quality"

    static auto jsonFields()
    {
        using T = TimeEntryUpdateRequest;
        return json::fields(json::field("date", &T::date),
                          json::field("start_time", &T::start_time),
                          json::field("end_time", &T::end_time),
                          json::field("activity", &T::activity),
                          json::field("category_id", &T::category_id),
                          json::field("confirmed", &T::confirmed),
                          json::field("rest_quality", &T::rest_quality));
    }
};

//! Reply of the confirmation and rest-quality uses of `PATCH /time/<id>`.
struct TimeConfirmResponse {
    bool ok = false;                   //!< "ok", required
    std::optional<bool> habit_learned; //!< "habit_learned", optional

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &TimeConfirmResponse::ok),
                          json::field("habit_learned", &TimeConfirmResponse::habit_learned));
    }
};

//! Body of `POST /time/categories`.
struct TimeCategoryCreateRequest {
    QString name;                //!< "name", required
    QString color;               //!< "color", required: hex text
    QString keywords;            //!< "keywords", required
    std::int64_t sort_order = 0; //!< "sort_order", required

    static auto jsonFields()
    {
        using T = TimeCategoryCreateRequest;
        return json::fields(json::field("name", &T::name),
                          json::field("color", &T::color),
                          json::field("keywords", &T::keywords),
                          json::field("sort_order", &T::sort_order));
    }
};

//! Reply of `POST /time/categories`.
struct TimeCategoryCreateResponse {
    bool ok = false;                //!< "ok", required
    std::optional<std::int64_t> id; //!< "id", optional
    std::optional<bool> revived;    //!< "revived", optional: an earlier category came back

    static auto jsonFields()
    {
        using T = TimeCategoryCreateResponse;
        return json::fields(json::field("ok", &T::ok), json::field("id", &T::id), json::field("revived", &T::revived));
    }
};

//! Body of `PATCH /time/categories/<id>`: only the fields that are set are sent.
struct TimeCategoryUpdateRequest {
    std::optional<QString> name;            //!< "name"
    std::optional<QString> color;           //!< "color"
    std::optional<QString> keywords;        //!< "keywords"
    std::optional<std::int64_t> sort_order; //!< "sort_order"

    static auto jsonFields()
    {
        using T = TimeCategoryUpdateRequest;
        return json::fields(json::field("name", &T::name),
                          json::field("color", &T::color),
                          json::field("keywords", &T::keywords),
                          json::field("sort_order", &T::sort_order));
    }
};

//! What a time sentence asks for, as read from the relay's parsed reply (never coded as JSON).
struct TimeIntent {
    enum class Action { Start, Stop, Manual, Unknown };

    Action action = Action::Unknown;
    std::optional<QString> activity;
    std::optional<QString> date;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<double> durationMin;
    std::optional<double> confidence;
    std::optional<QString> error;
};

//! Raw values of the actions; `json::fromText` builds an action only from these exact texts.
constexpr auto enumTexts(TimeIntent::Action)
{
    using A = TimeIntent::Action;
    return std::array{std::pair{A::Start, std::string_view("start")}, std::pair{A::Stop, std::string_view("stop")},
                      std::pair{A::Manual, std::string_view("manual")},
                      std::pair{A::Unknown, std::string_view("unknown")}};
}

// ---- time helpers ----------------------------------------------------------------------------

//! A minute count as "45m", "1h", "1h5m", "25h30m"; negative, non-finite and out-of-range counts
//! give "0m".
QString timeHM(double minutes);

//! A clock text "H:M" as minutes since midnight (0…1439), or none.
std::optional<std::int64_t> parseHM(QStringView text);

//! Minutes of an entry on its own day, cut at midnight; start < end always.
struct DaySpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const DaySpan&) const = default;
};

std::optional<DaySpan> entryDaySpan(const QString& start, const std::optional<QString>& end);

//! One application's share of a captured segment.
struct AppShare {
    QString app;
    std::int64_t pct = 0;
    bool operator==(const AppShare&) const = default;
};

//! The applications named in a captured segment's `raw_note` (a JSON object of percentages, or
//! the older "Xcode 62% · Safari 30%" text), largest share first.
std::vector<AppShare> appBreakdown(const std::optional<QString>& rawNote);

//! The first three shares of `appBreakdown` as "Xcode 62% · Safari 30% · Slack 5%", or none.
std::optional<QString> appBreakdownText(const std::optional<QString>& rawNote);

//! One entry per `id`: the first occurrence wins and the order is kept.
template <class Entry>
    requires requires(const Entry& e) { { e.id } -> std::convertible_to<std::int64_t>; }
std::vector<Entry> dedupedByID(const std::vector<Entry>& entries)
{
    std::unordered_set<std::int64_t> seen;
    std::vector<Entry> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        if (seen.insert(e.id).second)
            out.push_back(e);
    return out;
}

//! The relay's `parsed` reply to a time sentence as an intent; none when there is no `parsed`.
std::optional<TimeIntent> timeIntent(const std::optional<AnyDict>& parsed);

// Their codecs are compiled once, in TimeDomainModels.cpp.
KOVALT_JSON_CODEC_EXTERN(TimeCategoryMinutes);
KOVALT_JSON_CODEC_EXTERN(TimeSummaryDay);
KOVALT_JSON_CODEC_EXTERN(TimeSummary);
KOVALT_JSON_CODEC_EXTERN(TimeManualRequest);
KOVALT_JSON_CODEC_EXTERN(TimeManualResponse);
KOVALT_JSON_CODEC_EXTERN(TimeEntryUpdateRequest);
KOVALT_JSON_CODEC_EXTERN(TimeConfirmResponse);
KOVALT_JSON_CODEC_EXTERN(TimeCategoryCreateRequest);
KOVALT_JSON_CODEC_EXTERN(TimeCategoryCreateResponse);
KOVALT_JSON_CODEC_EXTERN(TimeCategoryUpdateRequest);

} // namespace kovalt
