// SPDX-License-Identifier: MIT
#include "standin/TimeLog.h"

#include "standin/ApiError.h"
#include "standin/Dates.h"

namespace kovalt::standin {

namespace {

// Keeps a user's time log in the database: categories and the running timer in tables of their
// own, entries in the timeEntries collection. Stopping a timer turns it into an entry through
// addEntry(), which manual entries use as well, so both pass the same checks of date, clock times
// and category. A timer holds an ISO moment, whereas an entry holds a day and clock times to the
// minute in the household's zone. Starting a timer first ends the one that runs, so a user has at
// most one.
struct DefaultCategory {
    std::int64_t id;
    const char* name;
    const char* color;
    const char* dim;
};

// The ids are those the client's confirmation cards and offscreen labels send without a look-up.
constexpr DefaultCategory kDefaults[] = {
    {1, "工作", "#4F46E5", "推进"}, {2, "学习", "#0EA5E9", "推进"}, {3, "吃饭", "#F59E0B", "维持"},
    {4, "家务", "#84CC16", "应付"}, {5, "社交", "#EC4899", "维持"}, {6, "休息", "#10B981", "维持"},
    {7, "娱乐", "#F97316", "消遣"}, {8, "运动", "#22C55E", "维持"}, {9, "通勤", "#64748B", "应付"},
    {10, "睡眠", "#6366F1", "睡眠"}, {11, "阅读", "#14B8A6", "推进"}, {12, "做饭", "#EAB308", "维持"},
    {13, "洗漱", "#A855F7", "维持"}, {14, "学校", "#3B82F6", "应付"}, {28, "家庭", "#F43F5E", "维持"},
    {29, "杂务", "#94A3B8", "应付"},
};

// Reads by position: the SELECT lists of categories() and category() must keep this column order.
Json categoryFrom(const Row& row)
{
    return {{"id", row.integer(0)}, {"name", row.text(1)}, {"color", row.text(2)}, {"sort_order", row.integer(3)},
            {"value_dim", row.text(4)}};
}

} // namespace

void TimeLog::createDefaultCategories(std::int64_t user)
{
    std::int64_t order = 0;
    // OR IGNORE leaves existing rows as they are, so a second call does not undo a user's changes.
    // The order rises by ten per row, from 10 for the first to 160 for the sixteenth, which leaves
    // gaps for categories placed in between.
    for (const auto& c : kDefaults)
        s.db.run("INSERT OR IGNORE INTO time_categories(user_id, id, name, color, sort_order, value_dim) "
                 "VALUES(?, ?, ?, ?, ?, ?)",
                 {user, c.id, std::string(c.name), std::string(c.color), (order += 10), std::string(c.dim)});
}

std::vector<Json> TimeLog::categories(std::int64_t user) const
{
    std::vector<Json> out;
    for (const auto& row : s.db.query("SELECT id, name, color, sort_order, value_dim FROM time_categories "
                                      "WHERE user_id = ? AND deleted = 0 ORDER BY sort_order, id",
                                      {user}))
        out.push_back(categoryFrom(row));
    return out;
}

// A deleted category gives none, just like an unknown id, so requireCategory() refuses both.
std::optional<Json> TimeLog::category(std::int64_t user, std::int64_t id) const
{
    const auto rows = s.db.query("SELECT id, name, color, sort_order, value_dim FROM time_categories "
                                 "WHERE user_id = ? AND id = ? AND deleted = 0",
                                 {user, id});
    return rows.empty() ? std::nullopt : std::optional(categoryFrom(rows.front()));
}

void TimeLog::requireCategory(std::int64_t user, std::int64_t id) const
{
    if (!category(user, id))
        badInput("时间分类 " + std::to_string(id) + " 不存在");
}

// Each value is the whole category document, its value_dim included. Deleted categories are
// missing although old entries may still carry their ids, so a look-up has to allow for no match.
std::map<std::int64_t, Json> TimeLog::categoryMap(std::int64_t user) const
{
    std::map<std::int64_t, Json> out;
    for (const auto& c : categories(user))
        out.emplace(c["id"].get<std::int64_t>(), c);
    return out;
}

void TimeLog::checkTimes(Json& entry)
{
    // The start is required and a missing one is checked as an empty text. The end may be absent,
    // and then duration_min is not touched.
    if (!dates::parseClock(entry.value("start_time", std::string())))
        badInput("开始时间应为 HH:mm");
    if (entry.contains("end_time")) {
        const auto span = dates::spanMinutes(entry["start_time"], entry["end_time"]);
        if (!span)
            badInput("结束时间应为 HH:mm，且不能与开始时间相同");
        // Overwrites whatever duration the entry carried, so an edited entry cannot keep the one
        // of its former times.
        entry["duration_min"] = *span;
    }
}

std::int64_t TimeLog::addEntry(std::int64_t user, Json entry)
{
    if (!dates::parseDay(entry.value("date", std::string())))
        badInput("日期应为 yyyy-MM-dd");
    checkTimes(entry);
    if (entry.contains("category_id"))
        requireCategory(user, entry["category_id"]);
    // Set after the checks and in place of any value the caller put there.
    entry["created_at"] = s.clock.stamp();
    return s.timeEntries.insert(user, entry);
}

std::vector<Json> TimeLog::entries(std::int64_t user, const QDate& from, const QDate& to, bool confirmedOnly) const
{
    // Days are compared as texts, which works because yyyy-MM-dd sorts in date order. Both ends of
    // the range are included.
    return s.timeEntries.list(user, {confirmedOnly ? "date >= ? AND date <= ? AND confirmed = 1" : "date >= ? AND date <= ?",
                                     {dates::dayText(from), dates::dayText(to)},
                                     "date, start_time, id"});
}

std::optional<Json> TimeLog::runningTimer(std::int64_t user) const
{
    const auto rows = s.db.query("SELECT doc FROM timers WHERE user_id = ?", {user});
    return rows.empty() ? std::nullopt : std::optional(Json::parse(rows.front().text(0)));
}

void TimeLog::startTimer(std::int64_t user, const Json& timer)
{
    // A running timer ends now, whatever start the new one claims.
    if (const auto running = runningTimer(user))
        stopTimer(user, *running, s.clock.now(), std::nullopt);
    s.db.run("INSERT INTO timers(user_id, doc) VALUES(?, ?)", {user, timer.dump()});
}

Json TimeLog::stopTimer(std::int64_t user, const Json& timer, const QDateTime& end, const std::optional<std::string>& note)
{
    // The timer is removed first, so that the early return below ends it as well.
    s.db.run("DELETE FROM timers WHERE user_id = ?", {user});
    const QDateTime start = QDateTime::fromString(QString::fromStdString(timer["start_time"].get<std::string>()), Qt::ISODate);
    // A timer that claims to start after `end` still ends: it leaves no entry, as a short one does,
    // instead of staying stuck for every later stop and start.
    const QDateTime localStart = start.toTimeZone(s.clock.zone());
    const QDateTime localEnd = end.toTimeZone(s.clock.zone());
    // Seconds are dropped on both sides: a run from 09:00:50 to 09:02:10 becomes 09:00 to 09:02.
    const int startMin = localStart.time().hour() * 60 + localStart.time().minute();
    const int endMin = localEnd.time().hour() * 60 + localEnd.time().minute();
    // The length is tested on the real moments, the clock times on whole minutes. Equal clock
    // minutes have to leave here because checkTimes() refuses an entry whose start and end are the
    // same.
    if (start.secsTo(end) < 60 || startMin == endMin)
        return Json{{"ok", true}, {"discarded", true}};
    // The entry belongs to the day on which the timer started. A run from 23:30 to 00:15 keeps
    // that day and has an end before its start, which the summary reads as running past midnight.
    Json entry{{"date", dates::dayText(localStart.date())},
               {"start_time", dates::clockText(startMin)},
               {"end_time", dates::clockText(endMin)},
               {"activity", timer["activity"]},
               {"source", timer["source"]},
               {"confirmed", 1}};
    if (timer.contains("category_id"))
        entry["category_id"] = timer["category_id"];
    if (note && !note->empty())
        entry["raw_note"] = *note;
    const std::int64_t id = addEntry(user, entry);
    // addEntry() works on its own copy, so the duration it worked out has to be read back from the
    // stored entry.
    return Json{{"ok", true}, {"entry_id", id}, {"duration_min", s.timeEntries.get(user, id, "时间记录")["duration_min"]}};
}

} // namespace kovalt::standin
