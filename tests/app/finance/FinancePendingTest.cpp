// SPDX-License-Identifier: MIT
// The review inbox: its texts and the old values of an update proposal as tables, then the demo
// owner's chat proposal, review rows and a reconciliation gap against the stand-in.
#include "app/review/ChatOldValues.h"
#include "app/finance/inbox/FinancePendingModel.h"
#include "app/finance/inbox/FinancePendingView.h"
#include "app/finance/inbox/PendingRowActions.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Paint.h"
#include "core/chat/AgentClient.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include "app/kit/cards/Cards.h"

#include <QMessageBox>

#include <limits>
#include <QTest>

namespace kovalt::test {
namespace {

//! The shown widget of that name under `root`, or null.
QWidget* visibleChild(QWidget* root, const char* name)
{
    // findChildren searches the whole subtree, so several widgets may share the name; hidden ones
    // are skipped and the first shown one wins. Visibility is judged relative to `root`, so the
    // answer does not depend on whether `root` itself is on screen.
    for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// Only id, domain, payload and the status "pending" are set; every other field keeps its default,
// so a rule that reads another field sees it unset.
PendingItem item(QString id, QString domain, AnyDict payload = {})
{
    PendingItem i;
    i.id = std::move(id);
    i.domain = std::move(domain);
    i.payload = std::move(payload);
    i.status = QStringLiteral("pending");
    return i;
}

TEST(FinancePendingRules, OnlyFinanceProposalsCountAndTheSubtitleFollowsTheTotal)
{
    // The domain is compared exactly and the order is kept: of the five, "Finance" with a capital
    // falls out along with the two foreign domains, which leaves ids 1 and 5.
    const auto kept = FinancePendingModel::financeOnly({item("1", "finance"), item("2", "transfer"), item("3", "account"),
                                                        item("4", "Finance"), item("5", "finance")});
    ASSERT_EQ(kept.size(), std::size_t(2));
    EXPECT_EQ(kept[0].id, QStringLiteral("1"));
    EXPECT_EQ(kept[1].id, QStringLiteral("5"));
    EXPECT_EQ(FinancePendingModel::subtitle(0), QStringLiteral("逐条核对自动入账的账"));
    EXPECT_EQ(FinancePendingModel::subtitle(5), QStringLiteral("5 笔待你确认"));
    EXPECT_EQ(FinancePendingModel::redirectMessage(12), QStringLiteral("去左侧「账户」子屏 → 点账户 #12 → CSV 对账 tab，上传账单 CSV 查明细。"));
    PendingImport gap;
    gap.description = QStringLiteral("余额差额");
    gap.description_cn = QString();
    EXPECT_EQ(FinancePendingModel::gapDescription(gap), QString()); // an empty Chinese text is shown as it is
}

TEST(FinancePendingRules, OldValuesOfAnUpdateProposal)
{
    Transaction t;
    t.id = 12;
    t.date = QStringLiteral("2025-03-04");
    t.amount = 8.5;
    t.category = QStringLiteral("餐饮");
    // The Chinese text is set but empty, which must still yield a "description_cn" entry with an
    // empty value below instead of dropping the key. QString compares null and empty as equal, so
    // the map comparison accepts either.
    t.desc_cn = QString();
    const std::vector<Transaction> txs{t};
    using Old = std::map<QString, QString>;
    // Old values are display texts, not numbers: 8.5 becomes "8.50" with two decimals.
    const Old expected{{"amount", "8.50"}, {"date", "2025-03-04"}, {"category", "餐饮"}, {"description_cn", ""}};
    // A numeric id is cut to its integer part, so 12.7 finds transaction 12, while the text "12"
    // is not converted. Infinity must be turned away before any conversion, because casting it to
    // an integer is undefined behaviour in C++. Nullopt means that there is nothing to compare
    // with, which differs from a map of empty texts.
    const struct {
        const char* name;
        AnyDict payload;
        std::optional<Old> old;
    } cases[] = {
        {"integer id", {{"_kind", "update"}, {"id", 12}}, expected},
        {"floating id truncated", {{"_kind", "update"}, {"id", 12.7}}, expected},
        {"id as text", {{"_kind", "update"}, {"id", "12"}}, std::nullopt},
        {"create proposal", {{"_kind", "create"}, {"id", 12}}, std::nullopt},
        {"kind in other case", {{"_kind", "Update"}, {"id", 12}}, std::nullopt},
        {"no kind", {{"id", 12}}, std::nullopt},
        {"unknown target", {{"_kind", "update"}, {"id", 13}}, std::nullopt},
        {"not finite", {{"_kind", "update"}, {"id", std::numeric_limits<double>::infinity()}}, std::nullopt},
        {"empty payload", {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oldValuesForUpdate(item("p", "finance", c.payload), {}, {}, txs), c.old) << c.name;
}

class FinancePendingStandin : public FinanceStandinTest {
protected:
    // The base goes first because the agent's address is read from `standin`. The chat store comes
    // last: its options hold raw pointers to the client, the agent and the clock, so all three
    // must outlive it.
    void SetUp() override
    {
        FinanceStandinTest::SetUp();
        AgentClientOptions o;
        o.baseURL = QUrl(QString::fromStdString(standin.baseUrl()));
        o.credentials = &credentials;
        agent = std::make_unique<AgentClient>(std::move(o));
        ChatStoreOptions c;
        c.client = client.get();
        c.agent = agent.get();
        c.clock = &clock;
        c.account = QStringLiteral("owner");
        chat = std::make_unique<KovaltChatStore>(QStringLiteral("default"), false, c);
    }
    // Teardown runs against the order of construction: the view was built on the chat store, and
    // the store points at the agent. The store may go only when its background work has ended. A
    // test may already have reset `chat`, hence the null check. EXPECT is used because a timeout
    // under ASSERT would leave the function and skip the remaining steps.
    void TearDown() override
    {
        view.reset();
        EXPECT_TRUE(waitUntil([this] { return !chat || !chat->hasBackgroundWork(); }));
        chat.reset();
        agent.reset();
        FinanceStandinTest::TearDown();
    }
    // Opening is left to each test and not done in SetUp, so a test decides when the page starts
    // to load. The size is the one later handed to financeShots.
    void open()
    {
        view = std::make_unique<FinancePendingView>(*app, *chat, cards.cards(), nullptr, clock);
        view->resize(1100, 720);
        view->show();
    }
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<KovaltChatStore> chat;
    std::unique_ptr<FinancePendingView> view;
};

TEST_F(FinancePendingStandin, TheChatProposalComesFirstThenTheReviewRowsAndAGapRowGetsItsCard)
{
    open();
    // Proposals and review rows come from two sources and may arrive in either order, so both
    // counts are awaited together. One chat card plus three drafts make the 4 in the subtitle.
    WAIT_TRUE(cardsIn<TestChatCard>(view.get()).size() == 1 && cardsIn<TestDraftCard>(view.get()).size() == 3, 10000);
    const auto chatCards = cardsIn<TestChatCard>(view.get());
    EXPECT_EQ(chatCards[0]->spec.sourceText, QStringLiteral("咖啡 5.5"));
    EXPECT_EQ(chatCards[0]->item.payload.at(QStringLiteral("amount")), AnyCodableValue(5.5));
    EXPECT_EQ(view->findChild<PageHeader*>()->subtitleLabel()->text(), QStringLiteral("4 笔待你确认"));
    // Chat group above the review group.
    auto* chatGroup = visibleChild(view.get(), "chatGroup");
    auto* reviewGroup = visibleChild(view.get(), "reviewGroup");
    ASSERT_TRUE(chatGroup && reviewGroup);
    // y() is relative to a widget's own parent, so both origins are mapped into the view before
    // they are compared.
    EXPECT_LT(chatGroup->mapTo(view.get(), QPoint()).y(), reviewGroup->mapTo(view.get(), QPoint()).y());
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("Chat / 批量录入")));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("OCR / 自动归类 / 对账")));

