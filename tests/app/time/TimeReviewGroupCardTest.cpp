// SPDX-License-Identifier: MIT
// The five review group cards as the user meets them: typing a note and clicking through real
// widgets against a scripted server and over the stand-in's demo groups, the one armed delete of a
// host, every card disabled while an action runs, and light and dark grabs of each card.
#include "app/time/review/cards/OffscreenLabelSheet.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "app/time/review/cards/TimeReviewGroupCard.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <nlohmann/json.hpp>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace kovalt::test {
namespace {

using Kind = TimeReviewHost::Kind;

constexpr const char* kCardDay = "2025-03-12";

// Puts each segment on the one card day, so that a group never spans two dates and the history
// line has a single date to show.
TimeEntry cardSeg(std::int64_t id, const char* start, const char* end, const char* activity, double minutes)
{
    return seg(id, kCardDay, start, end, activity, minutes);
}

// The ids are out of order on purpose of the run: times rise while the ids go 31, 7, 12. The three
// last 95 minutes together.
std::vector<TimeEntry> awayRun()
{
    return {cardSeg(31, "09:05", "09:40", "离屏", 35), cardSeg(7, "09:40", "10:10", "离屏", 30),
            cardSeg(12, "10:10", "10:40", "离屏", 30)};
}

std::vector<TimeEntry> cardChatRun()
{
    return {cardSeg(1, "09:00", "09:10", "微信", 10), cardSeg(2, "09:14", "09:26", "微信", 12),
            cardSeg(3, "09:32", "09:40", "微信", 8)};
}

//! One card of each kind, in card order.
std::vector<TimePendingReviewGroupItem> everyKind()
{
    // The tests pick cards by position and name their grabs from arrays in this same order, so a
    // new kind belongs at the end or those have to change too. The ids are distinct across the
    // groups, 13 entries in all, which the counts in the notices depend on.
    return {
        {awayRun()},
        {TimeAmbiguousMessagingGroup{QStringLiteral("chat"), QStringLiteral("微信"), cardChatRun()}},
        {TimeActivityReviewGroup{QStringLiteral("run"), QStringLiteral("Safari"), cat(3, "阅读", "推进"),
                                 {cardSeg(21, "10:00", "10:20", "Safari", 20), cardSeg(22, "10:21", "10:50", "Safari", 29)}}},
        {TimeLeisureReviewGroup{QStringLiteral("yt"), QStringLiteral("YouTube"), cat(7, "娱乐", "消遣"),
                                {cardSeg(41, "10:00", "10:10", "YouTube", 10), cardSeg(42, "11:20", "11:30", "YouTube", 10),
                                 cardSeg(43, "11:40", "11:50", "YouTube", 10)}}},
        {TimeShortReviewGroup{QStringLiteral("mixed"), QStringLiteral("混合"), std::nullopt,
                              {cardSeg(51, "11:00", "11:03", "Finder", 3), cardSeg(52, "11:05", "11:08", "Preview", 3)}}},
    };
}

// The host is loaded with the entries of all groups, not just the card under test, so that a
// notice has something left to count after one group is settled.
std::vector<TimeEntry> allEntries(const std::vector<TimePendingReviewGroupItem>& items)
{
    std::vector<TimeEntry> all;
    for (const auto& item : items)
        all.insert(all.end(), item.entries().begin(), item.entries().end());
    return all;
}

// Runs each test once per host. The cards talk to the host through one TimeReviewGroupActions, so
// they share its notes, its armed key and its busy flag, and a click on one card can be observed
// on the others.
class TimeReviewGroupCardTest : public TimeShellFakeTest, public ::testing::WithParamInterface<Kind> {
protected:
    TimeReviewGroupCardTest()
    {
        // Answers each request that has no reply of its own with success, so a confirmation goes
        // through unless a test sets up something else for its path.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
        if (GetParam() == Kind::Queue) {
            // The entries are loaded through the concrete model before it moves into the base
            // pointer, because the queue and the sheet name this call differently.
            auto queue = std::make_unique<TimeConfirmQueueModel>(&clock);
            queue->setPending(allEntries(everyKind()));
            host = std::move(queue);
        } else {
            auto sheet = std::make_unique<TimePendingPromptSheetModel>(&clock);
            sheet->setEntries(allEntries(everyKind()));
            host = std::move(sheet);
        }
        // Comes after the host is filled in, since it is built on a reference to it.
        actions = std::make_unique<TimeReviewGroupActions>(*host, app->time());
    }
    ~TimeReviewGroupCardTest() override
    {
        // Cards were built on the actions, and the actions on the host, so they go in that order.
        // Doing it here also ends them before the base fixture takes down the app and clock they
        // use.
        cards.clear();
        actions.reset();
        host.reset();
    }

