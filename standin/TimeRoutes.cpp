// SPDX-License-Identifier: MIT
// The time log: the running timer, entries, categories and the day summaries.
#include "standin/ApiError.h"
#include "standin/Bounds.h"
#include "standin/DayRange.h"
#include "standin/QueryLimit.h"
#include "standin/Dates.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/SentenceParser.h"
#include "standin/TimeLog.h"

#include <charconv>
#include <set>

namespace kovalt::standin {

namespace {

//! The order GET /time/list gives, newest first; GET /time/changes lists in it too.
constexpr const char* kEntryOrder = "date DESC, start_time DESC, id DESC";

// An unreadable text gives an invalid QDateTime instead of an error, so callers that pass on
// client input must test isValid().
QDateTime moment(const std::string& text)
{
    return QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
}

//! The running timer as GET /time/current answers it.
Json timerView(Services& s, std::int64_t user)
{
    // The stored moments are UTC; the reply shows them with the household's offset.
    const auto timer = TimeLog(s).runningTimer(user);
    if (!timer)
        return Json{{"active", false}};
    Json out{{"active", true},
             {"activity", (*timer)["activity"]},
             {"start_time", s.clock.localStamp(moment((*timer)["start_time"]))},
             {"source", (*timer)["source"]},
             {"updated_at", s.clock.localStamp(moment((*timer)["updated_at"]))}};
    if (timer->contains("category_id"))
        out["category_id"] = (*timer)["category_id"];
    return out;
}

void addTimerRoutes(Router& router, Services& s)
{
    router.get("/time/current", [&s](Call& c) -> std::optional<Json> { return timerView(s, c.me().id); });
    router.post("/time/start", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("activity"), text("source"), integer("category_id").opt(),
                                     text("category").opt(), text("start_time").opt()};
        const Json body = c.body(shape);
        const std::int64_t user = c.me().id;
        // The trimmed text serves this test only, and the activity is stored as it was sent. Since
        // trimming also takes Chinese punctuation, an activity of "。" alone counts as empty.
        if (sentence::trimmed(body["activity"]).empty())
            badInput("活动不能为空");
        QDateTime start = s.clock.now();
        if (body.contains("start_time")) {
            start = moment(body["start_time"]);
            if (!start.isValid())
                badInput("start_time 应为带时区的 ISO-8601 时间");
            // A start up to a day ahead is accepted. If such a timer is stopped before its start
            // is reached, stopTimer() discards it.
            if (start > s.clock.now().addDays(1))
                badInput("start_time 不能晚于现在一天以上");
        }
        // Whatever offset the client sent, the start is stored in UTC.
        Json timer{{"activity", body["activity"]}, {"source", body["source"]},
                   {"start_time", start.toUTC().toString(Qt::ISODate).toStdString()}, {"updated_at", s.clock.stamp()}};
        TimeLog log(s);
        // The id wins when both are sent; the name is then not looked at.
        if (body.contains("category_id")) {
            log.requireCategory(user, body["category_id"]);
            timer["category_id"] = body["category_id"];
        } else if (body.contains("category")) {
            // The name must match a live category exactly. Without a match the request is refused
            // rather than started without a category.
            for (const auto& cat : log.categories(user))
                if (cat["name"] == body["category"])
                    timer["category_id"] = cat["id"];
            if (!timer.contains("category_id"))
                badInput("时间分类 " + body["category"].get<std::string>() + " 不存在");
        }
        // This ends a timer that is already running, so it comes after all the checks: a refused
        // request leaves the old timer going.
        log.startTimer(user, timer);
        return Json{{"ok", true}, {"started_at", s.clock.localStamp(start)}};
    });
    // The client reads a 400 here as "nothing was running" and keeps its timer stopped: that is
    // the only 400 of this route, and every other refusal, a bound included, answers 422.
    router.post("/time/stop", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("note").opt(), text("end_time").opt()};
        Json body;
        try {
            body = c.body(shape);
        } catch (const ApiError& e) {
            // A body refused with 400 is answered by badInput() instead; errors with another
            // status pass through unchanged.
            if (e.status() == 400)
                badInput(e.what());
            throw;
        }
        TimeLog log(s);
        // The timer is looked up after the body has been read, so a malformed body is refused even
        // when nothing runs.
        const auto timer = log.runningTimer(c.me().id);
        if (!timer)
            fail(400, "没有进行中的计时");
        QDateTime end = s.clock.now();
        if (body.contains("end_time")) {
            end = moment(body["end_time"]);
            if (!end.isValid())
                badInput("end_time 应为带时区的 ISO-8601 时间");
            // Only an end the client sent is refused for lying before the start. When the end is
            // the present time and the start lies ahead, stopTimer() discards the timer and the
            // request succeeds.
            if (end < moment((*timer)["start_time"]))
                badInput("结束时间不能早于开始时间");
        }
        return log.stopTimer(c.me().id, *timer, end,
                         body.contains("note") ? std::optional(body["note"].get<std::string>()) : std::nullopt);
    });
}