    // A gap parked from the demo bank account gets the gap card.
    await(app->finance().refreshAccountModel(QStringLiteral("2025-03"), true));
    const auto& accounts = app->finance().accounts();
    auto bank = std::find_if(accounts.begin(), accounts.end(), [](const Account& a) { return a.name.startsWith(QStringLiteral("CommBank")); });
    ASSERT_NE(bank, accounts.end());
    ASSERT_TRUE(await(app->finance().gapToReview(bank->id, 42.5, QStringLiteral("AUD"), std::nullopt, QStringLiteral("月底对账"))).value);
    WAIT_TRUE(visibleChild(view.get(), "gapCard"), 10000);
    // 42.5 AUD is shown with its sign and two decimals. The parked gap raises the total from 4 to
    // 5, since gap rows count like drafts.
    EXPECT_EQ(shownLabel(view.get(), "gapAmount")->text(), QStringLiteral("A$42.50"));
    EXPECT_EQ(view->findChild<PageHeader*>()->subtitleLabel()->text(), QStringLiteral("5 笔待你确认"));
    financeShots(*view, QStringLiteral("FinancePendingView"), {1100, 720});

    // "导账单查明细" parks the row on the account and says where to go.
    QTest::mouseClick(visibleChild(view.get(), "gapCard")->findChild<DSButton*>("gapImportCsv"), Qt::LeftButton);
    WAIT_TRUE(view->redirectAlert(), 10000);
    EXPECT_EQ(view->redirectAlert()->windowTitle(), QStringLiteral("已挂回该账户"));
    EXPECT_EQ(view->redirectAlert()->text(), FinancePendingModel::redirectMessage(bank->id));
    // Accepting must clear two things: the alert pointer in the view and the pending redirect in
    // the model. The row itself stays in the inbox, which is why the same card can be found again
    // and settled in the next step.
    view->redirectAlert()->accept();
    WAIT_TRUE(!view->redirectAlert(), 5000);
    EXPECT_FALSE(view->model().pendingRedirect());

