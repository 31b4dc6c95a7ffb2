// SPDX-License-Identifier: MIT
#include "tests/core/client/OperationContract.h"

namespace kovalt::test {

namespace {

// Reply for creating or updating a session, and, inside brackets, for listing them. The line break
// falls between JSON members, where whitespace has no meaning. Its id repeats kSessionId by hand,
// so change the two together. Rows that address the session "default" also get this id back, so
// their reply does not match their path.
const QByteArray kSession = R"({"id":"5F0C6A1E-8C1B-4C37-9D2A-1B2C3D4E5F60","title":"记账","is_pinned":false,
    "is_archived":false,"created_at":"2026-03-10T09:00:00Z"})";
// Kept as bytes so that it can be joined straight into expected paths and bodies; the calls
// convert it with fromLatin1, which is lossless for these ASCII characters. It is inserted into
// JSON without escaping, so it must not contain quotes or backslashes. The capitals are expected
// to reach the path and body unchanged.
const QByteArray kSessionId = "5F0C6A1E-8C1B-4C37-9D2A-1B2C3D4E5F60";
// One reply serves create, get, update, commit and reject, plus the one-element list. Its status
// stays "pending" even for commit and reject, so those rows pin down the request and the decoding,
// not a change of state. The timestamp carries a +11:00 offset, unlike the Z form in the session.
const QByteArray kPendingItem = R"({"id":"p-1","domain":"finance","payload":{"amount":12.5},"status":"pending",
    "created_at":"2026-03-10T09:30:00+11:00"})";

} // namespace