    QString hostName() const { return GetParam() == Kind::Queue ? QStringLiteral("queue") : QStringLiteral("sheet"); }
    // Builds the card of that position and keeps it until the test ends. Asking for the same
    // position again destroys the earlier card, so a reference to that one must not be used
    // afterwards. Other references stay valid when the vector grows, because it holds pointers and
    // not the widgets.
    QWidget& card(std::size_t index, bool showsDate = false)
    {
        // Fills skipped positions with null pointers, so a test may ask for card 3 without
        // building 0 to 2.
        while (cards.size() <= index)
            cards.emplace_back();
        cards[index].reset(reviewGroupCard(*actions, everyKind()[index], showsDate));
        cards[index]->resize(700, 300);
        cards[index]->show();
        return *cards[index];
    }
    // Gives the body of the first PATCH for that entry. If none was sent the result is a JSON
    // null, which differs from any expected object, so the comparison fails instead of throwing.
    nlohmann::json sentBody(std::int64_t id) const
    {
        for (const ReceivedRequest& r : server.requests())
            if (r.method == "PATCH" && r.path == "/time/" + QByteArray::number(id))
                return nlohmann::json::parse(r.body.toStdString());
        return nullptr;
    }
    QString textOf(QWidget& w, const QString& name) { return cardChild<QLabel>(w, name)->text(); }
    void setAgentHealth(std::optional<TimeCaptureHealth> health)
    {
        // The reading is set on the concrete model. The unchecked cast in the other branch holds
        // because the constructor creates only these two kinds of host.
        if (auto* queue = qobject_cast<TimeConfirmQueueModel*>(host.get()))
            queue->setAgentHealth(std::move(health));
        else
            static_cast<TimePendingPromptSheetModel*>(host.get())->setAgentHealth(std::move(health));
    }

