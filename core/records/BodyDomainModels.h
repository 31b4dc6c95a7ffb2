// SPDX-License-Identifier: MIT
// Body metric records, the daily targets and the one-day body overview.
#pragma once

#include "core/records/DietLogModels.h"
#include "core/records/FitnessModels.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"
#include "core/records/MetricType.h"

namespace kovalt {

//! One stored measurement.
struct BodyMetric {
    std::int64_t id = 0;          //!< "id", required
    QString date;                 //!< "date", required
    QString metric_type;          //!< "metric_type", required; need not be a registry key
    double value = 0;             //!< "value", required
    QString unit;                 //!< "unit", required
    QString source;               //!< "source", required
    QString recorded_at;          //!< "recorded_at", required; kept as sent
    std::optional<QString> notes; //!< "notes", optional

    //! The descriptor of `metric_type`, resolved on every call.
    MetricType type() const { return MetricType::resolve(metric_type); }

    static auto jsonFields()
    {
        using T = BodyMetric;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("metric_type", &T::metric_type),
                          json::field("value", &T::value),
                          json::field("unit", &T::unit),
                          json::field("source", &T::source),
                          json::field("recorded_at", &T::recorded_at),
                          json::field("notes", &T::notes));
    }
    bool operator==(const BodyMetric&) const = default;
    friend std::size_t qHash(const BodyMetric& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of GET /body/metrics/latest.
struct BodyMetricsLatest {
    std::vector<BodyMetric> metrics; //!< "metrics", required
    QString as_of;                   //!< "as_of", required

    static auto jsonFields()
    {
        return json::fields(json::field("metrics", &BodyMetricsLatest::metrics),
                          json::field("as_of", &BodyMetricsLatest::as_of));
    }
};

//! One point of a metric series; identified by its day.
struct SeriesPoint {
    QString date;     //!< "date", required
    double value = 0; //!< "value", required

    const QString& id() const { return date; }

    static auto jsonFields()
    {
        return json::fields(json::field("date", &SeriesPoint::date), json::field("value", &SeriesPoint::value));
    }
    bool operator==(const SeriesPoint&) const = default;
    friend std::size_t qHash(const SeriesPoint& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of GET /body/metrics/series.
struct MetricSeries {
    QString metric_type;             //!< "metric_type", required
    QString unit;                    //!< "unit", required
    std::vector<SeriesPoint> points; //!< "points", required, in the backend's order

    static auto jsonFields()
    {
        return json::fields(json::field("metric_type", &MetricSeries::metric_type),
                          json::field("unit", &MetricSeries::unit),
                          json::field("points", &MetricSeries::points));
    }
};

//! Body of POST /body/metrics.
struct CreateMetricRequest {
    QString date;                       //!< "date", required
    QString metric_type;                //!< "metric_type", required
    double value = 0;                   //!< "value", required
    QString unit;                       //!< "unit", required
    std::optional<QString> source;      //!< "source", optional
    std::optional<QString> recorded_at; //!< "recorded_at", optional
    std::optional<QString> notes;       //!< "notes", optional

    static auto jsonFields()
    {
        using T = CreateMetricRequest;
        return json::fields(json::field("date", &T::date),
                          json::field("metric_type", &T::metric_type),
                          json::field("value", &T::value),
                          json::field("unit", &T::unit),
                          json::field("source", &T::source),
                          json::field("recorded_at", &T::recorded_at),
                          json::field("notes", &T::notes));
    }
};

//! One measurement of a batch upload.
struct MetricBatchItem {
    QString date;                       //!< "date", required
    QString metric_type;                //!< "metric_type", required
    double value = 0;                   //!< "value", required
    QString unit;                       //!< "unit", required
    std::optional<QString> recorded_at; //!< "recorded_at", optional
    std::optional<QString> notes;       //!< "notes", optional

    static auto jsonFields()
    {
        using T = MetricBatchItem;
        return json::fields(json::field("date", &T::date),
                          json::field("metric_type", &T::metric_type),
                          json::field("value", &T::value),
                          json::field("unit", &T::unit),
                          json::field("recorded_at", &T::recorded_at),
                          json::field("notes", &T::notes));
    }
};

//! Body of POST /body/metrics/batch.
struct MetricBatchRequest {
    std::vector<MetricBatchItem> metrics; //!< "metrics", required

    static auto jsonFields() { return json::fields(json::field("metrics", &MetricBatchRequest::metrics)); }
};

//! Reply of POST /body/metrics/batch.
struct MetricBatchResponse {
    std::int64_t upserted = 0; //!< "upserted", required

    static auto jsonFields() { return json::fields(json::field("upserted", &MetricBatchResponse::upserted)); }
};

//! Body of PATCH /body/metrics/<id>: only the fields that are set are sent.
struct UpdateMetricRequest {
    std::optional<double> value;  //!< "value", optional
    std::optional<QString> notes; //!< "notes", optional

    static auto jsonFields()
    {
        return json::fields(json::field("value", &UpdateMetricRequest::value),
                          json::field("notes", &UpdateMetricRequest::notes));
    }
};

//! The user's daily targets.
struct BodyTargets {
    double calorie_target_kcal = 0;       //!< "calorie_target_kcal", required
    double protein_target_g = 0;          //!< "protein_target_g", required
    double carb_target_g = 0;             //!< "carb_target_g", required
    double fat_target_g = 0;              //!< "fat_target_g", required
    std::optional<double> weight_goal_kg; //!< "weight_goal_kg", optional
    double step_target = 0;               //!< "step_target", required
    double exercise_target_min = 0;       //!< "exercise_target_min", required
    std::optional<QString> updated_at;    //!< "updated_at", optional

    //! The built-in targets used until the user's own arrive.
    static BodyTargets defaults() { return {2000, 130, 220, 65, std::nullopt, 8000, 30, std::nullopt}; }

    static auto jsonFields()
    {
        using T = BodyTargets;
        return json::fields(json::field("calorie_target_kcal", &T::calorie_target_kcal),
                          json::field("protein_target_g", &T::protein_target_g),
                          json::field("carb_target_g", &T::carb_target_g),
                          json::field("fat_target_g", &T::fat_target_g),
                          json::field("weight_goal_kg", &T::weight_goal_kg),
                          json::field("step_target", &T::step_target),
                          json::field("exercise_target_min", &T::exercise_target_min),
                          json::field("updated_at", &T::updated_at));
    }
    bool operator==(const BodyTargets&) const = default;
    friend std::size_t qHash(const BodyTargets& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Body of PUT /body/targets.
struct SaveTargetsRequest {
    double calorie_target_kcal = 0;       //!< "calorie_target_kcal", required
    double protein_target_g = 0;          //!< "protein_target_g", required
    double carb_target_g = 0;             //!< "carb_target_g", required
    double fat_target_g = 0;              //!< "fat_target_g", required
    std::optional<double> weight_goal_kg; //!< "weight_goal_kg", optional
    double step_target = 0;               //!< "step_target", required
    double exercise_target_min = 0;       //!< "exercise_target_min", required

    //! Every field of `targets` except the backend's `updated_at`.
    static SaveTargetsRequest from(const BodyTargets& targets)
    {
        return {targets.calorie_target_kcal, targets.protein_target_g, targets.carb_target_g, targets.fat_target_g,
                targets.weight_goal_kg,      targets.step_target,      targets.exercise_target_min};
    }

    static auto jsonFields()
    {
        using T = SaveTargetsRequest;
        return json::fields(json::field("calorie_target_kcal", &T::calorie_target_kcal),
                          json::field("protein_target_g", &T::protein_target_g),
                          json::field("carb_target_g", &T::carb_target_g),
                          json::field("fat_target_g", &T::fat_target_g),
                          json::field("weight_goal_kg", &T::weight_goal_kg),
                          json::field("step_target", &T::step_target),
                          json::field("exercise_target_min", &T::exercise_target_min));
    }
};

//! The key metric values of the overview's day; each absent when the backend has none.
struct OverviewMetrics {
    std::optional<double> steps;              //!< "steps", optional
    std::optional<double> active_energy_kcal; //!< "active_energy_kcal", optional
    std::optional<double> exercise_min;       //!< "exercise_min", optional
    std::optional<double> weight_kg;          //!< "weight_kg", optional
    std::optional<double> resting_hr_bpm;     //!< "resting_hr_bpm", optional
    std::optional<double> sleep_min;          //!< "sleep_min", optional

    static auto jsonFields()
    {
        using T = OverviewMetrics;
        return json::fields(json::field("steps", &T::steps),
                          json::field("active_energy_kcal", &T::active_energy_kcal),
                          json::field("exercise_min", &T::exercise_min),
                          json::field("weight_kg", &T::weight_kg),
                          json::field("resting_hr_bpm", &T::resting_hr_bpm),
                          json::field("sleep_min", &T::sleep_min));
    }
    bool operator==(const OverviewMetrics&) const = default;
    friend std::size_t qHash(const OverviewMetrics& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The day's energy balance as the backend computes it.
struct EnergyBalance {
    double in_kcal = 0;  //!< "in_kcal", required
    double out_kcal = 0; //!< "out_kcal", required
    double net_kcal = 0; //!< "net_kcal", required

    static auto jsonFields()
    {
        return json::fields(json::field("in_kcal", &EnergyBalance::in_kcal),
                          json::field("out_kcal", &EnergyBalance::out_kcal),
                          json::field("net_kcal", &EnergyBalance::net_kcal));
    }
    bool operator==(const EnergyBalance&) const = default;
    friend std::size_t qHash(const EnergyBalance& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Reply of GET /body/overview: the summary of one day. Every field is required.
struct BodyOverview {
    QString date;                            //!< "date"
    NutritionTotals diet_totals;             //!< "diet_totals"
    BodyTargets targets;                     //!< "targets"
    OverviewMetrics today_metrics;           //!< "today_metrics"
    std::vector<FitnessEntry> today_fitness; //!< "today_fitness"
    std::vector<SeriesPoint> weight_series;  //!< "weight_series", in the backend's order
    EnergyBalance energy_balance;            //!< "energy_balance"

    static auto jsonFields()
    {
        using T = BodyOverview;
        return json::fields(json::field("date", &T::date),
                          json::field("diet_totals", &T::diet_totals),
                          json::field("targets", &T::targets),
                          json::field("today_metrics", &T::today_metrics),
                          json::field("today_fitness", &T::today_fitness),
                          json::field("weight_series", &T::weight_series),
                          json::field("energy_balance", &T::energy_balance));
    }
    bool operator==(const BodyOverview&) const = default;
    friend std::size_t qHash(const BodyOverview& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// Their codecs are compiled once, in BodyDomainModels.cpp.
KOVALT_JSON_CODEC_EXTERN(BodyMetric);
KOVALT_JSON_CODEC_EXTERN(BodyMetricsLatest);
KOVALT_JSON_CODEC_EXTERN(SeriesPoint);
KOVALT_JSON_CODEC_EXTERN(MetricSeries);
KOVALT_JSON_CODEC_EXTERN(CreateMetricRequest);
KOVALT_JSON_CODEC_EXTERN(MetricBatchItem);
KOVALT_JSON_CODEC_EXTERN(MetricBatchRequest);
KOVALT_JSON_CODEC_EXTERN(MetricBatchResponse);
KOVALT_JSON_CODEC_EXTERN(UpdateMetricRequest);
KOVALT_JSON_CODEC_EXTERN(BodyTargets);
KOVALT_JSON_CODEC_EXTERN(SaveTargetsRequest);
KOVALT_JSON_CODEC_EXTERN(OverviewMetrics);
KOVALT_JSON_CODEC_EXTERN(EnergyBalance);
KOVALT_JSON_CODEC_EXTERN(BodyOverview);

} // namespace kovalt