// Tells whether the user has another confirmed entry with the same source, activity and category.
// It expects the entry as it stands after the edit. The first confirmation of a pair finds no
// other and gives false, the second finds one and gives true. Nothing is stored: the answer is
// counted afresh on each call.
bool habitLearned(Services& s, std::int64_t user, std::int64_t id, const Json& entry)
{
    // An entry without a category has no pair to compare, and one from another source or not
    // confirmed does not count.
    if (entry.value("confirmed", 0) != 1 || entry.value("source", std::string()) != "tarnix" || !entry.contains("category_id"))
        return false;
    // The entry itself is already stored at this point, so its id must be left out or it would
    // count as its own precedent. Source, activity and category are read from the JSON document,
    // scope and confirmed directly from the row.
    const auto rows = s.db.query("SELECT COUNT(*) FROM time_entries WHERE scope = ? AND id <> ? AND confirmed = 1 "
                                 "AND json_extract(doc, '$.source') = 'tarnix' AND json_extract(doc, '$.activity') = ? "
                                 "AND json_extract(doc, '$.category_id') = ?",
                                 {user, id, entry["activity"].get<std::string>(), entry["category_id"].get<std::int64_t>()});
    // COUNT(*) gives one row even when nothing matches, so front() has something to read.
    return rows.front().integer(0) > 0;
}