    // The declaration order matters as well: members are destroyed from last to first, which again
    // means cards, actions, host.
    std::unique_ptr<TimeReviewHost> host;
    std::unique_ptr<TimeReviewGroupActions> actions;
    std::vector<std::unique_ptr<QWidget>> cards;
};

TEST_P(TimeReviewGroupCardTest, MessagingCardSendsTheTypedNote)
{
    QWidget& chat = card(1);
    EXPECT_EQ(textOf(chat, QStringLiteral("reviewGroupTitleLabel")), QStringLiteral("微信 待判断 3 段"));
    EXPECT_EQ(textOf(chat, QStringLiteral("reviewGroupTimeLabel")), QStringLiteral("09:00 – 09:40 · 30m"));
    // The spaces around the text test both sides: the host keeps them as typed, and the requests
    // below carry the trimmed text as the activity.
    typeText(cardChild<QPlainTextEdit>(chat, QStringLiteral("timeConfirmNotePlainTextEdit")), QStringLiteral(" 改方案 "));
    EXPECT_EQ(host->note(QStringLiteral("messaging-chat")), QStringLiteral(" 改方案 "));
    press(chat, QStringLiteral("reviewGroupChoice_学习"));
    // The confirmation finishes asynchronously, so the requests and the notice are read only once
    // the busy flag has dropped.
    WAIT_TRUE(!host->isBatchConfirming(), 5000);
    for (std::int64_t id : {1, 2, 3})
        EXPECT_EQ(sentBody(id), (nlohmann::json{{"confirmed", 1}, {"category_id", 2}, {"activity", "改方案"}})) << id;
    EXPECT_TRUE(host->batchNotice().value_or(QString()).startsWith(QStringLiteral("已确认 3 段；还剩 ")));
}

TEST_P(TimeReviewGroupCardTest, OneArmedDeleteForAllCards)
{
    QWidget& away = card(0);
    // Built with the date shown, which the time line below checks. Both cards stay open together,
    // as the armed state has to move between them.
    QWidget& chat = card(1, true);
    EXPECT_EQ(textOf(chat, QStringLiteral("reviewGroupTimeLabel")), QStringLiteral("2025-03-12 · 09:00 – 09:40 · 30m"));
    auto* awayDelete = cardChild(away, QStringLiteral("reviewGroupDeleteButton"));
    auto* chatDelete = cardChild(chat, QStringLiteral("reviewGroupDeleteButton"));
    EXPECT_EQ(awayDelete->text(), QStringLiteral("删除离屏"));
    EXPECT_EQ(chatDelete->text(), QStringLiteral("删除误记"));

    press(chat, QStringLiteral("reviewGroupDeleteButton"));
    EXPECT_EQ(chatDelete->text(), QStringLiteral("确认删除"));
    EXPECT_TRUE(chatDelete->toolTip().contains(QStringLiteral("再次点击会删除这些通讯记录")));
    cardShots(chat, QStringLiteral("group-messaging-armed-") + hostName());
    press(away, QStringLiteral("reviewGroupDeleteButton"));
    EXPECT_EQ(chatDelete->text(), QStringLiteral("删除误记")) << "arming moves to the other card";
    EXPECT_EQ(awayDelete->text(), QStringLiteral("确认删除"));
    EXPECT_TRUE(awayDelete->toolTip().contains(QStringLiteral("再次点击会删除这一组相邻离屏记录")));
    cardShots(away, QStringLiteral("group-offscreen-armed-") + hostName());
    // A third card is added while another is armed. Its first click takes the armed state from the
    // offscreen card, whose button returns to its resting text.
    QWidget& run = card(2);
    auto* runDelete = cardChild(run, QStringLiteral("reviewGroupDeleteButton"));
    EXPECT_EQ(runDelete->text(), QStringLiteral("删除误记"));
    press(run, QStringLiteral("reviewGroupDeleteButton"));
    EXPECT_EQ(runDelete->text(), QStringLiteral("确认删除"));
    EXPECT_TRUE(runDelete->toolTip().isEmpty()) << "the activity run's delete has no tooltip";
    EXPECT_EQ(awayDelete->text(), QStringLiteral("删除离屏"));
    cardShots(run, QStringLiteral("group-activity-armed-") + hostName());
    press(away, QStringLiteral("reviewGroupDeleteButton"));
    // Four clicks so far, on chat, away, run and away again, and each met a button that was not
    // armed. Arming alone must not reach the server.
    EXPECT_EQ(server.requestCount(), 0u);

    // A confirmation in between disarms: the next click arms again.
    press(away, QStringLiteral("reviewGroupChoice_吃饭"));
    // The offscreen delete was armed when the choice was clicked. Once the confirmation is done no
    // key is left, so an old first click cannot count towards a later delete.
    WAIT_TRUE(!host->isBatchConfirming(), 5000);
    EXPECT_FALSE(host->armedBatchSkipKey().has_value());
}

TEST_P(TimeReviewGroupCardTest, ARunningActionDisablesEveryCard)
{
    Gate gate;
    // Holds back the answer for entry 51, the first of the short group, so the action stays
    // unfinished while the cards are inspected. It has to be in place before the click that sends
    // the request.
    server.on("PATCH", "/time/51", gate.hold(FakeReply::json(R"({"ok":true})")));
    std::vector<QWidget*> shown;
    for (std::size_t i = 0; i < everyKind().size(); ++i)
        shown.push_back(&card(i));
    QWidget& fragments = *shown.back();
    EXPECT_EQ(cardChild(fragments, QStringLiteral("reviewGroupMainButton"))->text(), QStringLiteral("确认合并"));
    // This group has no suggested category, so the main button only merges and there is no
    // separate button for confirming without the suggestion.
    EXPECT_EQ(fragments.findChild<QAbstractButton*>(QStringLiteral("reviewGroupConfirmOnlyButton")), nullptr);
    press(fragments, QStringLiteral("reviewGroupMainButton"));
    ASSERT_TRUE(host->isBatchConfirming());
    const char* names[] = {"offscreen", "messaging", "activity", "leisure", "short"};
    // Only the last card was clicked, but the busy flag belongs to the host, so the spinner and
    // the disabled buttons must appear on all five.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shows(*shown[i], QStringLiteral("reviewGroupSpinner"))) << names[i];
        for (QAbstractButton* button : shown[i]->findChildren<QAbstractButton*>())
            EXPECT_FALSE(button->isEnabled()) << names[i] << " " << button->objectName().toStdString();
        cardShots(*shown[i], QStringLiteral("group-") + QString::fromLatin1(names[i]) + QStringLiteral("-busy-") + hostName());
    }
    // Nothing could finish before this. The spinners are checked again afterwards to see that the
    // cards return by themselves, without being rebuilt.
    gate.open();
    WAIT_TRUE(!host->isBatchConfirming(), 5000);
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_FALSE(shows(*shown[i], QStringLiteral("reviewGroupSpinner"))) << names[i];
}

