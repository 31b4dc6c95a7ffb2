// SPDX-License-Identifier: MIT
// The review group actions against a scripted server, for the queue and for the prompt sheet: what
// each button sends, partial failures, the one busy flag and what each host does at the end.
#include "app/time/review/TimeReviewGroupActions.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <nlohmann/json.hpp>

#include <QSignalSpy>

namespace kovalt::test {
namespace {

using Kind = TimeReviewHost::Kind;
using Json = nlohmann::json;

// Runs the group actions once with the queue model as host and once with the sheet model, and
// checks both ends of each action. A test fills the host with entries, starts an action and waits
// for the host's busy flag to drop. It then compares the PATCH and DELETE requests the fake server
// recorded with what the host now lists and says. Host, notes and scripted replies outlive a
// single case, so the tables of cases refill the entries and clear the recorded requests on every
// pass.
constexpr const char* kActionsDay = "2025-03-12";

TimeEntry todaySeg(std::int64_t id, const char* start, const char* end, const char* activity, double minutes)
{
    return seg(id, kActionsDay, start, end, activity, minutes);
}

//! An entry outside every group, so that a host is not emptied by the group's removal.
TimeEntry bystander()
{
    // Its 30 minutes are part of the remaining time in the notices: 30m when it is the last one
    // left, 1h35m beside a 65-minute entry.
    return todaySeg(50, "08:00", "08:30", "Xcode", 30);
}

class TimeReviewGroupActionsTest : public TimeShellFakeTest, public ::testing::WithParamInterface<Kind> {
protected:
    TimeReviewGroupActionsTest()
    {
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
        if (GetParam() == Kind::Queue)
            host = std::make_unique<TimeConfirmQueueModel>(&clock);
        else
            host = std::make_unique<TimePendingPromptSheetModel>(&clock);
        // The actions work on the host they are given here, so the host has to exist first.
        actions = std::make_unique<TimeReviewGroupActions>(*host, app->time());
    }
    ~TimeReviewGroupActionsTest() override
    {
        // The actions were built on the host, so they go before it. A test that has already
        // dropped the host loses nothing here, as a second reset of an empty pointer does nothing.
        actions.reset();
        host.reset();
    }

    bool isQueue() const { return GetParam() == Kind::Queue; }
    void setEntries(std::vector<TimeEntry> entries)
    {
        // TimeReviewHost is used here without a common way to set entries, so the concrete model
        // is asked. The constructor makes one of two models, which is why a failed cast to the
        // queue leaves the sheet and a static_cast will do.
        if (auto* queue = qobject_cast<TimeConfirmQueueModel*>(host.get()))
            queue->setPending(std::move(entries));
        else
            static_cast<TimePendingPromptSheetModel*>(host.get())->setEntries(std::move(entries));
    }
    std::vector<std::int64_t> listedIDs() const
    {
        if (auto* queue = qobject_cast<TimeConfirmQueueModel*>(host.get()))
            return idsOf(queue->pending());
        return idsOf(static_cast<TimePendingPromptSheetModel*>(host.get())->entries());
    }
    // The store's counter of direct changes. The tests expect it to rise by one for a whole batch,
    // however many entries went through, and to stay when none did.
    std::int64_t version() { return app->time().directTimeChangeVersion(); }
    //! Runs `start` and waits until the action it started has ended.
    template <class F>
    void run(F start)
    {
        // This relies on the action raising the busy flag before `start` returns; if it were
        // raised later, the wait would end at once and the checks would run too early. An action
        // that has nothing to send simply passes straight through.
        start();
        WAIT_TRUE(!host->isBatchConfirming(), 5000);
    }
    //! The bodies sent to /time/<id> with `method`.
    std::vector<Json> sent(std::int64_t id, const char* method = "PATCH") const
    {
        std::vector<Json> out;
        // The path is compared as a whole, so /time/1 does not pick up requests for /time/12. An
        // empty body, as a DELETE may have, becomes a null Json because parsing an empty text
        // would throw; it still counts towards size().
        for (const ReceivedRequest& r : server.requests())
            if (r.method == method && r.path == "/time/" + QByteArray::number(id))
                out.push_back(r.body.isEmpty() ? Json() : Json::parse(r.body.toStdString()));
        return out;
    }
    void failOn(const char* method, std::int64_t id, int status = 422)
    {
        // For id 4 the reply body is {"detail":"bad 4"}, and the error lines are expected to end
        // in that detail. The script survives clearRequests(), so one call before a loop makes the
        // id fail in each case of it.
        server.on(method, "/time/" + QByteArray::number(id),
                  FakeReply::json(R"({"detail":"bad )" + QByteArray::number(id) + R"("})", status));
    }

