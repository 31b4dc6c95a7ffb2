// SPDX-License-Identifier: MIT
#include "standin/Analysis.h"

#include "standin/Dates.h"
#include "standin/Ledger.h"
#include "standin/MetricRegistry.h"
#include "standin/Money.h"
#include "standin/TimeLog.h"

#include <cmath>
#include <cstdio>

namespace kovalt::standin {

namespace {

// Turns ledger transactions, time entries and daily body metrics into the JSON figures of the
// analysis replies. finance and time each make one pass over their records, add up into maps keyed
// by name or day, and turn the maps into arrays. pushByDay supplies the daily push minutes, which
// attribution pairs with the metrics and weekly compares with the period before; weekly also asks
// attribution for its strongest factor. The methods share no state beyond the services, so they
// can be called in any order. The three strings below are compared with the value_dim of
// categories and must match it exactly.
constexpr const char* kPush = "推进";
constexpr const char* kSleep = "睡眠";
constexpr const char* kLeisure = "消遣";

// Gives a percentage with one decimal: 1 of 3 is 333.33 per mille, rounds to 333 and comes out as
// 33.3. A whole of zero or less gives 0, so callers need no check for empty ranges.
double pct(double part, double whole)
{
    return whole > 0 ? std::round(part / whole * 1000) / 10 : 0.0;
}

// All three spellings mark shared spending. One missing here would still count in the total
// expense, but in neither person's share.
bool isShared(const std::string& spender)
{
    return spender == "split" || spender == "公共" || spender == "公有";
}

// The map yields names in order and the stable sort keeps that order among equal amounts, so ties
// come out the same way each time. The comparison reads the amounts back from the JSON, after
// cents.
Json sortedSlices(const std::map<std::string, double>& amounts, const char* valueKey)
{
    Json out = Json::array();
    for (const auto& [name, amount] : amounts)
        out.push_back({{"name", name}, {valueKey, cents(amount)}});
    std::stable_sort(out.begin(), out.end(),
                     [valueKey](const Json& a, const Json& b) { return a[valueKey].get<double>() > b[valueKey].get<double>(); });
    return out;
}

// Ties the key that metrics::daily is asked for to the label shown in the weekly reply.
struct Factor {
    const char* key;
    const char* label;
};
// The order settles ties: attribution visits the factors in this order and sorts them stably, so
// of two equally strong ones the earlier is reported first.
constexpr Factor kFactors[] = {{"sleep_min", "睡眠时长"}, {"exercise_min", "运动时长"}, {"steps", "步数"},
                               {"resting_hr_bpm", "静息心率"}, {"hrv_ms", "HRV"}};

// Correlation coefficient in two passes, the sums for the means first and the deviations after.
// For (1, 2), (2, 4), (3, 6) the means are 2 and 4, cov is 4, vx is 2 and vy is 8, so r is 4 /
// sqrt(16) = 1. The result is rounded to three decimals.
std::optional<double> pearson(const std::vector<std::pair<double, double>>& pairs)
{
    const double n = double(pairs.size());
    double sx = 0, sy = 0;
    for (const auto& [x, y] : pairs) {
        sx += x;
        sy += y;
    }
    double cov = 0, vx = 0, vy = 0;
    for (const auto& [x, y] : pairs) {
        cov += (x - sx / n) * (y - sy / n);
        vx += (x - sx / n) * (x - sx / n);
        vy += (y - sy / n) * (y - sy / n);
    }
    // A side that does not vary has no correlation and would divide by zero. An empty list ends
    // here too, with both sums still 0.
    if (vx <= 0 || vy <= 0)
        return std::nullopt;
    return std::round(cov / std::sqrt(vx * vy) * 1000) / 1000;
}

} // namespace

// Only the whole-month form carries the year; the other two give month and day.
std::string Analysis::rangeLabel(const QDate& from, const QDate& to)
{
    if (from == to)
        return from.toString(QStringLiteral("M月d日")).toStdString();
    // A whole month ends the day before the next one starts: 2024-02-01 plus a month less a day is
    // 2024-02-29. A range of two full months fails this test and is shown as two dates.
    if (from.day() == 1 && to == from.addMonths(1).addDays(-1))
        return from.toString(QStringLiteral("yyyy年M月")).toStdString();
    return (from.toString(QStringLiteral("M月d日")) + QStringLiteral(" – ") + to.toString(QStringLiteral("M月d日"))).toStdString();
}

// Positive amounts are spending and negative ones income, which is why income is summed by
// subtracting. The totals cover the whole household, while selfIncome and mine follow the ledger
// name of the user.
Json Analysis::finance(const User& user, const QDate& from, const QDate& to) const
{
    const Ledger ledger(s);
    std::map<std::string, Json> categories;
    // Indexed by name, because a transaction refers to its category by name.
    for (const auto& c : s.financeCategories.all(user.household))
        categories[c["name"]] = c;
    std::map<std::string, double> byNature, byGroup, byIncome, byDay;
    std::map<std::string, std::pair<double, std::string>> byCat;
    double expense = 0, income = 0, selfIncome = 0, mine = 0, arvel = 0, selka = 0, shared = 0;
    std::int64_t expenseCount = 0, incomeCount = 0;
    // Seeds the whole range, so days without spending still appear in by_day_expense with 0.
    for (QDate d = from; d <= to; d = d.addDays(1))
        byDay[dates::dayText(d)] = 0;
    for (const auto& tx : ledger.between(user.household, from, to)) {
        // Internal transactions leave before anything is added, so they touch neither the sums nor
        // the two counts.
        if (Ledger::isInternal(tx))
            continue;
        const double aud = ledger.aud(tx);
        const std::string category = tx.value("category", std::string("未分类"));
        const std::string spender = tx.value("spender", std::string());
        // An amount of exactly 0 is not income: it goes on to the expense part and raises
        // expenseCount.
        if (aud < 0) {
            income -= aud;
            ++incomeCount;
            byIncome[category] -= aud;
            // Shared income is not split between the two; it is in the total but not in
            // selfIncome.
            if (spender == user.ledgerName)
                selfIncome -= aud;
            continue;
        }
        expense += aud;
        ++expenseCount;
        // A category that is not in the table, or lacks a field, falls back to the default names,
        // so its amount still shows up in each breakdown.
        const auto known = categories.find(category);
        const Json meta = known == categories.end() ? Json::object() : known->second;
        const std::string group = meta.value("group_name", std::string("其他"));
        byNature[meta.value("nature", std::string("未分类"))] += aud;
        byGroup[group] += aud;
        byCat[category].first += aud;
        byCat[category].second = group;
        // Going through dayText gives the same key form as the seeding loop, so the amount lands
        // on an existing day.
        byDay[dates::dayText(*dates::parseLedgerDay(tx["date"]))] += aud;
        // Shared spending counts half for each of the two.
        const double own = isShared(spender) ? aud / 2 : aud;
        // A shared 100 adds 100 to shared and 50 to each of the two, and 50 to mine. A spender
        // matching no branch here counts in the total but in neither person's column.
        if (isShared(spender)) {
            shared += aud;
            arvel += own;
            selka += own;
        } else if (spender == "Arvel") {
            arvel += aud;
        } else if (spender == "Selka") {
            selka += aud;
        }
        if (isShared(spender) || spender == user.ledgerName)
            mine += own;
    }
    Json natures = Json::array();
    for (const auto& slice : sortedSlices(byNature, "amount"))
        natures.push_back({{"name", slice["name"]}, {"amount", slice["amount"]}, {"pct", pct(slice["amount"], expense)}});
    Json cats = Json::array();
    for (const auto& [name, value] : byCat)
        cats.push_back({{"name", name}, {"amount", cents(value.first)}, {"group", value.second}});
    std::stable_sort(cats.begin(), cats.end(),
                     [](const Json& a, const Json& b) { return a["amount"].get<double>() > b["amount"].get<double>(); });
    Json days = Json::array();
    for (const auto& [day, amount] : byDay)
        days.push_back({{"date", day}, {"amount", cents(amount)}});
    // The sums stay unrounded until this point. self_sufficiency_pct sets the user's own income
    // against their own spending and has no cap: 150 earned against 100 spent gives 150.
    return Json{{"start", dates::dayText(from)},
                {"end", dates::dayText(to)},
                {"label", rangeLabel(from, to)},
                {"total_expense", cents(expense)},
                {"total_income", cents(income)},
                {"net", cents(income - expense)},
                {"self_income", cents(selfIncome)},
                {"self_sufficiency_pct", pct(selfIncome, mine)},
                {"my_expense", cents(mine)},
                {"arvel_expense", cents(arvel)},
                {"selka_expense", cents(selka)},
                {"shared_expense", cents(shared)},
                {"by_nature", natures},
                {"by_group", sortedSlices(byGroup, "amount")},
                {"by_cat", cats},
                {"by_income_cat", sortedSlices(byIncome, "amount")},
                {"by_day_expense", days},
                {"expense_count", expenseCount},
                {"income_count", incomeCount}};
}

// Books each entry under its dimension, category and day in one pass. Durations are rounded to
// whole minutes before they are added, so the totals agree with the rows in entries.
Json Analysis::time(const User& user, const QDate& from, const QDate& to) const
{
    const TimeLog log(s);
    const auto categories = log.categoryMap(user.id);
    std::map<std::string, std::int64_t> byDim;
    std::map<std::string, std::pair<std::int64_t, Json>> byCat;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> daily; // push, awake
    for (QDate d = from; d <= to; d = d.addDays(1))
        daily[dates::dayText(d)] = {0, 0};
    std::int64_t total = 0, sleep = 0, push = 0, restActive = 0, restLost = 0;
    Json entries = Json::array();
    const auto list = log.entries(user.id, from, to, true);
    for (const auto& e : list) {
        const auto minutes = std::int64_t(std::llround(e.value("duration_min", 0.0)));
        // An entry without a category, or with an id that is not in the map, keeps this
        // placeholder. It has the same fields that are read below, so such entries need no special
        // case.
        Json category{{"name", "未分类"}, {"value_dim", "未分类"}, {"color", "#9CA3AF"}};
        if (e.contains("category_id"))
            if (const auto it = categories.find(e["category_id"]); it != categories.end())
                category = it->second;
        const std::string dim = category["value_dim"];
        total += minutes;
        byDim[dim] += minutes;
        // Keyed by name, so two categories of the same name merge, and the one seen last supplies
        // the value_dim and color.
        auto& cat = byCat[category["name"]];
        cat.first += minutes;
        cat.second = category;
        auto& day = daily[e["date"]];
        // Whatever is not sleep counts as awake, uncategorised minutes included.
        if (dim == kSleep) {
            sleep += minutes;
        } else {
            day.second += minutes;
        }
        if (dim == kPush) {
            push += minutes;
            day.first += minutes;
        }
        // Rest quality is looked at for leisure entries alone; a quality other than active or lost
        // adds to neither sum.
        if (dim == kLeisure && e.value("rest_quality", std::string()) == "active")
            restActive += minutes;
        if (dim == kLeisure && e.value("rest_quality", std::string()) == "lost")
            restLost += minutes;
        Json row{{"id", e["id"]},           {"date", e["date"]},
                 {"start", e["start_time"]}, {"duration_min", minutes},
                 {"activity", e["activity"]}, {"category_name", category["name"]},
                 {"value_dim", dim},         {"color", category["color"]},
                 {"source", e["source"]},    {"confirmed", e["confirmed"]}};
        // Fields an entry lacks are left out of its row. end_time is sent as end, to go with
        // start.
        for (const char* key : {"end_time", "category_id", "place"})
            if (e.contains(key))
                row[std::string(key) == "end_time" ? "end" : key] = e[key];
        entries.push_back(row);
    }
    Json dims = Json::array();
    for (const auto& [name, minutes] : byDim)
        dims.push_back({{"name", name}, {"minutes", minutes}, {"pct", pct(double(minutes), double(total))}});
    std::stable_sort(dims.begin(), dims.end(),
                     [](const Json& a, const Json& b) { return a["minutes"].get<std::int64_t>() > b["minutes"].get<std::int64_t>(); });
    Json cats = Json::array();
    for (const auto& [name, value] : byCat)
        cats.push_back({{"name", name}, {"minutes", value.first}, {"value_dim", value.second["value_dim"]},
                        {"color", value.second["color"]}});
    std::stable_sort(cats.begin(), cats.end(),
                     [](const Json& a, const Json& b) { return a["minutes"].get<std::int64_t>() > b["minutes"].get<std::int64_t>(); });
    Json days = Json::array();
    for (const auto& [date, figures] : daily)
        days.push_back({{"date", date},
                        {"weekday", dates::weekdayText(*dates::parseDay(date))},
                        {"push_min", figures.first},
                        {"awake_min", figures.second},
                        {"polaris_pct", pct(double(figures.first), double(figures.second))}});
    // The push share is taken of waking time: with 1440 minutes logged, 480 of them sleep and 240
    // push, awake is 960 and polaris_pct is 25.
    const std::int64_t awake = total - sleep;
    return Json{{"start", dates::dayText(from)},  {"end", dates::dayText(to)},      {"label", rangeLabel(from, to)},
                {"total_min", total},             {"awake_min", awake},             {"sleep_min", sleep},
                {"polaris_pct", pct(double(push), double(awake))}, {"push_min", push},
                {"by_dim", dims},                 {"by_cat", cats},                 {"daily", days},
                {"entries", entries},             {"count", std::int64_t(list.size())},
                {"rest_active_min", restActive},  {"rest_lost_min", restLost}};
}

std::map<std::string, double> Analysis::pushByDay(const User& user, const QDate& from, const QDate& to) const
{
    const TimeLog log(s);
    const auto categories = log.categoryMap(user.id);
    std::map<std::string, double> out;
    // attribution reads this map with at(), which throws on a missing key, so days without entries
    // must be present as well.
    for (QDate d = from; d <= to; d = d.addDays(1))
        out[dates::dayText(d)] = 0;
    for (const auto& e : log.entries(user.id, from, to, true)) {
        if (!e.contains("category_id"))
            continue;
        const auto it = categories.find(e["category_id"]);
        // Minutes are added unrounded here; the callers round when they write the reply.
        if (it != categories.end() && it->second["value_dim"] == kPush)
            out[e["date"]] += e.value("duration_min", 0.0);
    }
    return out;
}

Json Analysis::attribution(const User& user, const QDate& from, const QDate& to) const
{
    const auto push = pushByDay(user, from, to);
    Json correlations = Json::array();
    for (const auto& factor : kFactors) {
        std::vector<std::pair<double, double>> pairs;
        for (const auto& [day, value] : metrics::daily(s, user.id, factor.key, from, to))
            pairs.emplace_back(value, push.at(day));
        // Two differing points always lie on a line and would give a perfect 1 or -1, so a factor
        // needs at least three days.
        if (pairs.size() < 3)
            continue;
        if (const auto r = pearson(pairs))
            correlations.push_back({{"factor", factor.key}, {"r", *r}, {"n", std::int64_t(pairs.size())}});
    }
    // Compares the size without the sign, so -0.8 ranks before 0.6. weekly takes the first element
    // as the strongest factor.
    std::stable_sort(correlations.begin(), correlations.end(), [](const Json& a, const Json& b) {
        return std::fabs(a["r"].get<double>()) > std::fabs(b["r"].get<double>());
    });
    Json points = Json::array();
    std::int64_t lowDays = 0;
    double lowPush = 0, normalPush = 0;
    constexpr double threshold = 7.0;
    const auto sleepDays = metrics::daily(s, user.id, "sleep_min", from, to);
    for (const auto& [day, minutes] : sleepDays) {
        // Hours are rounded to one decimal before the threshold test: 417 minutes become 7.0 and
        // count as enough, 416 become 6.9 and count as low.
        const double hours = std::round(minutes / 6) / 10;
        points.push_back({{"date", day}, {"sleep_h", hours}, {"push_min", std::llround(push.at(day))}});
        if (hours < threshold) {
            ++lowDays;
            lowPush += push.at(day);
        } else {
            normalPush += push.at(day);
        }
    }
    Json out{{"attribution_hint", ""}, {"n_days", std::int64_t(sleepDays.size())}, {"correlations", correlations},
             {"sleep_vs_push", points}};
    // With fewer than three sleep days the hint stays empty and sleep_threshold is absent. When
    // one of the two groups has no days, its average is given as 0 instead of dividing by zero.
    if (sleepDays.size() >= 3) {
        const auto normalDays = std::int64_t(sleepDays.size()) - lowDays;
        out["sleep_threshold"] = {{"threshold_h", threshold},
                                  {"low_sleep_avg_push", lowDays ? std::llround(lowPush / double(lowDays)) : 0},
                                  {"normal_sleep_avg_push", normalDays ? std::llround(normalPush / double(normalDays)) : 0},
                                  {"low_sleep_days", lowDays}};
        char hint[200];
        // The averages are read back from the JSON so that the sentence and the fields agree. The
        // casts match %lld, as int64_t may be a different type.
        std::snprintf(hint, sizeof hint, "睡不到 %.0f 小时的 %lld 天里，平均推进 %lld 分钟；睡够的日子平均 %lld 分钟。",
                      threshold, static_cast<long long>(lowDays),
                      static_cast<long long>(out["sleep_threshold"]["low_sleep_avg_push"].get<std::int64_t>()),
                      static_cast<long long>(out["sleep_threshold"]["normal_sleep_avg_push"].get<std::int64_t>()));
        out["attribution_hint"] = hint;
    }
    return out;
}

std::optional<Json> Analysis::weekly(const User& user, const QDate& from, const QDate& to) const
{
    const TimeLog log(s);
    const auto entries = log.entries(user.id, from, to, true);
    if (entries.empty())
        return std::nullopt;
    const auto categories = log.categoryMap(user.id);
    // Both ends count, so the 8th to the 14th is 7 days, and the comparison period below runs from
    // the 1st to the 7th.
    const int length = int(from.daysTo(to)) + 1;
    const auto push = pushByDay(user, from, to);
    double total = 0, previous = 0;
    for (const auto& [day, minutes] : push)
        total += minutes;
    for (const auto& [day, minutes] : pushByDay(user, from.addDays(-length), from.addDays(-1)))
        previous += minutes;

    // Built from push, which holds each day of the range, so days without entries get a row too.
    std::map<std::string, Json> days;
    for (const auto& [day, minutes] : push)
        days[day] = {{"date", day}, {"push_min", std::llround(minutes)}, {"awake_min", 0}, {"rest_active_min", 0},
                     {"rest_lost_min", 0}};
    std::map<std::int64_t, std::int64_t> lostByHour;
    for (const auto& e : entries) {
        const auto minutes = std::int64_t(std::llround(e.value("duration_min", 0.0)));
        std::string dim = "未分类";
        if (e.contains("category_id"))
            if (const auto it = categories.find(e["category_id"]); it != categories.end())
                dim = it->second["value_dim"];
        Json& day = days[e["date"]];
        if (dim != kSleep)
            day["awake_min"] = day["awake_min"].get<std::int64_t>() + minutes;
        const std::string quality = e.value("rest_quality", std::string());
        if (dim == kLeisure && quality == "active")
            day["rest_active_min"] = day["rest_active_min"].get<std::int64_t>() + minutes;
        if (dim == kLeisure && quality == "lost") {
            day["rest_lost_min"] = day["rest_lost_min"].get<std::int64_t>() + minutes;
            // The whole duration goes to the hour in which the entry starts: 60 minutes from 22:50
            // all count for hour 22.
            lostByHour[*dates::parseClock(e["start_time"]) / 60] += minutes;
        }
    }
    Json daily = Json::array();
    for (const auto& [date, row] : days)
        daily.push_back(row);
    Json lost = Json::array();
    for (const auto& [hour, minutes] : lostByHour)
        lost.push_back({{"hour", hour}, {"minutes", minutes}});

    Json out{{"push_min_total", std::llround(total)}, {"push_min_total_prev", std::llround(previous)},
             {"daily", daily}, {"lost_by_hour", lost}};
    // Looks at the 28 days ending with to, whatever range was asked for; one week alone would give
    // at most seven pairs per factor.
    const Json attribution = this->attribution(user, to.addDays(-27), to);
    if (!attribution["correlations"].empty()) {
        const Json& top = attribution["correlations"].front();
        std::string label = top["factor"];
        // The label starts as the key, so a factor without a match would still be shown by its
        // key.
        for (const auto& f : kFactors)
            if (label == f.key)
                label = f.label;
        out["top_factor"] = {{"factor", top["factor"]}, {"label", label}, {"r", top["r"]}, {"n_pairs", top["n"]}};
    }
    char insight[200];
    // A percentage needs push minutes in the earlier period, otherwise the comparison is left out.
    // 300 after 240 reads 多 25%, and equal totals read 多 0%.
    if (previous > 0)
        std::snprintf(insight, sizeof insight, "本周推进 %lld 分钟，比上周%s %.0f%%。", static_cast<long long>(std::llround(total)),
                      total >= previous ? "多" : "少", std::fabs(total - previous) / previous * 100);
    else
        std::snprintf(insight, sizeof insight, "本周推进 %lld 分钟。", static_cast<long long>(std::llround(total)));
    out["weekly_insight"] = insight;
    return out;
}

} // namespace kovalt::standin
