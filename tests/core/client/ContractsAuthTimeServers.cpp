// SPDX-License-Identifier: MIT
#include "tests/core/client/OperationContract.h"

namespace kovalt::test {

namespace {

// Lists what the client must send and return for the sign-in, relation, time, analysis, asset page
// and server calls. Each row pairs a call on the client with the HTTP method, path and body it
// should produce, the reply to give back and the shape of the decoded result. The request objects
// are filled in first and then copied into the rows that send them. Replies used more than once,
// or too long to read inside a row, stand here as constants. The function only builds the table;
// it makes no call itself.
const QByteArray kProfile = R"({"id":7,"username":"amy","display_name":"Amy","avatar_url":null,
    "relations":[{"id":8,"username":"bo","display_name":"Bo","role":"member","direction":"incoming"}]})";
// The same profile without "avatar_url". The reply above sends that field as null, and a missing
// optional value is left out when the decoded profile is written back as JSON, so the Me row needs
// this second text to compare with. A field added to the reply above usually has to be added here
// too.
const QByteArray kProfileResult = R"({"id":7,"username":"amy","display_name":"Amy",
    "relations":[{"id":8,"username":"bo","display_name":"Bo","role":"member","direction":"incoming"}]})";
// Serves both as the reply to the plain list and to the unconfirmed list, since the two decode to
// the same kind of entry. "confirmed" is a number here, not a boolean, and "duration_min" has a
// fraction, so the entry type has to read both forms. The activity is Chinese text, which takes
// the reply through UTF-8 decoding as well.
const QByteArray kEntries = R"([{"id":3,"date":"2026-03-10","start_time":"09:00","activity":"写作","source":"app",
    "confirmed":1,"end_time":"10:30","duration_min":90.0,"category_id":2}])";

} // namespace