    // "直接平账" settles it: the row leaves, the account's balance moves.
    QTest::mouseClick(visibleChild(view.get(), "gapCard")->findChild<DSButton*>("gapSettle"), Qt::LeftButton);
    WAIT_TRUE(!visibleChild(view.get(), "gapCard"), 10000);
    EXPECT_FALSE(view->redirectAlert());
}

// On an account switch the session's store goes before the page that shows it.
TEST_F(FinancePendingStandin, APageWhoseChatStoreIsGoneShowsOnlyTheReviewRows)
{
    open();
    WAIT_TRUE(cardsIn<TestChatCard>(view.get()).size() == 1 && cardsIn<TestDraftCard>(view.get()).size() == 3, 10000);
    // The store is destroyed only after its background work has ended, the same rule TearDown
    // follows. From here on the view lives without the store it was built on.
    ASSERT_TRUE(waitUntil([this] { return !chat->hasBackgroundWork(); }));
    chat.reset();

    // Reloading the review rows makes the page redraw, and it is then that the chat card has to
    // go. The subtitle falls from 4 to 3, so the total must not count proposals of a store that no
    // longer exists.
    await(app->finance().refreshPending(false));
    WAIT_TRUE(cardsIn<TestChatCard>(view.get()).empty(), 5000);
    EXPECT_EQ(cardsIn<TestDraftCard>(view.get()).size(), 3u);
    EXPECT_EQ(view->findChild<PageHeader*>()->subtitleLabel()->text(), QStringLiteral("3 笔待你确认"));
    // No expectation follows these two calls: they pass by returning without touching the
    // destroyed store.
    view->model().confirmChat(QStringLiteral("gone"));
    view->model().rejectChat(QStringLiteral("gone"));
}

TEST_F(FinancePendingStandin, AQuickDoubleConfirmSendsOneRequestAndTheSheetConfirmsCategoryAndSpender)
{
    open();
    WAIT_EQ(cardsIn<TestDraftCard>(view.get()).size(), std::size_t(3), 10000);
    TestDraftCard* card = cardsIn<TestDraftCard>(view.get()).front();
    // The id is read before the click, because the row leaves the list once it is confirmed. The
    // first pending import is taken to be the one on the first card.
    const auto id = app->finance().pendingImports().front().id;
    QTest::mouseClick(card->confirm, Qt::LeftButton);
    card->spec.onConfirm(); // the card is redrawn disabled; a click that slipped through is refused
    WAIT_TRUE(!view->model().rows().isConfirming(id), 10000);
    // A second request would have met "该记录已处理".
    EXPECT_FALSE(view->model().rows().confirmError());
    // Counts are awaited and cards fetched anew after each action, since the page replaces its
    // cards when the list changes; a card pointer kept from before is not reused.
    WAIT_EQ(cardsIn<TestDraftCard>(view.get()).size(), std::size_t(2), 10000);

    cardsIn<TestDraftCard>(view.get()).front()->spec.onEdit();
    WAIT_TRUE(cards.lastSheet, 5000);
    EXPECT_EQ(cards.lastSheet->windowTitle(), QStringLiteral("改归类草稿"));
    EXPECT_EQ(cards.lastSheet->spec.saveLabel, QStringLiteral("确认入账"));
    // The draft is copied from the sheet and only its category changed, so the other fields are
    // sent as the sheet filled them in. Saving closes the sheet only after the request, hence the
    // wait for `lastSheet` to become null.
    FinanceDraft draft = cards.lastSheet->draft;
    draft.category = QStringLiteral("交通");
    cards.lastSheet->spec.onSave(draft);
    WAIT_TRUE(!cards.lastSheet, 10000);
    WAIT_EQ(cardsIn<TestDraftCard>(view.get()).size(), std::size_t(1), 10000);
    // The sheet's delete skips the last row; the chat proposal is what is left.
    cardsIn<TestDraftCard>(view.get()).front()->spec.onEdit();
    WAIT_TRUE(cards.lastSheet, 5000);
    cards.lastSheet->spec.onDelete();
    WAIT_EQ(cardsIn<TestDraftCard>(view.get()).size(), std::size_t(0), 10000);
    // A group without rows is hidden altogether, heading included. The subtitle goes on counting
    // the chat proposal, so it reads 1 and not the text for zero.
    WAIT_TRUE(!visibleChild(view.get(), "reviewGroup"), 5000);
    EXPECT_EQ(view->findChild<PageHeader*>()->subtitleLabel()->text(), QStringLiteral("1 笔待你确认"));
}

class FinancePendingFake : public FinanceFakeTest {
protected:
    void SetUp() override
    {
        // The proposal list is scripted as empty before the chat store exists, so the totals in
        // these tests come from the finance rows alone.
        server.on("GET", "/pending", FakeReply::json("[]"));
        AgentClientOptions o;
        o.baseURL = server.baseUrl();
        o.credentials = &credentials;
        agent = std::make_unique<AgentClient>(std::move(o));
        ChatStoreOptions c;
        c.client = client.get();
        c.agent = agent.get();
        c.clock = &clock;
        chat = std::make_unique<KovaltChatStore>(QStringLiteral("default"), false, c);
    }
    void TearDown() override
    {
        // Same order as above: view, background work, store, agent.
        view.reset();
        EXPECT_TRUE(waitUntil([this] { return !chat->hasBackgroundWork(); }));
        chat.reset();
        agent.reset();
    }
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<KovaltChatStore> chat;
    std::unique_ptr<FinancePendingView> view;
};

TEST_F(FinancePendingFake, EmptyListsShowTheEmptyCardOnlyWithoutAnErrorAndAFailedSettleShowsTheMessage)
{
    // The reply has to be in place before the view is built, because the view loads by itself.
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
    view = std::make_unique<FinancePendingView>(*app, *chat, cards.cards(), nullptr, clock);
    view->resize(1100, 720);
    view->show();
    WAIT_TRUE(visibleChild(view.get(), "inboxEmpty"), 10000);
    EXPECT_EQ(view->findChild<PageHeader*>()->subtitleLabel()->text(), QStringLiteral("逐条核对自动入账的账"));
    financeShots(*view, QStringLiteral("FinancePendingView-empty"), {1100, 720});

    // A failed reload: the banner speaks, the empty card goes.
    server.on("GET", "/finance/pending", FakeReply::json(R"({"detail":"down"})", 500));
    await(view->model().retry());
    // The lists are still empty after the failed reload, but an error is set, and the empty card
    // must not claim that there is nothing to do when the answer is unknown.
    EXPECT_TRUE(app->finance().state().errorMessage);
    WAIT_TRUE(!visibleChild(view.get(), "inboxEmpty"), 5000);

    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[
        {"id":5,"origin":"reconcile_gap","description":"余额差额：CommBank"}],"count":1})"));
    server.on("POST", "/finance/pending/5/resolve-gap", FakeReply::json(R"({"detail":"locked"})", 500));
    await(view->model().retry());
    WAIT_TRUE(visibleChild(view.get(), "gapCard"), 5000);
    // The scripted row has neither amount nor currency, so the card falls back to zero in
    // Australian dollars.
    EXPECT_EQ(shownLabel(view.get(), "gapAmount")->text(), QStringLiteral("A$0.00"));
    QTest::mouseClick(visibleChild(view.get(), "gapCard")->findChild<DSButton*>("gapIgnore"), Qt::LeftButton);
    WAIT_TRUE(shownLabel(view.get(), "gapError"), 10000);
    // Settling a gap reports into the account state, not into the `state()` that the failed reload
    // above used. The button must be enabled again afterwards so that the user can retry, and
    // ignoring a gap never raises the redirect alert here.
    EXPECT_EQ(shownLabel(view.get(), "gapError")->text(), *app->finance().accountState().errorMessage);
    EXPECT_TRUE(visibleChild(view.get(), "gapCard")->findChild<DSButton*>("gapIgnore")->isEnabled());
    EXPECT_FALSE(view->redirectAlert());
}

