// SPDX-License-Identifier: MIT
#include "standin/MetricRegistry.h"

#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/Limits.h"

#include <array>
#include <limits>
#include <utility>

namespace kovalt::standin::metrics {

namespace {

// Holds a fixed table of metrics, each with its unit and the way its readings combine over a day,
// checks incoming readings, and folds stored ones into one value per day. find serves the lookups;
// a key it does not know gets Latest, an empty unit and no value check. daily reads a user's rows
// for a date range, gathers them by day in a single pass, then picks the sum, average or latest
// value by the metric's aggregation. recordedAfter decides which reading is the latest, through
// the ordering key from recordedOrder.
struct Entry {
    const char* key;
    const char* unit;
    Aggregation aggregation;
};

// The size must equal the number of rows: with fewer, the array is padded with null keys, which
// find would then compare against.
constexpr std::array<Entry, 12> kRegistry{{
    {"weight_kg", "kg", Aggregation::Latest},
    {"body_fat_pct", "%", Aggregation::Latest},
    {"steps", "步", Aggregation::Sum},
    {"active_energy_kcal", "kcal", Aggregation::Sum},
    {"resting_energy_kcal", "kcal", Aggregation::Sum},
    {"exercise_min", "min", Aggregation::Sum},
    {"heart_rate_bpm", "bpm", Aggregation::Average},
    {"resting_hr_bpm", "bpm", Aggregation::Average},
    {"hrv_ms", "ms", Aggregation::Average},
    {"distance_km", "km", Aggregation::Sum},
    {"blood_oxygen_pct", "%", Aggregation::Average},
    {"sleep_min", "min", Aggregation::Sum},
}};

const Entry* find(const std::string& key)
{
    for (const auto& e : kRegistry)
        if (key == e.key)
            return &e;
    return nullptr;
}

// Pairs compare by their first member, then the second, so the id only decides between readings of
// the same millisecond.
std::pair<qint64, std::int64_t> recordedOrder(const Json& reading)
{
    const auto at = dates::parseInstant(reading.value("recorded_at", std::string()));
    return {at ? at->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), reading.value("id", std::int64_t(0))};
}

} // namespace

void checkTaken(const ServerClock& clock, const std::string& field, const QDateTime& at)
{
    if (at > clock.now().addSecs(std::chrono::seconds(limits::kClockAhead).count()))
        badInput("字段 \"" + field + "\" 不能晚于当前时间");
}

void checkDayBegun(const ServerClock& clock, const std::string& field, const QDate& day)
{
    // Midnight at UTC+14 is 10:00 UTC the day before, so 2 May is accepted from 10:00 UTC on 1
    // May, less the margin.
    if (QDateTime(day, QTime(0, 0), QTimeZone(14 * 3600)) > clock.now().addSecs(std::chrono::seconds(limits::kClockAhead).count()))
        badInput("字段 \"" + field + "\" 不能晚于今天");
}

bool recordedAfter(const Json& a, const Json& b)
{
    return recordedOrder(a) > recordedOrder(b);
}

Aggregation aggregation(const std::string& metricType)
{
    const Entry* e = find(metricType);
    return e ? e->aggregation : Aggregation::Latest;
}

std::string unit(const std::string& metricType)
{
    const Entry* e = find(metricType);
    return e ? e->unit : "";
}

void checkValue(const std::string& metricType, double value)
{
    if (!find(metricType))
        return;
    // Written as a negation so that NaN is refused too, since every comparison with NaN is false.
    if (metricType == "weight_kg" && !(value > 0))
        badInput("weight_kg 应大于 0");
    if (value < 0)
        badInput(metricType + " 不能为负数");
}

std::map<std::string, double> daily(Services& s, std::int64_t user, const std::string& metricType, const QDate& from,
                                    const QDate& to)
{
    struct Acc {
        double sum = 0;
        int count = 0;
        // Points into `readings`, which must stay alive and unchanged until the results are built.
        const Json* latest = nullptr;
    };
    // Dates are compared as text, which matches calendar order for yyyy-MM-dd; both ends are
    // included.
    const std::vector<Json> readings = s.metrics.list(user, {"metric_type = ? AND date >= ? AND date <= ?",
                                                             {metricType, dates::dayText(from), dates::dayText(to)},
                                                             "date, id"});
    std::map<std::string, Acc> acc;
    for (const auto& m : readings) {
        Acc& a = acc[m["date"]];
        a.sum += m["value"].get<double>();
        a.count += 1;
        // Row order is by id within a day, not by time taken: if id 7 was taken at 08:00 and id 9
        // at 07:00, id 7 must stay the latest.
        if (!a.latest || recordedAfter(m, *a.latest))
            a.latest = &m;
    }
    std::map<std::string, double> out;
    const Aggregation how = aggregation(metricType);
    // A day gets an entry only from a reading, so the count is at least 1 and `latest` is set.
    // Readings of 60 and 80 give 140 as a sum and 70 as an average.
    for (const auto& [day, a] : acc)
        out[day] = how == Aggregation::Sum       ? a.sum
                   : how == Aggregation::Average ? a.sum / a.count
                                                 : (*a.latest)["value"].get<double>();
    return out;
}

} // namespace kovalt::standin::metrics