// The rows outlive this function, so their lambdas capture the request objects by value; a
// reference capture would point at locals that are gone by the time a row is run. The lambdas take
// the client as a generic parameter and do nothing until they are given one.
std::vector<Contract> authTimeServerContracts()
{
    // Only these three fields are expected in the body of TimeStart. A field left unset must be
    // absent from the JSON, not sent as null, or the expected text no longer matches.
    TimeStartRequest start;
    start.activity = QStringLiteral("写作");
    start.source = QStringLiteral("app");
    start.category_id = 2;
    // A manual entry without a category: the expected body has these five fields and no
    // "category_id", while TimeStart above does send one. Together the two rows cover the optional
    // field both set and unset.
    TimeManualRequest manual;
    manual.date = QStringLiteral("2026-03-10");
    manual.start_time = QStringLiteral("09:00");
    manual.end_time = QStringLiteral("10:00");
    manual.activity = QStringLiteral("跑步");
    manual.source = QStringLiteral("manual");
    // A partial update. Just "end_time" is set, so the PATCH body must be {"end_time":"11:00"};
    // sending unset fields as well could overwrite values of the entry that the caller did not
    // mean to touch.
    TimeEntryUpdateRequest update;
    update.end_time = QStringLiteral("11:00");
    // The values are given by position: name, color, keywords, sort order. The null QString for
    // the keywords is still a value, so the body must contain "keywords":"", unlike an empty
    // optional, which drops the field.
    TimeCategoryCreateRequest createCategory{QStringLiteral("学习"), QStringLiteral("#336699"), QString(), 100};
    // The counterpart of the creation above: just the sort order is set, and the body must be
    // {"sort_order":5} with no name, color or keywords.
    TimeCategoryUpdateRequest updateCategory;
    updateCategory.sort_order = 5;

    // In queries, std::nullopt drops a parameter while a null QString sends it empty:
    // timeList(std::nullopt, 100, std::nullopt) gives "?limit=100", but timeList(QString(), 1000,
    // 1) gives "?confirmed=1&date=&limit=1000". Parameters are written in name order, so "end"
    // comes before "start". Negative ids go into the path unchanged, and the slash in an asset
    // slug stays a slash. The flag after the body is false only for Health and Login, which come
    // before there is a token. Me, TimeAttribution and WeeklyTrend add a last value, the expected
    // result, because it differs from the reply text.
    return {
        {"Health", op([](auto& c) { return c.health(); }), "GET", "/health", std::nullopt, false,
         R"({"status":"ok"})", Shape::Map},
        // auth
        {"Me", op([](auto& c) { return c.me(); }), "GET", "/auth/me", std::nullopt, true, kProfile, Shape::Object,
         kProfileResult},
        {"Login",
         op([](auto& c) { return c.login(LoginRequest{QStringLiteral("amy"), QStringLiteral("p w")}); }), "POST",
         "/auth/login", R"({"username":"amy","password":"p w"})", false,
         R"({"token":"tok-new","user_id":7,"username":"amy","display_name":"Amy"})", Shape::Object},
        {"AddRelation",
         op([](auto& c) { return c.addRelation(AddRelationRequest{QStringLiteral("bo"), QStringLiteral("member")}); }),
         "POST", "/auth/relations", R"({"username":"bo","role":"member"})", true, R"({"ok":true,"id":8})",
         Shape::Map},
        {"RemoveRelation", op([](auto& c) { return c.removeRelation(7); }), "DELETE", "/auth/relations/7",
         std::nullopt, true, R"({"ok":true})", Shape::Object},
        {"RemoveRelationNegativeId", op([](auto& c) { return c.removeRelation(-3); }), "DELETE",
         "/auth/relations/-3", std::nullopt, true, R"({"ok":true})", Shape::Object},
        {"TransferOwner", op([](auto& c) { return c.transferOwner(TransferOwnerRequest{3}); }), "POST",
         "/auth/relations/transfer", R"({"member_id":3})", true, R"({"ok":true,"owner":3})", Shape::Map},
        // time
        {"TimeCurrent", op([](auto& c) { return c.timeCurrent(); }), "GET", "/time/current", std::nullopt, true,
         R"({"active":true,"activity":"写作","category_id":2,"start_time":"2026-03-10T09:00:00+11:00"})",
         Shape::Object},
        {"TimeStart", op([start](auto& c) { return c.timeStart(start); }), "POST", "/time/start",
         R"({"activity":"写作","source":"app","category_id":2})", true, R"({"ok":true,"id":41})", Shape::Map},
        {"TimeStopEmpty", op([](auto& c) { return c.timeStop(TimeStopRequest{}); }), "POST", "/time/stop", "{}",
         true, R"({"ok":true})", Shape::Map},
        {"TimeListLimitOnly",
         op([](auto& c) { return c.timeList(std::nullopt, 100, std::nullopt); }), "GET", "/time/list?limit=100",
         std::nullopt, true, kEntries, Shape::List},
        {"TimeListOfADayConfirmed",
         op([](auto& c) { return c.timeList(QStringLiteral("2026-03-10"), 100, 1); }), "GET",
         "/time/list?confirmed=1&date=2026-03-10&limit=100", std::nullopt, true, "[]", Shape::List},
        {"TimeListEmptyDateIsSent", op([](auto& c) { return c.timeList(QString(), 1000, 1); }), "GET",
         "/time/list?confirmed=1&date=&limit=1000", std::nullopt, true, "[]", Shape::List},
        {"TimeCategories", op([](auto& c) { return c.timeCategories(); }), "GET", "/time/categories", std::nullopt,
         true, R"([{"id":2,"name":"学习","color":"#336699","sort_order":1,"value_dim":"push"}])", Shape::List},
        {"TimeSummary", op([](auto& c) { return c.timeSummary(QStringLiteral("2026-03-09"), QString()); }), "GET",
         "/time/summary?from=2026-03-09&to=", std::nullopt, true,
         R"({"from":"2026-03-09","to":"2026-03-15","days":[{"date":"2026-03-09","total_min":60.0,
             "by_category":[{"category_id":2,"minutes":60.0}]}],"category_totals":[{"minutes":60.0}],
             "total_min":60.0,"entry_count":1})",
         Shape::Object},
        {"TimeManual", op([manual](auto& c) { return c.timeManual(manual); }), "POST", "/time/manual",
         R"({"date":"2026-03-10","start_time":"09:00","end_time":"10:00","activity":"跑步","source":"manual"})", true,
         R"({"ok":true,"duration_min":60.0})", Shape::Object},
        {"TimeUpdateEntry", op([update](auto& c) { return c.timeUpdateEntry(42, update); }), "PATCH", "/time/42",
         R"({"end_time":"11:00"})", true, R"({"ok":true})", Shape::Object},
        {"TimeDeleteEntry", op([](auto& c) { return c.timeDeleteEntry(42); }), "DELETE", "/time/42", std::nullopt,
         true, R"({"ok":true})", Shape::Object},
        {"TimeCreateCategory", op([createCategory](auto& c) { return c.timeCreateCategory(createCategory); }), "POST",
         "/time/categories", R"({"name":"学习","color":"#336699","keywords":"","sort_order":100})", true,
         R"({"ok":true,"id":9,"revived":false})", Shape::Object},
        {"TimeUpdateCategory", op([updateCategory](auto& c) { return c.timeUpdateCategory(7, updateCategory); }),
         "PATCH", "/time/categories/7", R"({"sort_order":5})", true, R"({"ok":true})", Shape::Object},
        {"TimeDeleteCategory", op([](auto& c) { return c.timeDeleteCategory(-7); }), "DELETE",
         "/time/categories/-7", std::nullopt, true, R"({"ok":true})", Shape::Object},
        {"TimeListUnconfirmed", op([](auto& c) { return c.timeListUnconfirmed(); }), "GET",
         "/time/list?confirmed=0&limit=200", std::nullopt, true, kEntries, Shape::List},
        {"TimeConfirmBare", op([](auto& c) { return c.timeConfirmEntry(12, std::nullopt, std::nullopt); }), "PATCH",
         "/time/12", R"({"confirmed":1})", true, R"({"ok":true})", Shape::Object},
        {"TimeConfirmWithCategoryAndActivity",
         op([](auto& c) { return c.timeConfirmEntry(12, 3, QStringLiteral("读书")); }), "PATCH", "/time/12",
         R"({"confirmed":1,"category_id":3,"activity":"读书"})", true, R"({"ok":true,"habit_learned":true})",
         Shape::Object},
        {"TimeRestQuality", op([](auto& c) { return c.timePatchRestQuality(12, QStringLiteral("good")); }), "PATCH",
         "/time/12", R"({"rest_quality":"good"})", true, R"({"ok":true})", Shape::Object},
        {"FinanceAnalysis",
         op([](auto& c) { return c.financeAnalysis(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")); }),
         "GET", "/analysis/finance?end=2026-03-31&start=2026-03-01", std::nullopt, true,
         sample<FinanceAnalysis>(R"({"label":"三月","total_expense":812.5,"expense_count":14})"), Shape::Object},
        {"TimeAnalysis", op([](auto& c) { return c.timeAnalysis(QString(), QString()); }), "GET",
         "/analysis/time?end=&start=", std::nullopt, true,
         sample<TimeAnalysis>(R"({"label":"本周","push_min":300,"count":2})"), Shape::Object},
        {"TimeAttribution",
         op([](auto& c) { return c.timeAttribution(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")); }),
         "GET", "/analysis/time/attribution?end=2026-03-31&start=2026-03-01", std::nullopt, true, "{}",
         Shape::Object, sample<AttributionResponse>()},
        {"WeeklyTrend",
         op([](auto& c) { return c.weeklyTrend(QStringLiteral("2026-03-09"), QStringLiteral("2026-03-15")); }), "GET",
         "/analysis/time/weekly?from=2026-03-09&to=2026-03-15", std::nullopt, true, "{}", Shape::Object,
         sample<WeeklyTrend>()},
        // asset pages and servers
        {"AssetsList", op([](auto& c) { return c.assetsList(); }), "GET", "/assets/list", std::nullopt, true,
         R"({"count":1,"items":[{"slug":"bikes/commuter","mode":"table",
             "table":{"headers":["名称"],"rows":[{"名称":"单车"}]}}]})",
         Shape::Object},
        {"Asset", op([](auto& c) { return c.asset(QStringLiteral("bikes/commuter-2")); }), "GET",
         "/assets/bikes/commuter-2", std::nullopt, true, R"({"slug":"bikes/commuter-2","mode":"md","body_md":"# x"})",
         Shape::Object},
        {"ServersList", op([](auto& c) { return c.serversList(); }), "GET", "/servers/list", std::nullopt, true,
         R"({"available":true,"headings":["Tokyo"],"raw_md_chars":120})", Shape::Object},
        {"ServersHealth", op([](auto& c) { return c.serversHealth(); }), "GET", "/servers/health", std::nullopt,
         true, R"({"summary":"1/1 ok","results":[{"name":"web","url":"https://a.example","ok":true,"status":200}]})",
         Shape::Object},
        {"ServersOverview", op([](auto& c) { return c.serversOverview(); }), "GET", "/servers/overview",
         std::nullopt, true, R"({"available":false,"reason":"no data yet"})", Shape::Object},
    };
}

} // namespace kovalt::test
