// SPDX-License-Identifier: MIT
#include "standin/ReportBuilder.h"

#include "standin/Analysis.h"
#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/DietBook.h"

#include <cstdio>

namespace kovalt::standin {

namespace {

// Goes through the text once, so the ampersand of an entity it has just written is not escaped
// again. Both kinds of quotes are covered too, and the bytes of multi-byte UTF-8 characters pass
// unchanged.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Always two decimals, with the minus sign after the currency: -12.5 gives "A$-12.50".
std::string money(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "A$%.2f", value);
    return buf;
}

// Hours are not wrapped into days: 125 minutes give "2h05m", 1500 give "25h00m". The casts match
// %lld on platforms where int64_t is not long long.
std::string hours(std::int64_t minutes)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lldh%02lldm", static_cast<long long>(minutes / 60), static_cast<long long>(minutes % 60));
    return buf;
}

// A custom period, like any unlisted one, gets the general title.
const char* title(const std::string& period)
{
    if (period == "daily")
        return "日报";
    if (period == "weekly")
        return "周报";
    if (period == "monthly")
        return "月报";
    return "报告";
}

} // namespace

// Both ends of the returned period are inclusive. Every key that fails a check falls through to
// the nullopt at the end.
std::optional<ReportBuilder::Period> ReportBuilder::range(const std::string& period, const std::string& key)
{
    if (period == "daily") {
        if (const auto d = dates::parseDay(key))
            return Period{*d, *d};
    } else if (period == "monthly") {
        // The last day is the day before the first of the next month, which takes care of month
        // lengths and leap years: 2024-02 ends on 2024-02-29.
        if (const auto m = dates::parseMonth(key))
            return Period{*m, m->addMonths(1).addDays(-1)};
    } else if (period == "weekly") {
        if (key.size() == 8 && key[4] == '-' && key[5] == 'W') {
            // stoi throws when no number can be read; such a key is then treated as one that does
            // not fit.
            try {
                const int year = std::stoi(key.substr(0, 4));
                const int week = std::stoi(key.substr(6, 2));
                // ISO week 1 holds 4 January.
                const QDate jan4(year, 1, 4);
                // Steps back from 4 January to the Monday of its week, then forward by whole
                // weeks. For 2025-W07, 4 January is a Saturday, so week 1 starts on 2024-12-30 and
                // week 7 on 2025-02-10.
                const QDate monday = jan4.addDays(1 - jan4.dayOfWeek()).addDays(7 * (week - 1));
                // Turning the Monday back into a key rejects a week 53 the year does not have, and
                // spellings stoi tolerates, such as "+7". 2025-W53 would land on 2025-12-29, which
                // belongs to 2026-W01.
                if (week >= 1 && week <= 53 && dates::weekKey(monday) == key)
                    return Period{monday, monday.addDays(6)};
            } catch (const std::exception&) {
            }
        }
    } else if (period == "custom") {
        const auto colon = key.find(':');
        if (colon != std::string::npos) {
            const auto from = dates::parseDay(key.substr(0, colon));
            const auto to = dates::parseDay(key.substr(colon + 1));
            // A difference below 366 allows at most 366 days counting both ends, so a full leap
            // year fits. This also bounds the day-by-day diet loop in html.
            if (from && to && *from <= *to && from->daysTo(*to) < 366)
                return Period{*from, *to};
        }
    }
    return std::nullopt;
}

// Only reads data and returns the page; generate does the storing. The finance and time objects
// are const, so a lookup cannot add a missing key: Analysis must supply every name read here.
std::string ReportBuilder::html(const User& user, const std::string& period, const std::string& key, const Period& days) const
{
    const Analysis analysis(s);
    const Json finance = analysis.finance(user, days.from, days.to);
    const Json time = analysis.time(user, days.from, days.to);
    std::string out = "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>";
    out += escaped(std::string(title(period)) + " " + key) + "</title><style>"
           "body{font-family:sans-serif;margin:24px;color:#111827}h1{font-size:22px}h2{font-size:17px;margin-top:24px}"
           "table{border-collapse:collapse}td,th{padding:4px 12px;border-bottom:1px solid #E5E7EB;text-align:left}"
           "</style></head><body>";
    out += "<h1>" + escaped(std::string(title(period)) + " · " + finance["label"].get<std::string>()) + "</h1>";
    out += "<p>" + escaped(user.displayName) + "，" + escaped(dates::dayText(days.from)) + " 至 " +
           escaped(dates::dayText(days.to)) + "</p>";

    out += "<h2>财务</h2><table><tr><th>支出</th><td>" + money(finance["total_expense"]) + "</td></tr><tr><th>收入</th><td>" +
           money(finance["total_income"]) + "</td></tr><tr><th>笔数</th><td>" +
           std::to_string(finance["expense_count"].get<std::int64_t>()) + "</td></tr></table>";
    // The category table is left out when there are no categories, so no bare header row appears.
    if (!finance["by_cat"].empty()) {
        out += "<table><tr><th>分类</th><th>金额</th></tr>";
        for (const auto& cat : finance["by_cat"])
            out += "<tr><td>" + escaped(cat["name"]) + "</td><td>" + money(cat["amount"]) + "</td></tr>";
        out += "</table>";
    }

    out += "<h2>时间</h2><table><tr><th>记录</th><td>" + hours(time["total_min"]) + "</td></tr><tr><th>推进</th><td>" +
           hours(time["push_min"]) + "</td></tr><tr><th>睡眠</th><td>" + hours(time["sleep_min"]) + "</td></tr></table>";
    if (!time["by_cat"].empty()) {
        out += "<table><tr><th>分类</th><th>时长</th></tr>";
        for (const auto& cat : time["by_cat"])
            out += "<tr><td>" + escaped(cat["name"]) + "</td><td>" + hours(cat["minutes"]) + "</td></tr>";
        out += "</table>";
    }

    double calories = 0;
    int dietDays = 0;
    // Looks up the diet book once per day, both ends included. Days without entries are skipped
    // and not counted.
    for (QDate d = days.from; d <= days.to; d = d.addDays(1)) {
        const auto entries = DietBook(s).day(user.id, dates::dayText(d));
        if (entries.empty())
            continue;
        calories += DietBook::totals(entries)["calories_kcal"].get<double>();
        ++dietDays;
    }
    char diet[96];
    // The average is over days with entries, not over the whole period: 6000 kcal on 3 days of a
    // week give 2000. With no such day it prints 0 rather than dividing by zero.
    std::snprintf(diet, sizeof diet, "%d 天有饮食记录，日均 %.0f kcal", dietDays, dietDays ? calories / dietDays : 0.0);
    out += "<h2>饮食</h2><p>" + std::string(diet) + "</p></body></html>";
    return out;
}

// Always builds the page anew from current data and overwrites an earlier report of the same user,
// period and key.
Json ReportBuilder::generate(const User& user, const std::string& period, const std::string& key)
{
    const auto days = range(period, key);
    if (!days)
        badInput("报告周期或键不正确");
    Json doc{{"period", period}, {"key", key}, {"generated_at", s.clock.stamp()}, {"source", "standin"},
             {"html", html(user, period, key, *days)}};
    // The page route in ReportRoutes.cpp builds the same "period/key" id to find a stored report;
    // change both together.
    const std::string id = period + "/" + key;
    if (s.reports.findKey(user.id, id))
        s.reports.replaceKey(user.id, id, doc);
    else
        s.reports.insert(user.id, doc, id);
    return doc;
}

} // namespace kovalt::standin