TEST_P(TimeReviewGroupCardTest, LeisureCardFollowsTheAgentReading)
{
    QWidget& leisure = card(3);
    EXPECT_FALSE(shows(leisure, QStringLiteral("reviewGroupHintLabel")));
    EXPECT_FALSE(shows(leisure, QStringLiteral("reviewGroupDeleteButton"))) << "three entries, none a candidate";

    // The card was built without a reading and is not rebuilt here, so the hint and button have to
    // appear on the existing widget. Two of its three entries count, since 41 ended at 10:10,
    // before the away start.
    setAgentHealth(agentReading(clock.now(), 0, true, 2700, "YouTube"));
    EXPECT_EQ(textOf(leisure, QStringLiteral("reviewGroupHintLabel")),
              QStringLiteral("当前已离屏 45m；2 段是同一短视频/消遣 app 的误采候选。"));
    auto* remove = cardChild(leisure, QStringLiteral("reviewGroupDeleteButton"));
    ASSERT_TRUE(shows(leisure, QStringLiteral("reviewGroupDeleteButton")));
    EXPECT_EQ(remove->text(), QStringLiteral("删误采 2"));
    cardShots(leisure, QStringLiteral("group-leisure-away-") + hostName());
    press(leisure, QStringLiteral("reviewGroupDeleteButton"));
    EXPECT_EQ(remove->text(), QStringLiteral("确认删除"));
    cardShots(leisure, QStringLiteral("group-leisure-armed-") + hostName());

    // The user came back: the candidates, the hint and the armed delete are gone.
    setAgentHealth(agentReading(clock.now(), 0, true, 10, "YouTube"));
    // Ten seconds away is too short for a candidate. The button that was armed a moment ago
    // disappears with them, so there is nothing left to click a second time.
    EXPECT_FALSE(shows(leisure, QStringLiteral("reviewGroupHintLabel")));
    EXPECT_FALSE(shows(leisure, QStringLiteral("reviewGroupDeleteButton")));
}

TEST_P(TimeReviewGroupCardTest, ActivityColumnsAreNarrowerInTheSheet)
{
    QWidget& run = card(2);
    auto* grid = qobject_cast<TimeActionGrid*>(cardChild<QWidget>(run, QStringLiteral("reviewGroupActions"))->layout());
    ASSERT_NE(grid, nullptr);
    // Asks the grid for a given width, so the result does not depend on the size of the card. At
    // 500 the queue fits three columns and the sheet, with its narrower columns, four.
    EXPECT_EQ(grid->columnsAt(500), GetParam() == Kind::Queue ? 3 : 4);
}

