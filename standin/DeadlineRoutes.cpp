// SPDX-License-Identifier: MIT
// Deadlines: the user's own ("manual-…", editable) and those synchronised from the inbox ("inbox-…"),
// which the user can only mark done or open again.
#include "standin/ApiError.h"
#include "standin/Dates.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Services.h"
#include "standin/Secrets.h"

#include <set>

namespace kovalt::standin {

namespace {

// Registers the routes that list, add, change and delete a user's deadlines. Items are stored per
// user under a string key, and the key's prefix decides what may be changed. Handlers that return
// an item pass it through view, which adds the days left to a copy, so that number is worked out
// on each read and is not written to the store.
const std::vector<std::string> kKinds{"assignment", "exam", "personal", "milestone"};

Json view(const Services& s, Json item)
{
    // The optional is dereferenced without a test, so a stored due_at must begin with a valid
    // "yyyy-MM-dd". An item due three days ago gets days_left -3.
    const QDate due = *dates::parseDay(item["due_at"].get<std::string>().substr(0, 10));
    item["days_left"] = s.clock.today().daysTo(due);
    return item;
}

Json manualItem(Services& s, const Call& c)
{
    Json item = s.deadlines.getKey(c.me().id, c.arg(0), "截止事项");
    // rfind with position 0 matches only at the start of the key. The item's source field plays no
    // part in this decision.
    if (c.arg(0).rfind("manual-", 0) != 0)
        fail(403, "只能修改或删除手动添加的截止事项");
    return item;
}

} // namespace

void addDeadlineRoutes(Router& router, Services& s)
{
    router.get("/ddl", [&s](Call& c) -> std::optional<Json> {
        Json items = Json::array();
        for (auto& item : s.deadlines.list(c.me().id, {"", {}, "due_at, key"}))
            items.push_back(view(s, item));
        return Json{{"items", items}};
    });
    router.get("/ddl/courses", [&s](Call& c) -> std::optional<Json> {
        // The set drops duplicates and sorts the names, so a course found both in the stored list
        // and on a deadline appears once.
        std::set<std::string> courses;
        for (const auto& course : s.docs.getOr(c.me().id, "ddl/courses", Json::array()))
            courses.insert(course.get<std::string>());
        for (const auto& item : s.deadlines.all(c.me().id))
            if (item.contains("course") && !item["course"].get<std::string>().empty())
                courses.insert(item["course"].get<std::string>());
        return Json{{"courses", Json(courses)}};
    });
    router.post("/ddl", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{name("title"),          day("due_at"),          text("course").opt(),
                                     text("kind").among(kKinds).opt(), text("time_of_day").opt(), text("exam_time").opt(),
                                     text("venue").opt(),    text("seat").opt(),     text("exam_format").opt(),
                                     text("note").opt()};
        Json item = c.body(shape);
        item["source"] = "manual";
        item["status"] = "open";
        if (!item.contains("kind"))
            item["kind"] = "personal";
        const std::string id = "manual-" + secrets::randomHex(6);
        s.deadlines.insert(c.me().id, item, id);
        // The answer is read back under the new key, not built from the local item.
        return view(s, s.deadlines.getKey(c.me().id, id, "截止事项"));
    });
    router.patch("/ddl/{s}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{name("title").opt(),  day("due_at").opt(),       text("course").opt(),
                                     text("status").among({"open", "done"}).opt(),    text("time_of_day").opt(),
                                     text("exam_time").opt(), text("venue").opt(),     text("seat").opt(),
                                     text("exam_format").opt(), text("note").opt()};
        const Json body = c.body(shape);
        // Marking done or open again is the user's own call on any item; only their own items
        // can be rewritten.
        const bool statusOnly = body.size() == 1 && body.contains("status");
        // A body of just {"status": "done"} may touch an inbox item. Adding a note makes two
        // fields, and an empty body has none, so both go through the ownership check.
        Json item = statusOnly ? s.deadlines.getKey(c.me().id, c.arg(0), "截止事项") : manualItem(s, c);
        // Only the fields sent are overwritten; the others keep their stored values.
        item.update(body);
        s.deadlines.replaceKey(c.me().id, c.arg(0), item);
        return view(s, item);
    });
    router.del("/ddl/{s}", [&s](Call& c) -> std::optional<Json> {
        // Called for its refusal alone, and therefore before the erase; the returned item is not
        // used.
        manualItem(s, c);
        s.deadlines.eraseKey(c.me().id, c.arg(0));
        return Json{{"ok", true}};
    });
}

} // namespace kovalt::standin