void addEntryRoutes(Router& router, Services& s)
{
    router.get("/time/list", [&s](Call& c) -> std::optional<Json> {
        // Starts with no condition, which lists all of the user's entries up to the limit; the two
        // parameters below narrow it.
        Collection::Filter filter{"", {}, kEntryOrder, queryLimit(c, 5000)};
        if (const auto date = c.param("date")) {
            if (!dates::parseDay(*date))
                badInput("date 应为 yyyy-MM-dd");
            filter.where = "date = ?";
            filter.params.emplace_back(*date);
        }
        if (const auto confirmed = c.param("confirmed")) {
            if (*confirmed != "0" && *confirmed != "1")
                badInput("confirmed 只能是 0 或 1");
            // AND is added only when the date has already set a condition. With both parameters
            // the text is "date = ? AND confirmed = ?", and the values are appended in that same
            // order.
            filter.where += filter.where.empty() ? "confirmed = ?" : " AND confirmed = ?";
            filter.params.emplace_back(std::int64_t(*confirmed == "1"));
        }
        return s.timeEntries.list(c.me().id, filter);
    });
    router.get("/time/summary", [&s](Call& c) -> std::optional<Json> {
        const DayRange range = dayRange(c, "from", "to");
        // Minutes by day text and category id. Entries without a category are gathered under -1.
        std::map<std::string, std::map<std::int64_t, double>> byDay;
        std::map<std::int64_t, double> totals;
        double total = 0;
        std::int64_t count = 0;
        // A day counts the minutes inside it, as the day page sums the entries it holds: an entry
        // that runs past midnight gives its own day the part before midnight and the next day the
        // rest, so the night before the range reaches into its first day. An entry still running
        // counts no minutes.
        for (const auto& e : TimeLog(s).entries(c.me().id, range.from.addDays(-1), range.to, true)) {
            // Dereferenced without a test: this relies on stored dates being valid, which
            // addEntry() and the PATCH route check before they write.
            const QDate date = *dates::parseDay(e["date"].get<std::string>());
            // Gives the minutes since midnight, or none when the key is missing or is not a text.
            const auto clock = [&e](const char* key) {
                const auto it = e.find(key);
                return it != e.end() && it->is_string() ? dates::parseClock(it->get<std::string>()) : std::nullopt;
            };
            const auto start = clock("start_time");
            const auto end = clock("end_time");
            // An end before the start means the entry runs past midnight: 23:00 to 01:30 is 1380
            // and 90.
            const bool spills = start && end && *end < *start;
            // An entry of the day before the range matters only if it reaches into the first day.
            // One that ends at 00:00 has an end of 0 and is left out.
            if (date < range.from && !(spills && *end > 0))
                continue;
            // An entry counts once even if it touches two days. One without an end is counted here
            // too, though it adds no minutes below.
            ++count;
            if (!start || !end)
                continue;
            const std::int64_t category = e.value("category_id", std::int64_t(-1));
            const auto add = [&](const QDate& day, double minutes) {
                // Drops the parts outside the range: the evening before its first day, and what
                // runs past midnight on its last. Days, category totals and the grand total are
                // raised together here, so they agree.
                if (minutes <= 0 || day < range.from || day > range.to)
                    return;
                byDay[dates::dayText(day)][category] += minutes;
                totals[category] += minutes;
                total += minutes;
            };
            // For 23:00 to 01:30 this adds 1440 - 1380 = 60 minutes to the entry's own day and
            // then 90 to the next. For 09:00 to 10:15 it adds 615 - 540 = 75.
            add(date, spills ? 1440 - *start : *end - *start);
            if (spills)
                add(date.addDays(1), *end);
        }
        const auto minutesList = [](const std::map<std::int64_t, double>& m) {
            Json out = Json::array();
            for (const auto& [category, minutes] : m) {
                Json row{{"minutes", minutes}};
                // The key -1 stands for "no category" and does not leave the server: such a row
                // has minutes only.
                if (category >= 0)
                    row["category_id"] = category;
                out.push_back(row);
            }
            // The map yields its rows by rising category id and the sort is stable, so categories
            // with equal minutes keep that order.
            std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
                return a["minutes"].get<double>() > b["minutes"].get<double>();
            });
            return out;
        };
        Json days = Json::array();
        for (QDate d = range.from; d <= range.to; d = d.addDays(1)) {
            // The look-up creates an empty map for a day without entries, so each day of the range
            // gets a row, with a total of 0 if need be.
            const auto& m = byDay[dates::dayText(d)];
            double dayTotal = 0;
            for (const auto& [category, minutes] : m)
                dayTotal += minutes;
            days.push_back({{"date", dates::dayText(d)}, {"total_min", dayTotal}, {"by_category", minutesList(m)}});
        }
        return Json{{"from", dates::dayText(range.from)}, {"to", dates::dayText(range.to)}, {"days", days},
                    {"category_totals", minutesList(totals)}, {"total_min", total}, {"entry_count", count}};
    });
    router.post("/time/manual", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("date"),   text("start_time"),           text("end_time"), text("activity"),
                                     text("source"), integer("category_id").opt(), text("raw_note").opt()};
        Json entry = c.body(shape);
        if (sentence::trimmed(entry["activity"]).empty())
            badInput("活动不能为空");
        // A manual entry needs no confirmation step, so it shows in the summary at once, which
        // reads confirmed entries only.
        entry["confirmed"] = 1;
        const std::int64_t id = TimeLog(s).addEntry(c.me().id, entry);
        return Json{{"ok", true}, {"duration_min", s.timeEntries.get(c.me().id, id, "时间记录")["duration_min"]}};
    });
    // Edit, confirm and rest-quality marks share this request; all answer {"ok"}, and a body with
    // "confirmed" also learns the segment's habit.
    router.patch("/time/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("date").opt(),        text("start_time").opt(), text("end_time").opt(),
                                     text("activity").opt(),    integer("category_id").opt(), integer("confirmed").opt(),
                                     text("rest_quality").among({"active", "lost"}).opt()};
        const Json body = c.body(shape);
        const std::int64_t user = c.me().id;
        Json entry = s.timeEntries.get(user, c.id(0), "时间记录");
        // The body shape asks for an integer only, so the two permitted values are checked here.
        if (body.contains("confirmed") && body["confirmed"] != 0 && body["confirmed"] != 1)
            badInput("confirmed 只能是 0 或 1");
        if (body.contains("date") && !dates::parseDay(body["date"]))
            badInput("日期应为 yyyy-MM-dd");
        if (body.contains("category_id"))
            TimeLog(s).requireCategory(user, body["category_id"]);
        // Only the keys the client sent replace stored ones.
        entry.update(body);
        // The check runs on the merged entry, because a request may change just one of the two
        // times. With 09:00 to 10:00 stored, a body holding only end_time 10:30 is checked against
        // 09:00 and sets the duration to 90.
        TimeLog::checkTimes(entry);
        s.timeEntries.replace(user, c.id(0), entry);
        Json reply{{"ok", true}};
        // Asked after the entry is stored and with its merged values, as habitLearned() expects.
        // The key is absent from the reply when the body did not touch "confirmed".
        if (body.contains("confirmed"))
            reply["habit_learned"] = habitLearned(s, user, c.id(0), entry);
        return reply;
    });
    router.del("/time/{n}", [&s](Call& c) -> std::optional<Json> {
        if (!s.timeEntries.erase(c.me().id, c.id(0)))
            notFound("时间记录");
        return Json{{"ok", true}};
    });
}