// The grid opens with the suggestion only when there is one that is not leisure.
TEST_P(TimeReviewGroupCardTest, ActivityGridOpensWithTheSuggestionUnlessItIsLeisure)
{
    struct Case {
        const char* name;
        std::optional<TimeCategory> category;
        const char* first;
    } cases[] = {
        {"reading", cat(3, "阅读", "推进"), "按建议：阅读"},
        {"no dimension", cat(2, "学习", std::nullopt), "按建议：学习"},
        {"leisure", cat(7, "娱乐", "消遣"), "工作"},
        {"no suggestion", std::nullopt, "工作"},
    };
    for (const Case& c : cases) {
        const TimeActivityReviewGroup group{QStringLiteral("run"), QStringLiteral("Safari"), c.category,
                                            {cardSeg(21, "10:00", "10:20", "Safari", 20)}};
        // This card is owned by the loop and not by the fixture, so each one is gone before the
        // next row, and before the actions it was built on.
        std::unique_ptr<QWidget> run(reviewGroupCard(*actions, {group}, false));
        auto* grid = qobject_cast<TimeActionGrid*>(cardChild<QWidget>(*run, QStringLiteral("reviewGroupActions"))->layout());
        ASSERT_NE(grid, nullptr) << c.name;
        auto* first = qobject_cast<QAbstractButton*>(grid->itemAt(0)->widget());
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(first->text(), QString::fromUtf8(c.first)) << c.name;
        // A category without a dimension counts as not leisure here, because an empty optional
        // compares unequal to any value. That matches the second row, which expects the button.
        EXPECT_EQ(run->findChild<QAbstractButton*>(QStringLiteral("reviewGroupSuggestedButton")) != nullptr,
                  c.category && c.category->value_dim != QStringLiteral("消遣"))
            << c.name;
    }
}

// "其他…" asks the label sheet; the typed label confirms the run with the category of the preset of
// that text, and the host forgets the run when the sheet closes.
TEST_P(TimeReviewGroupCardTest, OtherAsksTheLabelSheetAndSendsThePresetsCategory)
{
    QWidget& away = card(0);
    press(away, QStringLiteral("reviewGroupOtherButton"));
    ASSERT_TRUE(host->customOffscreenGroup().has_value());
    // The host keeps the entries in run order, 31, 7, 12, unlike the keys, which sort the ids.
    EXPECT_EQ(idsOf(host->customOffscreenGroup()->entries), (std::vector<std::int64_t>{31, 7, 12}));
    // The sheet is deleted once it has closed. The guarded pointer turns null then, which the wait
    // below relies on; a plain pointer would dangle.
    QPointer<OffscreenLabelSheet> sheet = away.findChild<OffscreenLabelSheet*>();
    ASSERT_TRUE(sheet);
    typeText(sheet->field(), QStringLiteral(" 运动 "));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!host->isBatchConfirming() && sheet.isNull(), 5000);
    // The typed spaces are gone, and the trimmed label matches a preset, which supplies category
    // 8.
    for (std::int64_t id : {31, 7, 12})
        EXPECT_EQ(sentBody(id), (nlohmann::json{{"activity", "运动"}, {"category_id", 8}, {"confirmed", 1}})) << id;
    EXPECT_FALSE(host->customOffscreenGroup().has_value());
    // 13 entries less the 3 confirmed leave 10. Their minutes are 30 for the chat, 49 for the run,
    // 30 for leisure and 6 for the fragments, 115 in all or 1h55m.
    EXPECT_EQ(host->batchNotice(), QStringLiteral("已确认 3 段；还剩 10 段待判断 · 1h55m"));
}

TEST_P(TimeReviewGroupCardTest, EachCardTodayAndHistory)
{
    const char* names[] = {"offscreen", "messaging", "activity", "leisure", "short"};
    for (std::size_t i = 0; i < everyKind().size(); ++i) {
        // The note is set before the messaging card is built, so its grabs show a filled field.
        // The next round clears it again for the other cards.
        host->setNote(QStringLiteral("messaging-chat"), i == 1 ? QStringLiteral("和导师改开题报告") : QString());
        cardShots(card(i, false), QStringLiteral("group-") + QString::fromLatin1(names[i]) + QStringLiteral("-today-") + hostName());
        // Replaces the card made for today, so the check after the loop reads the history version
        // of the short card.
        cardShots(card(i, true), QStringLiteral("group-") + QString::fromLatin1(names[i]) + QStringLiteral("-history-") + hostName());
    }
    EXPECT_EQ(textOf(*cards[4], QStringLiteral("reviewGroupExplanationLabel")),
              QStringLiteral("每段小于 5 分钟，合并成一项处理。只合并，不改分类"));
}