    std::unique_ptr<TimeReviewHost> host;
    std::unique_ptr<TimeReviewGroupActions> actions;
};

TimeAmbiguousMessagingGroup wechat(std::vector<TimeEntry> entries, const char* name = "微信")
{
    return {QStringLiteral("chat"), QString::fromUtf8(name), std::move(entries)};
}

std::vector<TimeEntry> threeChats()
{
    return {todaySeg(1, "09:00", "09:10", "微信", 10), todaySeg(2, "09:14", "09:26", "微信", 12),
            todaySeg(3, "09:32", "09:40", "微信", 8)};
}

// The result points into `table`. Callers pass a choice table and use the result within the same
// expression, which keeps it valid even if the table is a temporary. An unknown label throws, so a
// renamed button fails the test instead of sending some other choice.
const TimeReviewGroupChoice& choiceOf(const std::vector<TimeReviewGroupChoice>& table, const char* label)
{
    for (const TimeReviewGroupChoice& c : table)
        if (c.label == QString::fromUtf8(label))
            return c;
    throw std::logic_error("no such choice");
}

// The activity text has an order of preference: a trimmed note, then name plus label, then the
// label alone. A note of two blanks counts as none and gives 微信（学习）, and a blank name gives just
// 学习 without brackets.
TEST_P(TimeReviewGroupActionsTest, MessagingChoiceSendsNameAndLabelOrTheTrimmedNote)
{
    struct Case {
        const char* name;
        const char* displayName;
        std::optional<const char*> note;
        const char* activity;
    } cases[] = {
        {"name and label", "微信", std::nullopt, "微信（学习）"},
        {"note trimmed", "微信", " 改方案 ", "改方案"},
        {"blank note", "微信", "  ", "微信（学习）"},
        {"blank name", "  ", std::nullopt, "学习"},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        setEntries([] { auto e = threeChats(); e.push_back(bystander()); return e; }());
        const TimeAmbiguousMessagingGroup group = wechat(threeChats(), c.displayName);
        // The host is the same one for all cases, so a case without a note writes an empty text to
        // clear what the case before it left.
        host->setNote(messagingNoteKey(group), QString::fromUtf8(c.note.value_or("")));
        const std::int64_t before = version();
        run([&] { actions->chooseMessaging(group, choiceOf(TimeReviewGroupChoice::messaging(), "学习")); });
        // Json objects compare as a whole, so a key too many fails just as a missing one does. The
        // order in which a case writes the keys does not matter.
        for (std::int64_t id : {1, 2, 3})
            EXPECT_EQ(sent(id), (std::vector<Json>{{{"confirmed", 1}, {"category_id", 2}, {"activity", c.activity}}}))
                << c.name << " id " << id;
        EXPECT_EQ(listedIDs(), (std::vector<std::int64_t>{50})) << c.name;
        EXPECT_EQ(host->batchNotice(), QStringLiteral("已确认 3 段；还剩 1 段待判断 · 30m")) << c.name;
        EXPECT_FALSE(host->actionError().has_value()) << c.name;
        // Three entries were confirmed, yet the counter moves once: it counts the batch, not its
        // requests.
        EXPECT_EQ(version(), before + 1) << c.name;
    }
}

// Confirmations go out in waves, and a failure lets its own wave finish but keeps the next from
// starting. With eight entries the first wave is ids 1 to 6: id 4 fails, the other five are
// confirmed, and 7 and 8 are never sent.
TEST_P(TimeReviewGroupActionsTest, EightConfirmationsStopAfterTheWaveWithTheFailure)
{
    std::vector<TimeEntry> eight;
    for (int i = 1; i <= 8; ++i)
        eight.push_back(todaySeg(i, "09:00", "09:05", "微信", 5));
    std::vector<TimeEntry> listed = eight;
    listed.push_back(bystander());
    setEntries(listed);
    failOn("PATCH", 4);
    run([&] { actions->chooseMessaging(wechat(eight), TimeReviewGroupChoice::messaging().front()); });
    for (std::int64_t id : {7, 8})
        EXPECT_TRUE(sent(id).empty()) << id;
    EXPECT_EQ(listedIDs(), (std::vector<std::int64_t>{4, 7, 8, 50}));
    // What is left is 4, 7 and 8 at 5 minutes each plus the bystander's 30, so 45m.
    EXPECT_EQ(host->batchNotice(), QStringLiteral("已确认 5 段；还剩 4 段待判断 · 45m"));
    EXPECT_EQ(host->actionError(), QStringLiteral("批量标注通讯失败：bad 4"));
    EXPECT_FALSE(host->isBatchConfirming());
}

// A key that is absent from the body is a choice too: it asks for no change to that field. 工作
// sends category 1 without an activity, while 主动休息 also sends rest_quality and writes its label
// behind the name unless a note takes that place. 只确认 leaves out the suggested category 3 that the
// suggestion button sends.
TEST_P(TimeReviewGroupActionsTest, ActivityChoicesSendOnlyWhatTheyChoose)
{
    const TimeActivityReviewGroup safari{QStringLiteral("run"), QStringLiteral("Safari"), cat(3, "阅读", "推进"),
                                         {todaySeg(1, "09:00", "09:20", "Safari", 20),
                                          todaySeg(2, "09:21", "09:40", "Safari", 19)}};
    struct Case {
        const char* name;
        std::optional<const char*> note;
        std::function<void(TimeReviewGroupActions&)> click;
        Json body;
    } cases[] = {
        {"主动休息 without a note", std::nullopt,
         [&](auto& a) { a.chooseActivity(safari, choiceOf(TimeReviewGroupChoice::activity(), "主动休息")); },
         {{"activity", "Safari（主动休息）"}, {"category_id", 7}, {"confirmed", 1}, {"rest_quality", "active"}}},
        {"主动休息 with a note", "读论文",
         [&](auto& a) { a.chooseActivity(safari, choiceOf(TimeReviewGroupChoice::activity(), "主动休息")); },
         {{"activity", "读论文"}, {"category_id", 7}, {"confirmed", 1}, {"rest_quality", "active"}}},
        {"工作 keeps the captured activity", std::nullopt,
         [&](auto& a) { a.chooseActivity(safari, choiceOf(TimeReviewGroupChoice::activity(), "工作")); },
         {{"category_id", 1}, {"confirmed", 1}}},
        {"只确认 keeps category and rest quality", std::nullopt, [&](auto& a) { a.chooseActivityConfirmOnly(safari); },
         {{"confirmed", 1}}},
        {"只确认 with a note", "写周报", [&](auto& a) { a.chooseActivityConfirmOnly(safari); },
         {{"activity", "写周报"}, {"confirmed", 1}}},
        {"the suggestion", std::nullopt, [&](auto& a) { a.chooseActivitySuggestion(safari); },
         {{"category_id", 3}, {"confirmed", 1}}},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        setEntries({safari.entries[0], safari.entries[1], bystander()});
        // Set after the group is built because the key is derived from the group; the action has
        // to look the note up under the same key.
        host->setNote(activityNoteKey(safari), QString::fromUtf8(c.note.value_or("")));
        run([&] { c.click(*actions); });
        for (std::int64_t id : {1, 2})
            EXPECT_EQ(sent(id), std::vector<Json>{c.body}) << c.name << " id " << id;
    }
}

// Unlike confirmations, deletions go one at a time, so nothing after the failing id is sent. Each
// kind of group puts its own text before the server's detail.
TEST_P(TimeReviewGroupActionsTest, DeletionsStopAtTheFirstFailureWithTheirOwnPrefix)
{
    // The ids are out of numeric order on purpose of the check: requests must follow the run. In
    // the order 31, 7, 12 the first delete succeeds before 7 fails; sorted by id, 7 would come
    // first and nothing would be deleted.
    const std::vector<TimeEntry> run3{todaySeg(31, "12:05", "12:20", "离屏", 15), todaySeg(7, "12:20", "12:35", "离屏", 15),
                                      todaySeg(12, "12:35", "12:50", "离屏", 15)};
    const TimeActivityReviewGroup activity{QStringLiteral("a"), QStringLiteral("Safari"), std::nullopt, run3};
    const TimeLeisureReviewGroup leisure{QStringLiteral("l"), QStringLiteral("抖音"), cat(7, "娱乐", "消遣"), run3};
    struct Case {
        const char* name;
        std::function<void()> deleteTwice;
        const char* prefix;
    } cases[] = {
        {"offscreen run",
         [&] {
             // The first press arms the key and the second, with the same key, runs the function
             // passed along. The cases that call a skip function directly have no arming step, so
             // one call is enough for them.
             actions->pressDelete(offscreenDeleteKey(run3), run3, &TimeReviewGroupActions::skipOffscreenGroup);
             actions->pressDelete(offscreenDeleteKey(run3), run3, &TimeReviewGroupActions::skipOffscreenGroup);
         },
         "删除相邻离屏失败："},
        {"messaging", [&] { actions->skipAmbiguousMessagingGroup(run3); }, "删除通讯误记失败："},
        {"activity run uses the leisure text",
         [&] {
             // The key is the activity group's but the function is the leisure one, and the
             // function decides the error text.
             actions->pressDelete(activityDeleteKey(activity), run3, &TimeReviewGroupActions::skipLeisureReviewGroup);
             actions->pressDelete(activityDeleteKey(activity), run3, &TimeReviewGroupActions::skipLeisureReviewGroup);
         },
         "误记删除失败："},
        {"leisure", [&] { actions->skipLeisureReviewGroup(leisure.entries); }, "误记删除失败："},
    };
    failOn("DELETE", 7);
    for (const Case& c : cases) {
        server.clearRequests();
        setEntries({run3[0], run3[1], run3[2], bystander()});
        run(c.deleteTwice);
        EXPECT_EQ(sent(31, "DELETE").size(), 1u) << c.name;
        EXPECT_EQ(sent(7, "DELETE").size(), 1u) << c.name;
        EXPECT_TRUE(sent(12, "DELETE").empty()) << c.name;
        EXPECT_EQ(listedIDs(), (std::vector<std::int64_t>{7, 12, 50})) << c.name;
        // Left are 7 and 12 at 15 minutes each and the bystander's 30, which the notice writes as
        // 1h.
        EXPECT_EQ(host->batchNotice(), QStringLiteral("已删除 1 段；还剩 3 段待判断 · 1h"))
            << c.name;
        EXPECT_EQ(host->actionError(), QString::fromUtf8(c.prefix) + QStringLiteral("bad 7")) << c.name;
    }
}

// Every confirmation names its own group in the error line; the ids that went through still leave.
TEST_P(TimeReviewGroupActionsTest, EachConfirmationFailsUnderItsOwnPrefix)
{
    // Both entries fit in one wave, so id 1 is still confirmed although id 2 fails. The remaining
    // time is then 19 + 30 = 49m in each case, and the error line is what differs.
    const std::vector<TimeEntry> pair{todaySeg(1, "09:00", "09:20", "Safari", 20), todaySeg(2, "09:21", "09:40", "Safari", 19)};
    const TimeActivityReviewGroup safari{QStringLiteral("a"), QStringLiteral("Safari"), cat(3, "阅读", "推进"), pair};
    const TimeLeisureReviewGroup leisure{QStringLiteral("l"), QStringLiteral("Safari"), cat(7, "娱乐", "消遣"), pair};
    const TimeShortReviewGroup bits{QStringLiteral("s"), QStringLiteral("Safari"), cat(2, "学习", "推进"), pair};
    struct Case {
        const char* name;
        std::function<void()> click;
        const char* error;
    } cases[] = {
        {"messaging", [&] { actions->chooseMessaging(wechat(pair), TimeReviewGroupChoice::messaging().front()); },
         "批量标注通讯失败：bad 2"},
        {"activity suggestion", [&] { actions->chooseActivitySuggestion(safari); }, "批量确认连续活动失败：bad 2"},
        {"activity 只确认", [&] { actions->chooseActivityConfirmOnly(safari); }, "批量确认连续活动失败：bad 2"},
        {"leisure", [&] { actions->confirmLeisureReviewGroup(leisure, QStringLiteral("没忍住"), QStringLiteral("lost")); },
         "批量标注消遣失败：bad 2"},
        {"short fragments", [&] { actions->confirmShortReviewGroup(bits, true); }, "批量确认零碎记录失败：bad 2"},
        {"offscreen label", [&] { actions->chooseOffscreenLabel(pair, TimeOffscreenQuickLabel::sleep); },
         "批量标注离屏失败：bad 2"},
        {"offscreen typed label", [&] { actions->chooseOffscreenCustom(pair, QStringLiteral("运动")); },
         "批量标注离屏失败：bad 2"},
    };
    failOn("PATCH", 2);
    for (const Case& c : cases) {
        server.clearRequests();
        setEntries({pair[0], pair[1], bystander()});
        run(c.click);
        EXPECT_EQ(sent(1).size(), 1u) << c.name;
        EXPECT_EQ(listedIDs(), (std::vector<std::int64_t>{2, 50})) << c.name;
        EXPECT_EQ(host->batchNotice(), QStringLiteral("已确认 1 段；还剩 2 段待判断 · 49m")) << c.name;
        EXPECT_EQ(host->actionError(), QString::fromUtf8(c.error)) << c.name;
    }
}

// Note and label settle different fields. With the note " 散步 " and the button 做饭, the activity is
// the trimmed 散步 while the category stays that of cooking. A typed label brings a category when it
// matches a preset, as 运动 does with 8; 看展 matches none, so category_id is left out instead of
// being sent empty.
TEST_P(TimeReviewGroupActionsTest, OffscreenNoteWinsOverTheLabelButNotItsCategory)
{
    const std::vector<TimeEntry> run3{todaySeg(31, "12:05", "12:20", "离屏", 15), todaySeg(7, "12:20", "12:35", "离屏", 15),
                                      todaySeg(12, "12:35", "12:50", "离屏", 15)};
    struct Case {
        const char* name;
        std::optional<const char*> note;
        std::function<void()> click;
        Json body;
    } cases[] = {
        {"note then 做饭", " 散步 ",
         [&] { actions->chooseOffscreenLabel(run3, TimeOffscreenQuickLabel::cooking); },
         {{"activity", "散步"}, {"category_id", TimeOffscreenQuickLabel::cooking.categoryId}, {"confirmed", 1}}},
        {"睡觉 without a note", std::nullopt, [&] { actions->chooseOffscreenLabel(run3, TimeOffscreenQuickLabel::sleep); },
         {{"activity", "睡觉"}, {"category_id", TimeOffscreenQuickLabel::sleep.categoryId}, {"confirmed", 1}}},
        {"其他… 运动", std::nullopt, [&] { actions->chooseOffscreenCustom(run3, QStringLiteral("运动")); },
         {{"activity", "运动"}, {"category_id", 8}, {"confirmed", 1}}},
        {"其他… with no preset sends no category", std::nullopt,
         [&] { actions->chooseOffscreenCustom(run3, QStringLiteral("看展")); }, {{"activity", "看展"}, {"confirmed", 1}}},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        setEntries({run3[0], run3[1], run3[2], bystander()});
        host->setNote(offscreenNoteKey(run3), QString::fromUtf8(c.note.value_or("")));
        run(c.click);
        for (std::int64_t id : {31, 7, 12})
            EXPECT_EQ(sent(id), std::vector<Json>{c.body}) << c.name << " id " << id;
        // The note stays for a run that forms again.
        EXPECT_EQ(host->note(offscreenNoteKey(run3)), QString::fromUtf8(c.note.value_or(""))) << c.name;
    }
}

// Whether the category is sent depends on two things: the flag and the group having a suggestion.
// The mixed group is confirmed with the flag set but has no suggestion, so its body is just the
// confirmation. A note is added on its own terms, trimmed, and one made of blanks adds no
// activity.
TEST_P(TimeReviewGroupActionsTest, ShortFragmentsSendTheSuggestionOnlyWhenAsked)
{
    const std::vector<TimeEntry> bits{todaySeg(1, "09:00", "09:03", "Finder", 3), todaySeg(2, "09:05", "09:08", "Preview", 3)};
    const TimeShortReviewGroup study{QStringLiteral("s"), QStringLiteral("Finder"), cat(2, "学习", "推进"), bits};
    const TimeShortReviewGroup mixed{QStringLiteral("m"), QStringLiteral("混合"), std::nullopt, bits};
    struct Case {
        const char* name;
        const TimeShortReviewGroup* group;
        bool apply;
        std::optional<const char*> note;
        Json body;
    } cases[] = {
        {"确认建议", &study, true, std::nullopt, {{"category_id", 2}, {"confirmed", 1}}},
        {"确认建议 with a note", &study, true, " 整理文件 ", {{"category_id", 2}, {"activity", "整理文件"}, {"confirmed", 1}}},
        {"只确认 with a blank note", &study, false, "   ", {{"confirmed", 1}}},
        {"确认合并", &mixed, true, std::nullopt, {{"confirmed", 1}}},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        setEntries({bits[0], bits[1], bystander()});
        host->setNote(shortNoteKey(*c.group), QString::fromUtf8(c.note.value_or("")));
        run([&] { actions->confirmShortReviewGroup(*c.group, c.apply); });
        for (std::int64_t id : {1, 2})
            EXPECT_EQ(sent(id), std::vector<Json>{c.body}) << c.name << " id " << id;
    }
}

TEST_P(TimeReviewGroupActionsTest, LeisureCandidatesWhileAway)
{
    // 12:00 after 45 minutes away: the away period began at 11:15.
    const TimeLeisureReviewGroup youtube{QStringLiteral("y"), QStringLiteral("YouTube"), cat(7, "娱乐", "消遣"),
                                         {todaySeg(1, "10:00", "10:10", "YouTube", 10),
                                          todaySeg(2, "11:20", "11:30", "YouTube", 10),
                                          todaySeg(3, "11:40", "11:50", "YouTube", 10)}};
    setEntries({youtube.entries[0], youtube.entries[1], youtube.entries[2], bystander()});
    // One of these two pointers is null, depending on the parameter; the reading is then given to
    // the model that is there.
    auto* queue = qobject_cast<TimeConfirmQueueModel*>(host.get());
    auto* sheet = qobject_cast<TimePendingPromptSheetModel*>(host.get());
    // 2700 seconds are the 45 minutes away. Entries 2 and 3 start at 11:20 and 11:40, after 11:15,
    // and are the candidates; entry 1 ended at 10:10 and is not.
    const TimeCaptureHealth away = agentReading(clock.now(), 0, true, 2700, "YouTube");
    queue ? queue->setAgentHealth(away) : sheet->setAgentHealth(away);

    EXPECT_EQ(leisureMistakeHint(*host, youtube), QStringLiteral("当前已离屏 45m；2 段是同一短视频/消遣 app 的误采候选。"));
    const auto button = leisureDeleteButton(youtube, leisureMistakeEntries(*host, youtube));
    ASSERT_TRUE(button.has_value());
    EXPECT_EQ(button->idleText, QStringLiteral("删误采 2"));
    // The button carries the candidates and not the whole group, so the press can reach just ids 2
    // and 3. Until the second press nothing has gone to the server, not even from setting the
    // entries or the reading.
    actions->pressDelete(button->key, button->entries, &TimeReviewGroupActions::skipLeisureReviewGroup);
    EXPECT_TRUE(host->isArmed(button->key));
    EXPECT_EQ(server.requestCount(), 0u);
    run([&] { actions->pressDelete(button->key, button->entries, &TimeReviewGroupActions::skipLeisureReviewGroup); });
    EXPECT_TRUE(sent(1, "DELETE").empty());
    EXPECT_EQ(sent(2, "DELETE").size(), 1u);
    EXPECT_EQ(sent(3, "DELETE").size(), 1u);
    EXPECT_EQ(listedIDs(), (std::vector<std::int64_t>{1, 50}));

    // The label 只确认 does not end up in the activity, which reads YouTube（消遣）, and a missing rest
    // quality leaves rest_quality out of the body.
    run([&] { actions->confirmLeisureReviewGroup(youtube, QStringLiteral("只确认"), std::nullopt); });
    EXPECT_EQ(sent(1), (std::vector<Json>{{{"activity", "YouTube（消遣）"}, {"category_id", 7}, {"confirmed", 1}}}));
}

// The busy flag is the one guard: a click that lands while an action runs sends nothing.
TEST_P(TimeReviewGroupActionsTest, ASecondActionWhileOneRunsSendsNothing)
{
    // Holding back the reply for id 1 keeps the first action running for as long as the test
    // needs. Without it the replies could arrive before the other clicks, and those would be valid
    // new actions.
    Gate gate;
    server.on("PATCH", "/time/1", gate.hold(FakeReply::json(R"({"ok":true})")));
    const std::vector<TimeEntry> chats = threeChats();
    setEntries({chats[0], chats[1], chats[2], bystander()});
    const TimeAmbiguousMessagingGroup group = wechat(chats);
    actions->chooseMessaging(group, TimeReviewGroupChoice::messaging().front());
    ASSERT_TRUE(host->isBatchConfirming());
    actions->chooseMessaging(group, TimeReviewGroupChoice::messaging().back());
    actions->skipAmbiguousMessagingGroup(chats);
    // While the host is busy a delete press does not even arm. Otherwise a single press after the
    // action ended would already delete.
    actions->pressDelete(messagingDeleteKey(group), chats, &TimeReviewGroupActions::skipAmbiguousMessagingGroup);
    EXPECT_FALSE(host->armedBatchSkipKey().has_value());
    gate.open();
    WAIT_TRUE(!host->isBatchConfirming(), 5000);
    // One PATCH per id is the first choice's; a second one or a DELETE would come from a click
    // that should have been ignored.
    for (std::int64_t id : {1, 2, 3}) {
        EXPECT_EQ(sent(id).size(), 1u) << id;
        EXPECT_TRUE(sent(id, "DELETE").empty()) << id;
    }
}

// When no entry went through there is no notice, just the error, and the list stays as it was. The
// hosts differ in `handled`: the queue is silent and the sheet emits it once.
TEST_P(TimeReviewGroupActionsTest, WhatEachHostDoesWhenNothingSucceeded)
{
    setEntries({threeChats()[0], bystander()});
    failOn("PATCH", 1, 500);
    QSignalSpy handled(host.get(), &TimeReviewHost::handled);
    const std::int64_t before = version();
    run([&] { actions->confirmAmbiguousMessagingGroup({threeChats()[0]}, 2, QStringLiteral("x")); });
    EXPECT_FALSE(host->batchNotice().has_value());
    EXPECT_EQ(listedIDs(), (std::vector<std::int64_t>{1, 50}));
    ASSERT_TRUE(host->actionError().has_value());
    // Nothing changed on the server, so the store's version stays; the sheet tells its presenter
    // either way.
    EXPECT_EQ(version(), before);
    EXPECT_EQ(handled.count(), isQueue() ? 0 : 1);

    // An empty group sends nothing and leaves the counter alone, but it still clears the error of
    // the action before it.
    run([&] { actions->confirmAmbiguousMessagingGroup({}, 2, QStringLiteral("x")); });
    EXPECT_EQ(version(), before);
    EXPECT_FALSE(host->actionError().has_value());
}

// A 401 reaches the store's sign-out hook from the queue and not from the sheet. Both still show
// the failure in their error line, so the user sees why the entry is still there.
TEST_P(TimeReviewGroupActionsTest, OnlyTheQueueSignsOutOnARejectedToken)
{
    setEntries({threeChats()[0], bystander()});
    failOn("DELETE", 1, 401);
    int signOuts = 0;
    app->time().setOnAuthFailure([&](const AuthFailure&) { ++signOuts; });
    run([&] { actions->skipAmbiguousMessagingGroup({threeChats()[0]}); });
    EXPECT_EQ(signOuts, isQueue() ? 1 : 0);
    ASSERT_TRUE(host->actionError().has_value());
    EXPECT_TRUE(host->actionError()->startsWith(QStringLiteral("删除通讯误记失败：")));
}

// With no bystander the batch empties the host. The queue stays and says in its notice that the
// range is cleared, where it would otherwise give the number and time left. The sheet emits
// `emptied` instead and has no notice.
TEST_P(TimeReviewGroupActionsTest, HandlingTheLastEntries)
{
    setEntries(threeChats());
    QSignalSpy handled(host.get(), &TimeReviewHost::handled);
    const std::int64_t before = version();
    if (isQueue()) {
        run([&] { actions->chooseMessaging(wechat(threeChats()), TimeReviewGroupChoice::messaging().front()); });
        EXPECT_EQ(host->batchNotice(), QStringLiteral("已确认 3 段；当前范围已清空"));
    } else {
        auto* sheet = static_cast<TimePendingPromptSheetModel*>(host.get());
        QSignalSpy emptied(sheet, &TimePendingPromptSheetModel::emptied);
        run([&] { actions->chooseMessaging(wechat(threeChats()), TimeReviewGroupChoice::messaging().front()); });
        // The sheet closes without a notice and its presenter still hears of it.
        EXPECT_EQ(emptied.count(), 1);
        EXPECT_EQ(handled.count(), 1);
        EXPECT_FALSE(host->batchNotice().has_value());
    }
    EXPECT_TRUE(listedIDs().empty());
    EXPECT_EQ(version(), before + 1);
}

// The recommended batch runs through the actions for both hosts: the first press arms, the second
// deletes the replays, and each host keeps its own answer to a rejected token.
TEST_P(TimeReviewGroupActionsTest, TheRecommendedBatchArmsThenRunsWithTheHostsAnswerToARejectedToken)
{
    // Three copies of one 65-minute stretch: the recommended batch keeps id 5 and deletes 12 and
    // 15. The bystander is no copy and must stay whatever happens.
    const auto replays = [] {
        return std::vector<TimeEntry>{todaySeg(5, "10:00", "11:05", "Xcode", 65), todaySeg(12, "10:00", "11:05", "Xcode", 65),
                                      todaySeg(15, "10:00", "11:05", "Xcode", 65), bystander()};
    };
    struct Case {
        const char* name;
        int failingStatus; //!< of DELETE /time/12; 0 for none
        // Id 15 is deleted even when id 12 fails. That leaves 5, 12 and the bystander, 65 + 65 +
        // 30 = 160 minutes or 2h40m; with both deleted it is 65 + 30, or 1h35m.
        std::vector<std::int64_t> listed;
        const char* notice;
        const char* error;
        // Holds for the queue alone; the sheet is expected to make no sign-out in any case. A 422
        // makes none for the queue either, so it is the rejected token that matters and not
        // failure as such.
        int queueSignOuts;
    };
    const Case cases[] = {
        {"all deleted", 0, {5, 50}, "已处理推荐 2 段；还剩 2 段人工判断 · 1h35m", nullptr, 0},
        {"a rejected token", 401, {5, 12, 50}, "已处理 1 段；还剩 3 段待判断 · 2h40m", "处理推荐失败：", 1},
        {"a refusal", 422, {5, 12, 50}, "已处理 1 段；还剩 3 段待判断 · 2h40m", "处理推荐失败：", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Scripts stay from case to case, so each one sets the answer for id 12 itself and does
        // not depend on the order of the table.
        if (c.failingStatus)
            failOn("DELETE", 12, c.failingStatus);
        else
            server.on("DELETE", "/time/12", FakeReply::json(R"({"ok":true})"));
        int signOuts = 0;
        // The hook refers to the counter of this pass, which is gone at the end of it, so it is
        // replaced each time before an action can run.
        app->time().setOnAuthFailure([&](const AuthFailure&) { ++signOuts; });
        setEntries(replays());
        ASSERT_TRUE(host->recommended().exists());
        QSignalSpy handled(host.get(), &TimeReviewHost::handled);

        // Each press gets a context built afresh from the same entries. The armed state therefore
        // has to live outside the context, or the second press would only arm again.
        actions->pressRecommended(TimePendingConfirmationRules::ReviewContext(replays(), {}));
        EXPECT_TRUE(actions->isRecommendedArmed());
        EXPECT_TRUE(server.requests().empty()) << "the first press only arms";
        run([&] { actions->pressRecommended(TimePendingConfirmationRules::ReviewContext(replays(), {})); });

        EXPECT_FALSE(actions->isRecommendedArmed());
        EXPECT_EQ(listedIDs(), c.listed);
        EXPECT_EQ(host->batchNotice(), u8(c.notice));
        EXPECT_EQ(host->actionError().has_value(), c.error != nullptr);
        if (c.error && host->actionError()) {
            EXPECT_TRUE(host->actionError()->startsWith(u8(c.error))) << host->actionError()->toStdString();
        }
        EXPECT_EQ(signOuts, isQueue() ? c.queueSignOuts : 0);
        EXPECT_EQ(handled.count(), isQueue() ? 0 : 1);
    }
}

// A host that goes while its action runs (the sheet closed) is left alone; the counter still rises.
TEST_P(TimeReviewGroupActionsTest, AHostThatWentIsLeftAlone)
{
    Gate gate;
    server.on("PATCH", "/time/1", gate.hold(FakeReply::json(R"({"ok":true})")));
    setEntries({threeChats()[0], bystander()});
    actions->confirmAmbiguousMessagingGroup({threeChats()[0]}, 2, QStringLiteral("x"));
    // Read while the reply is still held back, so the batch cannot have been counted yet.
    const std::int64_t before = version();
    // The action is now waiting for a reply with no host to report to. run() cannot be used here
    // because it asks the host for its busy flag; the store's counter is what remains to show that
    // the action got to its end.
    host.reset();
    gate.open();
    WAIT_EQ(version(), before + 1, 5000);
}

// The last argument names the runs, so a failure reads as HandlingTheLastEntries/Queue or /Sheet
// and not as an index. GoogleTest requires these names to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(BothHosts, TimeReviewGroupActionsTest, ::testing::Values(Kind::Queue, Kind::Sheet),
                         [](const auto& info) { return info.param == Kind::Queue ? "Queue" : "Sheet"; });

} // namespace
} // namespace kovalt::test