void addTimeCategoryRoutes(Router& router, Services& s)
{
    router.get("/time/categories", [&s](Call& c) -> std::optional<Json> { return TimeLog(s).categories(c.me().id); });
    router.post("/time/categories", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("name"), text("color"), text("keywords"), integer("sort_order")};
        const Json body = c.body(shape);
        const std::int64_t user = c.me().id;
        const std::string name = bounds::name("分类名称", body["name"]);
        // Looks among deleted categories too, which leads to three outcomes: a live one of that
        // name is a conflict, a deleted one is revived, and otherwise a new one is made.
        const auto same = s.db.query("SELECT id, deleted FROM time_categories WHERE user_id = ? AND name = ?", {user, name});
        if (!same.empty() && same.front().integer(1) == 0)
            fail(409, "分类已存在");
        if (!same.empty()) {
            // Revival keeps the old id, so entries recorded under it belong to a live category
            // again. The value dimension is left as it was.
            s.db.run("UPDATE time_categories SET deleted = 0, color = ?, keywords = ?, sort_order = ? WHERE user_id = ? AND id = ?",
                     {body["color"].get<std::string>(), body["keywords"].get<std::string>(),
                      body["sort_order"].get<std::int64_t>(), user, same.front().integer(0)});
            return Json{{"ok", true}, {"id", same.front().integer(0)}, {"revived", true}};
        }
        // The maximum includes deleted categories, so their ids are not handed out again while old
        // entries still carry them. An account with just the default categories gets 30, as their
        // highest id is 29; one with no rows gets 1.
        const auto top = s.db.query("SELECT COALESCE(MAX(id), 0) FROM time_categories WHERE user_id = ?", {user});
        const std::int64_t id = top.front().integer(0) + 1;
        // The request has no field for the value dimension, so a new category gets a fixed one.
        s.db.run("INSERT INTO time_categories(user_id, id, name, color, keywords, sort_order, value_dim) "
                 "VALUES(?, ?, ?, ?, ?, ?, '维持')",
                 {user, id, name, body["color"].get<std::string>(), body["keywords"].get<std::string>(),
                  body["sort_order"].get<std::int64_t>()});
        return Json{{"ok", true}, {"id", id}};
    });
    router.patch("/time/categories/{n}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("name").opt(), text("color").opt(), text("keywords").opt(),
                                     integer("sort_order").opt()};
        const Json body = c.body(shape);
        const std::int64_t user = c.me().id;
        // Rules out deleted categories up front, since the updates below match on user and id
        // alone.
        if (!TimeLog(s).category(user, c.id(0)))
            notFound("时间分类");
        // The name comes first because it is the one field that can still be refused, and at this
        // point no column has been written.
        if (body.contains("name")) {
            const std::string name = bounds::name("分类名称", body["name"]);
            // Excluding its own id lets a category be saved under the name it already has. The
            // query does not look at "deleted", so the name of a deleted category is taken as
            // well.
            if (!s.db.query("SELECT 1 FROM time_categories WHERE user_id = ? AND name = ? AND id <> ?", {user, name, c.id(0)}).empty())
                fail(409, "分类已存在");
            s.db.run("UPDATE time_categories SET name = ? WHERE user_id = ? AND id = ?", {name, user, c.id(0)});
        }
        if (body.contains("color"))
            s.db.run("UPDATE time_categories SET color = ? WHERE user_id = ? AND id = ?",
                     {body["color"].get<std::string>(), user, c.id(0)});
        if (body.contains("keywords"))
            s.db.run("UPDATE time_categories SET keywords = ? WHERE user_id = ? AND id = ?",
                     {body["keywords"].get<std::string>(), user, c.id(0)});
        if (body.contains("sort_order"))
            s.db.run("UPDATE time_categories SET sort_order = ? WHERE user_id = ? AND id = ?",
                     {body["sort_order"].get<std::int64_t>(), user, c.id(0)});
        return Json{{"ok", true}};
    });
    // Entries keep their category id; a deleted category can be revived by creating it again.
    router.del("/time/categories/{n}", [&s](Call& c) -> std::optional<Json> {
        // The condition on "deleted" makes a second delete change no row, so it gets the same
        // answer as an unknown id.
        if (s.db.run("UPDATE time_categories SET deleted = 1 WHERE user_id = ? AND id = ? AND deleted = 0",
                     {c.me().id, c.id(0)}) == 0)
            notFound("时间分类");
        return Json{{"ok", true}};
    });
}