// The suffix names the host in the test name, so a failure shows which of the two it came from.
INSTANTIATE_TEST_SUITE_P(BothHosts, TimeReviewGroupCardTest, ::testing::Values(Kind::Queue, Kind::Sheet),
                         [](const auto& info) { return info.param == Kind::Queue ? "Queue" : "Sheet"; });

// The demo's review groups, as the queue derives them, settled through their cards.
class TimeReviewGroupCardStandinTest : public TimeShellStandinTest {};

TEST_F(TimeReviewGroupCardStandinTest, DemoGroupsConfirmThroughTheirCards)
{
    // The refresh comes first because the categories handed to the queue below are read from the
    // store.
    await(app->time().refresh());
    const auto pending = await(app->time().askUnconfirmed()).value;
    ASSERT_TRUE(pending.has_value());
    TimeConfirmQueueModel queue(&clock);
    queue.setCategories(app->time().categories());
    queue.setPending(*pending);
    // The groups are looked up among the historical ones, so the queue is put into that scope
    // before its cards act on it.
    queue.setQueueScope(TimeConfirmQueueModel::QueueScope::History);
    TimeReviewGroupActions actions(queue, app->time());

    // Returns a copy of the first matching group, which stays usable after the queue has dropped
    // the settled entries.
    const auto find = [&](auto pick) -> std::optional<TimePendingReviewGroupItem> {
        for (const TimePendingReviewGroupItem& item : queue.historicalReviewGroups())
            if (pick(item))
                return item;
        return std::nullopt;
    };
    const auto chat = find([](const auto& i) { return std::holds_alternative<TimeAmbiguousMessagingGroup>(i.kind); });
    const auto leisure = find([](const auto& i) { return std::holds_alternative<TimeLeisureReviewGroup>(i.kind); });
    ASSERT_TRUE(chat && leisure);
    // Taken before any click, so the entries can still be looked up in the store once the queue no
    // longer lists them.
    const std::vector<TimeEntry> chatEntries = chat->entries();
    const std::vector<TimeEntry> leisureEntries = leisure->entries();

    std::unique_ptr<QWidget> chatCard(reviewGroupCard(actions, *chat, true));
    chatCard->show();
    cardShots(*chatCard, QStringLiteral("group-messaging-demo"));
    press(*chatCard, QStringLiteral("reviewGroupChoice_学习"));
    WAIT_TRUE(!queue.isBatchConfirming(), 5000);
    const QString chatName = std::get<TimeAmbiguousMessagingGroup>(chat->kind).displayName;
    for (const TimeEntry& e : chatEntries) {
        // Reads the entry back through the client, so the checks concern what was stored and not
        // what the queue believes.
        const auto stored = storedEntry(*client, e);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->confirmed, 1);
        EXPECT_EQ(stored->category_id, 2);
        // No note was typed, so the activity is made from the display name and the label of the
        // choice in brackets.
        EXPECT_EQ(stored->activity, chatName + QStringLiteral("（学习）"));
    }

    std::unique_ptr<QWidget> leisureCard(reviewGroupCard(actions, *leisure, true));
    leisureCard->show();
    cardShots(*leisureCard, QStringLiteral("group-leisure-demo"));
    press(*leisureCard, QStringLiteral("reviewGroupChoice_没忍住"));
    WAIT_TRUE(!queue.isBatchConfirming(), 5000);
    EXPECT_FALSE(queue.loadError().has_value()) << queue.loadError().value_or(QString()).toStdString();
    for (const TimeEntry& e : leisureEntries) {
        const auto stored = storedEntry(*client, e);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->confirmed, 1);
        EXPECT_EQ(stored->rest_quality, QStringLiteral("lost"));
        // The leisure choice carries no category id, so the entries must end up with category 7
        // from their group.
        EXPECT_EQ(stored->category_id, 7);
    }
    // The notice counts the leisure entries alone: the second action replaces the notice of the
    // chat group and does not add to it.
    EXPECT_TRUE(queue.batchNotice().value_or(QString()).startsWith(
        QStringLiteral("已确认 ") + QString::number(leisureEntries.size()) + QStringLiteral(" 段；")));
}

} // namespace
} // namespace kovalt::test