// Returns the table for pending items, deadlines, mail, reports and chat sync, with rows laid out
// as in financeContracts(). Locals used by a call are captured by value, since the returned rows
// outlive them.
std::vector<Contract> otherContracts()
{
    // Built once because four places need the same text: the create and update replies, the list
    // reply, and the list's expected result. For DDLList it is wrapped as {"items":[...]} in the
    // reply and as a bare [...] in the ninth value, so the two cannot drift apart.
    const QByteArray deadline = sample<DDLItem>(R"({"id":"manual-1","title":"论文","due_at":"2026-04-01",
        "days_left":21})");
    // Three fields set, three keys expected: title, due_at and course. The date is passed on as
    // written, with no time or zone added.
    DDLCreateRequest newDeadline;
    newDeadline.title = text("论文");
    newDeadline.due_at = text("2026-04-01");
    newDeadline.course = text("COMP1000");
    // Only the status is set, so the PATCH body is {"status":"done"}, while the reply is still a
    // whole deadline.
    DDLUpdateRequest markDone;
    markDone.status = text("done");
    // An explicit false must be sent as {"is_pinned":false}. The ChatUpdateSessionNothing row is
    // the counterpart: an untouched patch gives "{}". Treating false as unset would make unpinning
    // impossible.
    ChatSessionPatch pin;
    pin.is_pinned = false;
    // The content is a string that happens to hold JSON, so it is escaped and not nested:
    // {"text":"hi"} is expected as "{\"text\":\"hi\"}". The seq number appears in listed messages
    // but is not sent.
    ChatMessageCreate message{text("m-1"), text("user"), text("user_message"), text(R"({"text":"hi"})"),
                              text("2026-03-10T09:00:01Z")};

    // The payload is a free-form dictionary that nests under "payload", while domain and
    // source_text sit beside it at the top level.
    PendingCreate create;
    create.domain = text("time");
    create.payload[text("activity")] = text("run");
    create.source_text = text("跑步");
    // Holds just the edited fields; the client adds the envelope, so {"amount":9.0} goes out as
    // {"payload":{"amount":9.0}}. Adding "payload" here would nest it twice.
    AnyDict edited;
    edited[text("amount")] = 9.0;

    // POST calls with nothing to send, such as commit, expect "{}" and not an absent body. An
    // empty mail status stays as "status=", whereas nullopt removes the key. In report paths the
    // colon of a custom range is encoded as %3A, and no_llm=1 is added although the caller passes
    // no such argument. HTML replies are not JSON, so the ninth value gives the page as a quoted
    // JSON string; an empty page is expected as "", a valid result and not an error.
    return {
        // pending items
        {"CreatePending", op([create](auto& c) { return c.createPending(create); }), "POST", "/pending",
         R"({"domain":"time","payload":{"activity":"run"},"source_text":"跑步"})", true, kPendingItem, Shape::Object},
        {"ListPending", op([](auto& c) { return c.listPending(text("pending"), std::nullopt); }), "GET",
         "/pending?status=pending", std::nullopt, true, "[" + kPendingItem + "]", Shape::List},
        {"ListPendingOfADomain", op([](auto& c) { return c.listPending(text("pending"), text("diet")); }), "GET",
         "/pending?domain=diet&status=pending", std::nullopt, true, "[]", Shape::List},
        {"GetPending", op([](auto& c) { return c.getPending(text("p-1")); }), "GET", "/pending/p-1", std::nullopt,
         true, kPendingItem, Shape::Object},
        {"UpdatePending", op([edited](auto& c) { return c.updatePending(text("p-1"), edited); }),
         "PATCH", "/pending/p-1", R"({"payload":{"amount":9.0}})", true, kPendingItem, Shape::Object},
        {"CommitPending", op([](auto& c) { return c.commitPending(text("p-1")); }), "POST", "/pending/p-1/commit", "{}",
         true, kPendingItem, Shape::Object},
        {"RejectPending", op([](auto& c) { return c.rejectPending(text("p-1")); }), "POST", "/pending/p-1/reject", "{}",
         true, kPendingItem, Shape::Object},
        // deadlines and mail
        {"DDLList", op([](auto& c) { return c.ddlList(); }), "GET", "/ddl", std::nullopt, true,
         R"({"items":[)" + deadline + "]}", Shape::Object, "[" + deadline + "]"},
        {"DDLCourses", op([](auto& c) { return c.ddlCourses(); }), "GET", "/ddl/courses", std::nullopt, true,
         R"({"courses":["COMP1000","MATH2001"],"extra":1})", Shape::Object, R"(["COMP1000","MATH2001"])"},
        {"DDLCreate", op([newDeadline](auto& c) { return c.ddlCreate(newDeadline); }), "POST", "/ddl",
         R"({"title":"论文","due_at":"2026-04-01","course":"COMP1000"})", true, deadline, Shape::Object},
        {"DDLUpdateStatusOnly", op([markDone](auto& c) { return c.ddlUpdate(text("manual-1"), markDone); }), "PATCH",
         "/ddl/manual-1", R"({"status":"done"})", true, deadline, Shape::Object},
        {"DDLDelete", op([](auto& c) { return c.ddlDelete(text("manual-1")); }), "DELETE", "/ddl/manual-1",
         std::nullopt, true, kOk, Shape::Object},
        {"MailListFirstPage", op([](auto& c) { return c.mailList(1, std::nullopt, false); }), "GET",
         "/mail?include_ads=false&page=1", std::nullopt, true,
         sample<MailListResponse>(R"({"total":0,"page":1,"page_size":20})"), Shape::Object},
        {"MailListWithStatus", op([](auto& c) { return c.mailList(2, QString(), true); }), "GET",
         "/mail?include_ads=true&page=2&status=", std::nullopt, true, sample<MailListResponse>(), Shape::Object},
        {"MailDetail", op([](auto& c) { return c.mailDetail(5); }), "GET", "/mail/5", std::nullopt, true,
         sample<MailDetail>(R"({"id":5,"title":"Invoice"})"), Shape::Object},
        {"MailSetStatus", op([](auto& c) { return c.mailSetStatus(5, text("read")); }), "POST", "/mail/5/status",
         R"({"status":"read"})", true, kOk, Shape::Object},
        {"MailSetAd", op([](auto& c) { return c.mailSetAd(5, true); }), "POST", "/mail/5/ad", R"({"is_ad":true})", true,
         kOk, Shape::Object},
        // reports
        {"ReportsList", op([](auto& c) { return c.reportsList(std::nullopt, 100); }), "GET", "/reports/?limit=100",
         std::nullopt, true, R"([{"period":"daily","key":"2026-03-10","generated_at":"2026-03-10T22:00:00Z"}])",
         Shape::List},
        {"ReportsListOfAPeriod", op([](auto& c) { return c.reportsList(text("weekly"), 100); }), "GET",
         "/reports/?limit=100&period=weekly", std::nullopt, true, "[]", Shape::List},
        {"RegenerateReport", op([](auto& c) { return c.regenerateReport(text("weekly"), text("2026-W11")); }), "POST",
         "/reports/regenerate/weekly/2026-W11", "{}", true,
         R"({"period":"weekly","key":"2026-W11","generated_at":"x","bytes":2048})", Shape::Object},
        {"ReportHTML", op([](auto& c) { return c.reportHTML(text("custom"), text("2026-03-01:2026-03-10")); }), "GET",
         "/reports/custom/2026-03-01%3A2026-03-10?no_llm=1", std::nullopt, true, "<h1>周报</h1>", Shape::Html,
         R"("<h1>周报</h1>")"},
        {"ReportHTMLEmpty", op([](auto& c) { return c.reportHTML(text("daily"), text("2026-03-10")); }), "GET",
         "/reports/daily/2026-03-10?no_llm=1", std::nullopt, true, "", Shape::Html, R"("")"},
        // chat sync
        {"ChatSessions", op([](auto& c) { return c.chatSessions(); }), "GET", "/chat/sessions", std::nullopt, true,
         "[" + kSession + "]", Shape::List},
        {"ChatCreateSessionIdOnly",
         op([](auto& c) { return c.chatCreateSession(ChatSessionCreate{QString::fromLatin1(kSessionId), {}, {}}); }),
         "POST", "/chat/sessions", R"({"id":")" + kSessionId + R"("})", true, kSession, Shape::Object},
        {"ChatUpdateSession", op([pin](auto& c) { return c.chatUpdateSession(QString::fromLatin1(kSessionId), pin); }),
         "PATCH", "/chat/sessions/" + kSessionId, R"({"is_pinned":false})", true, kSession, Shape::Object},
        {"ChatUpdateSessionNothing",
         op([](auto& c) { return c.chatUpdateSession(text("default"), ChatSessionPatch{}); }), "PATCH",
         "/chat/sessions/default", "{}", true, kSession, Shape::Object},
        {"ChatDeleteSession", op([](auto& c) { return c.chatDeleteSession(text("default")); }), "DELETE",
         "/chat/sessions/default", std::nullopt, true, kOk, Shape::Object},
        {"ChatClearMessages", op([](auto& c) { return c.chatClearMessages(text("default")); }), "DELETE",
         "/chat/sessions/default/messages", std::nullopt, true, kOk, Shape::Object},
        {"ChatMessages", op([](auto& c) { return c.chatMessages(text("default"), 400); }), "GET",
         "/chat/sessions/default/messages?limit=400", std::nullopt, true,
         R"([{"id":"m-1","seq":1,"role":"user","kind":"user_message","content":"{}","ts":"2026-03-10T09:00:01Z"}])",
         Shape::List},
        {"ChatPostMessage", op([message](auto& c) { return c.chatPostMessage(text("default"), message); }), "POST",
         "/chat/sessions/default/messages",
         R"({"id":"m-1","role":"user","kind":"user_message","content":"{\"text\":\"hi\"}","ts":"2026-03-10T09:00:01Z"})",
         true, R"({"ok":true})", Shape::Object},
    };
}

} // namespace kovalt::test