//! Where a client's copy of a user's time log stands: this database, the user and the last
//! change it holds.
struct TimeCursor {
    // Identifies the database, so that a cursor from another one is recognised.
    std::string epoch;
    std::int64_t user = 0;
    // The highest change number the copy has taken in; 0 when there has been none.
    std::int64_t seq = 0;

    // For epoch "e1", user 7 and change 120 this gives "e1:7:120". timeChangesFrom() takes the
    // same form apart, so the two must change together.
    std::string text() const { return epoch + ":" + std::to_string(user) + ":" + std::to_string(seq); }
};

// The number is the highest over the changes of all users, so it can move on without a change of
// this user. That does no harm, as the queries that use it filter by user. The epoch table must
// hold a row.
TimeCursor timeCursor(Services& s, std::int64_t user)
{
    return TimeCursor{s.db.query("SELECT value FROM time_epoch").front().text(0), user,
                      s.db.query("SELECT COALESCE(MAX(seq), 0) FROM time_changes").front().integer(0)};
}

//! The change `since` stands at, when it is a cursor of this database and user and not ahead of
//! `now`; otherwise changes alone cannot bring that copy up to date.
std::optional<std::int64_t> timeChangesFrom(const std::string& since, const TimeCursor& now)
{
    const std::string prefix = now.epoch + ":" + std::to_string(now.user) + ":";
    // Also covers an empty or cut-off cursor, which cannot match the whole prefix. Comparing epoch
    // and user as one text keeps a cursor of another user from being used here.
    if (since.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const char* first = since.data() + prefix.size();
    const char* last = since.data() + since.size();
    std::int64_t seq = -1;
    const auto parsed = std::from_chars(first, last, seq);
    // The number must fill the rest of the text: "12x", an empty rest, a negative or an
    // overflowing number are all refused. With the database at 120, a cursor at 120 is accepted
    // and yields no changes, while 121 is refused.
    if (parsed.ec != std::errc() || parsed.ptr != last || first == last || seq < 0 || seq > now.seq)
        return std::nullopt;
    return seq;
}

//! GET /time/changes?since=<cursor>&limit=<n>: the running timer, and either the newest `limit`
//! confirmed entries with every category (a cursor this database does not know, or none), or
//! the confirmed entries written since the cursor, the ids of those since deleted or no longer
//! confirmed, and the categories when any of them changed.
void addChangeRoutes(Router& router, Services& s)
{
    router.get("/time/changes", [&s](Call& c) -> std::optional<Json> {
        const std::int64_t user = c.me().id;
        const std::int64_t limit = queryLimit(c, 5000);
        // Taken before the lists are read. A change written in between then lies after this cursor
        // and is sent again next time; a cursor taken at the end would skip it.
        const TimeCursor now = timeCursor(s, user);
        Json out{{"cursor", now.text()}, {"current", timerView(s, user)}};
        const auto from = timeChangesFrom(c.param("since").value_or(std::string()), now);
        // A full reply takes the place of the client's copy, so it has nothing to remove and
        // always brings the categories. The limit applies in this branch only.
        if (!from) {
            out["full"] = true;
            out["entries"] = s.timeEntries.list(user, {"confirmed = 1", {}, kEntryOrder, limit});
            out["removed"] = Json::array();
            out["categories"] = TimeLog(s).categories(user);
            return out;
        }
        out["full"] = false;
        // No limit is passed on: the new cursor already covers all these changes, so any entry cut
        // off here would not be sent later.
        const Collection::Filter changed{
            "confirmed = 1 AND id IN (SELECT entry_id FROM time_changes WHERE user_id = ? AND seq > ?)",
            {user, *from}, kEntryOrder};
        Json entries = Json::array();
        std::set<std::int64_t> listed;
        for (Json& entry : s.timeEntries.list(user, changed)) {
            // The id must be noted before the entry is moved away on the next line.
            listed.insert(entry["id"].get<std::int64_t>());
            entries.push_back(std::move(entry));
        }
        Json removed = Json::array();
        // Changed ids that were not listed above are gone or no longer confirmed. If 5, 6 and 7
        // changed and 6 was deleted, the entries are 5 and 7 and the removed list holds 6. An id
        // may be one the client never had, such as an entry added and deleted between two calls.
        for (const Row& row : s.db.query("SELECT DISTINCT entry_id FROM time_changes WHERE user_id = ? AND seq > ? "
                                         "AND entry_id IS NOT NULL ORDER BY entry_id",
                                         {user, *from}))
            if (!listed.contains(row.integer(0)))
                removed.push_back(row.integer(0));
        out["entries"] = std::move(entries);
        out["removed"] = std::move(removed);
        // A change row without an entry id stands for a change of the categories, which is why the
        // query above skips such rows. When there is none the reply has no "categories" key, and
        // the client's list still holds.
        if (!s.db.query("SELECT 1 FROM time_changes WHERE user_id = ? AND seq > ? AND entry_id IS NULL LIMIT 1",
                        {user, *from})
                 .empty())
            out["categories"] = TimeLog(s).categories(user);
        return out;
    });
}

} // namespace

void addTimeRoutes(Router& router, Services& s)
{
    addTimerRoutes(router, s);
    addEntryRoutes(router, s);
    addTimeCategoryRoutes(router, s);
    addChangeRoutes(router, s);
}

} // namespace kovalt::standin