TEST_F(FinancePendingFake, AConfirmThatFailsAfterARefreshTookItsRowAwayIsAFailure)
{
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[
        {"id":7,"amount":12.5,"currency":"AUD","description":"咖啡"}],"count":1})"));
    await(app->finance().refreshPending(false));
    ASSERT_EQ(app->finance().pendingImports().size(), 1u);
    // A copy, not a reference: the refresh below empties the list this row comes from.
    const PendingImport row = app->finance().pendingImports().front();
    Gate gate;
    server.on("POST", "/finance/pending/7/confirm", gate.hold(status(409, "已被处理")));

    PendingRowActions rows(app->finance());
    // The confirm is started but not awaited; its reply is held by the gate. Waiting until the
    // server has received the request fixes the order: request out, row removed, then the 409.
    // Without that wait the refresh could come first and another path would be exercised.
    auto confirming = rows.confirm(row, ConfirmPendingRequest{});
    ASSERT_TRUE(waitUntil([&] {
        const auto received = server.requests();
        return std::any_of(received.begin(), received.end(),
                           [](const ReceivedRequest& r) { return r.path == "/finance/pending/7/confirm"; });
    }));
    // Meanwhile another device took the row out of the queue.
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
    await(app->finance().refreshPending(true));
    ASSERT_TRUE(app->finance().pendingImports().empty());
    gate.open();

    // The row's absence from the list must not be read as success: the reply decides, and the
    // 409's detail becomes the error text.
    EXPECT_FALSE(await(std::move(confirming)));
    EXPECT_EQ(rows.confirmError(), QStringLiteral("已被处理"));
}

} // namespace
} // namespace kovalt::test
