// SPDX-License-Identifier: MIT
// Finance and time analysis replies (`GET /analysis/finance`, `GET /analysis/time`).
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"
#include "core/records/Models.h"

namespace kovalt {

// ---- finance analysis ------------------------------------------------------------------------

//! Spending of one nature ("享受", "必要", "投资", …).
struct NatureSlice {
    QString name;      //!< "name", required
    double amount = 0; //!< "amount", required
    double pct = 0;    //!< "pct", required: 0–100

    const QString& id() const { return name; }

    static auto jsonFields()
    {
        return json::fields(json::field("name", &NatureSlice::name),
                          json::field("amount", &NatureSlice::amount),
                          json::field("pct", &NatureSlice::pct));
    }
    bool operator==(const NatureSlice&) const = default;
    friend std::size_t qHash(const NatureSlice& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Spending of one category group.
struct GroupSlice {
    QString name;      //!< "name", required
    double amount = 0; //!< "amount", required

    const QString& id() const { return name; }

    static auto jsonFields()
    {
        return json::fields(json::field("name", &GroupSlice::name), json::field("amount", &GroupSlice::amount));
    }
    bool operator==(const GroupSlice&) const = default;
    friend std::size_t qHash(const GroupSlice& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Spending of one category. Its id is the name alone, so the same name in two groups collides.
struct CatSlice {
    QString name;      //!< "name", required
    double amount = 0; //!< "amount", required
    QString group;     //!< "group", required: the GroupSlice name

    const QString& id() const { return name; }

    static auto jsonFields()
    {
        return json::fields(json::field("name", &CatSlice::name),
                          json::field("amount", &CatSlice::amount),
                          json::field("group", &CatSlice::group));
    }
    bool operator==(const CatSlice&) const = default;
    friend std::size_t qHash(const CatSlice& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Income of one category.
struct IncomeSlice {
    QString name;      //!< "name", required
    double amount = 0; //!< "amount", required

    const QString& id() const { return name; }

    static auto jsonFields()
    {
        return json::fields(json::field("name", &IncomeSlice::name), json::field("amount", &IncomeSlice::amount));
    }
    bool operator==(const IncomeSlice&) const = default;
    friend std::size_t qHash(const IncomeSlice& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Spending of one day.
struct DaySpend {
    QString date;      //!< "date", required: yyyy-MM-dd, carried unchecked
    double amount = 0; //!< "amount", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        return json::fields(json::field("date", &DaySpend::date), json::field("amount", &DaySpend::amount));
    }
    bool operator==(const DaySpend&) const = default;
    friend std::size_t qHash(const DaySpend& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The household's spending and income over a range of days, in AUD. Every key is required.
struct FinanceAnalysis {
    QString start;                          //!< "start"
    QString end;                            //!< "end"
    QString label;                          //!< "label"
    double total_expense = 0;               //!< "total_expense"
    double total_income = 0;                //!< "total_income"
    double net = 0;                         //!< "net"
    double self_income = 0;                 //!< "self_income"
    double self_sufficiency_pct = 0;        //!< "self_sufficiency_pct"
    double my_expense = 0;                  //!< "my_expense"
    double arvel_expense = 0;               //!< "arvel_expense": the owner's part
    double selka_expense = 0;               //!< "selka_expense": the partner's part
    double shared_expense = 0;              //!< "shared_expense"
    std::vector<NatureSlice> by_nature;     //!< "by_nature"
    std::vector<GroupSlice> by_group;       //!< "by_group"
    std::vector<CatSlice> by_cat;           //!< "by_cat"
    std::vector<IncomeSlice> by_income_cat; //!< "by_income_cat"
    std::vector<DaySpend> by_day_expense;   //!< "by_day_expense"
    std::int64_t expense_count = 0;         //!< "expense_count"
    std::int64_t income_count = 0;          //!< "income_count"

    static auto jsonFields()
    {
        using T = FinanceAnalysis;
        return json::fields(json::field("start", &T::start),
                          json::field("end", &T::end),
                          json::field("label", &T::label),
                          json::field("total_expense", &T::total_expense),
                          json::field("total_income", &T::total_income),
                          json::field("net", &T::net),
                          json::field("self_income", &T::self_income),
                          json::field("self_sufficiency_pct", &T::self_sufficiency_pct),
                          json::field("my_expense", &T::my_expense),
                          json::field("arvel_expense", &T::arvel_expense),
                          json::field("selka_expense", &T::selka_expense),
                          json::field("shared_expense", &T::shared_expense),
                          json::field("by_nature", &T::by_nature),
                          json::field("by_group", &T::by_group),
                          json::field("by_cat", &T::by_cat),
                          json::field("by_income_cat", &T::by_income_cat),
                          json::field("by_day_expense", &T::by_day_expense),
                          json::field("expense_count", &T::expense_count),
                          json::field("income_count", &T::income_count));
    }
    bool operator==(const FinanceAnalysis&) const = default;
    friend std::size_t qHash(const FinanceAnalysis& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// ---- time analysis ---------------------------------------------------------------------------

//! Minutes of one value dimension ("推进", "应付", "维持", "消遣", "睡眠", …).
struct DimSlice {
    QString name;             //!< "name", required
    std::int64_t minutes = 0; //!< "minutes", required
    double pct = 0;           //!< "pct", required: 0–100

    const QString& id() const { return name; }

    static auto jsonFields()
    {
        return json::fields(json::field("name", &DimSlice::name),
                          json::field("minutes", &DimSlice::minutes),
                          json::field("pct", &DimSlice::pct));
    }
    bool operator==(const DimSlice&) const = default;
    friend std::size_t qHash(const DimSlice& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Minutes of one time category.
struct TimeCatSlice {
    QString name;             //!< "name", required
    std::int64_t minutes = 0; //!< "minutes", required
    QString value_dim;        //!< "value_dim", required
    QString color;            //!< "color", required: as the backend sends it

    const QString& id() const { return name; }

    static auto jsonFields()
    {
        using T = TimeCatSlice;
        return json::fields(json::field("name", &T::name),
                          json::field("minutes", &T::minutes),
                          json::field("value_dim", &T::value_dim),
                          json::field("color", &T::color));
    }
    bool operator==(const TimeCatSlice&) const = default;
    friend std::size_t qHash(const TimeCatSlice& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Push, awake and north-star figures of one day.
struct DailyPolaris {
    QString date;               //!< "date", required
    QString weekday;            //!< "weekday", required
    std::int64_t push_min = 0;  //!< "push_min", required
    std::int64_t awake_min = 0; //!< "awake_min", required
    double polaris_pct = 0;     //!< "polaris_pct", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        using T = DailyPolaris;
        return json::fields(json::field("date", &T::date),
                          json::field("weekday", &T::weekday),
                          json::field("push_min", &T::push_min),
                          json::field("awake_min", &T::awake_min),
                          json::field("polaris_pct", &T::polaris_pct));
    }
    bool operator==(const DailyPolaris&) const = default;
    friend std::size_t qHash(const DailyPolaris& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! A time entry as an analysis lists it, with its category's display fields.
struct TimeAnalysisEntry {
    std::int64_t id = 0;                     //!< "id", required
    QString date;                            //!< "date", required
    std::optional<QString> start;            //!< "start", optional
    std::optional<QString> end;              //!< "end", optional
    std::int64_t duration_min = 0;           //!< "duration_min", required
    QString activity;                        //!< "activity", required
    std::optional<std::int64_t> category_id; //!< "category_id", optional
    QString category_name;                   //!< "category_name", required
    QString value_dim;                       //!< "value_dim", required
    QString color;                           //!< "color", required
    std::optional<QString> place;            //!< "place", optional
    QString source;                          //!< "source", defaulted "app"
    std::int64_t confirmed = 1;              //!< "confirmed", defaulted 1

    //! The entry as a time entry, so editors and timelines can take it; the category's display
    //! fields are dropped and a missing start reads as "00:00".
    TimeEntry asTimeEntry() const;

    static auto jsonFields()
    {
        using T = TimeAnalysisEntry;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("start", &T::start),
                          json::field("end", &T::end),
                          json::field("duration_min", &T::duration_min),
                          json::field("activity", &T::activity),
                          json::field("category_id", &T::category_id),
                          json::field("category_name", &T::category_name),
                          json::field("value_dim", &T::value_dim),
                          json::field("color", &T::color),
                          json::field("place", &T::place),
                          json::defaulted("source", &T::source, QStringLiteral("app")),
                          json::defaulted("confirmed", &T::confirmed, 1));
    }
    bool operator==(const TimeAnalysisEntry&) const = default;
    friend std::size_t qHash(const TimeAnalysisEntry& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Recorded time over a range of days, with breakdowns and the entries themselves.
struct TimeAnalysis {
    QString start;                          //!< "start", required
    QString end;                            //!< "end", required
    QString label;                          //!< "label", required
    std::int64_t total_min = 0;             //!< "total_min", required
    std::int64_t awake_min = 0;             //!< "awake_min", required
    std::int64_t sleep_min = 0;             //!< "sleep_min", required
    double polaris_pct = 0;                 //!< "polaris_pct", required
    std::int64_t push_min = 0;              //!< "push_min", required
    std::vector<DimSlice> by_dim;           //!< "by_dim", required
    std::vector<TimeCatSlice> by_cat;       //!< "by_cat", required
    std::vector<DailyPolaris> daily;        //!< "daily", required
    std::vector<TimeAnalysisEntry> entries; //!< "entries", required
    std::int64_t count = 0;                 //!< "count", required
    std::int64_t rest_active_min = 0;       //!< "rest_active_min", defaulted 0
    std::int64_t rest_lost_min = 0;         //!< "rest_lost_min", defaulted 0

    static auto jsonFields()
    {
        using T = TimeAnalysis;
        return json::fields(json::field("start", &T::start),
                          json::field("end", &T::end),
                          json::field("label", &T::label),
                          json::field("total_min", &T::total_min),
                          json::field("awake_min", &T::awake_min),
                          json::field("sleep_min", &T::sleep_min),
                          json::field("polaris_pct", &T::polaris_pct),
                          json::field("push_min", &T::push_min),
                          json::field("by_dim", &T::by_dim),
                          json::field("by_cat", &T::by_cat),
                          json::field("daily", &T::daily),
                          json::field("entries", &T::entries),
                          json::field("count", &T::count),
                          json::defaulted("rest_active_min", &T::rest_active_min, 0),
                          json::defaulted("rest_lost_min", &T::rest_lost_min, 0));
    }
    bool operator==(const TimeAnalysis&) const = default;
    friend std::size_t qHash(const TimeAnalysis& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// Their codecs are compiled once, in AnalysisModels.cpp.
KOVALT_JSON_CODEC_EXTERN(NatureSlice);
KOVALT_JSON_CODEC_EXTERN(GroupSlice);
KOVALT_JSON_CODEC_EXTERN(CatSlice);
KOVALT_JSON_CODEC_EXTERN(IncomeSlice);
KOVALT_JSON_CODEC_EXTERN(DaySpend);
KOVALT_JSON_CODEC_EXTERN(FinanceAnalysis);
KOVALT_JSON_CODEC_EXTERN(DimSlice);
KOVALT_JSON_CODEC_EXTERN(TimeCatSlice);
KOVALT_JSON_CODEC_EXTERN(DailyPolaris);
KOVALT_JSON_CODEC_EXTERN(TimeAnalysisEntry);
KOVALT_JSON_CODEC_EXTERN(TimeAnalysis);

} // namespace kovalt
