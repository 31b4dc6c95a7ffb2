// SPDX-License-Identifier: MIT
// The overview, the month ledger and the section switch against the stand-in's demo household,
// driven as a user would.
#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/finance/budget/FinanceBudgetView.h"
#include "app/finance/reports/FinanceExportView.h"
#include "app/finance/import/FinanceImportView.h"
#include "app/finance/overview/FinanceOverviewView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/finance/FinanceView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Paint.h"
#include "app/login/BrellinTokenSetupView.h"
#include "core/chat/KovaltChatStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/core/finance/FakeRelay.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <algorithm>

namespace kovalt::test {
namespace {

//! The owner signed in against the demo household on 2025-03-12.
class FinanceScreensTest : public StandinBackendTest {
protected:
    // The base fixture comes first, and the clock is moved before sign-in, so that sign-in and the
    // screens built later read noon on 12 March 2025 in Melbourne. The month steps in the tests
    // count from that March. The wait holds a test back until ledger and accounts have rows,
    // because some bodies read them straight away.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
        signIn(QStringLiteral("owner"));
        WAIT_TRUE(!app->finance().transactions().empty() && !app->finance().accounts().empty(), 10000);
    }
    FinanceScreenContext context() { return FinanceScreenContext{&clock, nullptr}; }

    // Reads the four chip texts in a fixed order, so one vector comparison covers the whole row of
    // chips. A chip that isn't found gives "<missing>", which shows up in the failure message
    // instead of a null pointer being followed.
    static std::vector<QString> chipFaces(QWidget& view)
    {
        std::vector<QString> faces;
        for (const char* name : {"sortChip", "dateRangeChip", "categoryChip", "spenderChip"}) {
            auto* chip = view.findChild<QToolButton*>(QString::fromLatin1(name));
            faces.push_back(chip ? chip->text() : QStringLiteral("<missing>"));
        }
        return faces;
    }
    // A null chip, a chip without a menu and an unknown title give null, so callers assert on the
    // result before triggering it.
    static QAction* menuAction(QToolButton* chip, const QString& title)
    {
        if (!chip || !chip->menu())
            return nullptr;
        for (QAction* a : chip->menu()->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }
    // Counts what the list shows, not what the model holds: a missing or hidden list counts as 0.
    // Visibility is asked relative to the view, so it doesn't depend on the window itself being on
    // screen.
    static int rowCount(FinanceView& view)
    {
        TransactionList* list = view.transactionList();
        return list && list->isVisibleTo(&view) ? list->rows()->rowCount() : 0;
    }
    //! The row's context menu item, triggered as a click on it would.
    static void chooseFromRowMenu(FinanceView& view, int row, const QString& title)
    {
        std::unique_ptr<QMenu> menu(view.transactionList()->menuFor(row));
        QStringList titles;
        for (QAction* a : menu->actions())
            titles << a->text();
        // A failed ASSERT returns from this helper alone, and the calling test goes on with its
        // next line. The title has to be one of these two, since indexOf gives -1 for anything
        // else.
        ASSERT_EQ(titles, (QStringList{QStringLiteral("编辑"), QStringLiteral("删除")}));
        menu->actions()[titles.indexOf(title)]->trigger();
    }
};

// Tiles and subtitle must agree: 2 accounts for Arvel, 1 in the second tile and 2 shared make the
// 5 that the header counts. The second half walks the month back over New Year and forward again,
// first through the model and then through the header's buttons.
TEST_F(FinanceScreensTest, OverviewSumsTheDemoAccountsPerOwnerAndStepsBackIntoDecember)
{
    FinanceOverviewView view(*app, context());
    view.resize(1100, 720);
    view.show();
    FinanceStore& store = app->finance();
    // The tiles are copied once below, so net worth has to be there first; a later arrival would
    // change the labels but not the copy they are compared with.
    WAIT_TRUE(store.netWorth().has_value(), 10000);
    const auto tiles = view.model().tiles();
    EXPECT_EQ(tiles[0].label, QStringLiteral("Arvel"));
    EXPECT_EQ(tiles[0].memberCount, 2);
    EXPECT_EQ(tiles[1].memberCount, 1);
    EXPECT_EQ(tiles[2].label, QStringLiteral("公有"));
    EXPECT_EQ(tiles[2].memberCount, 2); // the "split" wallet and the cash
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view.tileAmounts()[i]->text(), tiles[i].amountText);
        EXPECT_TRUE(view.tileAmounts()[i]->text().startsWith(QStringLiteral("A$")) ||
                    view.tileAmounts()[i]->text().startsWith(QStringLiteral("-A$")))
            << view.tileAmounts()[i]->text().toStdString();
    }
    EXPECT_EQ(view.header()->subtitleLabel()->text(), QStringLiteral("5 个账户 · 净资产实时计算"));

    // January, then one more step back: December of the year before, and that month is loaded.
    view.model().shiftMonth(-2);
    // March less two is January, still in 2025; the click that follows is the one that crosses the
    // year.
    EXPECT_EQ(view.model().viewedMonth(), QStringLiteral("2025-01"));
    QTest::mouseClick(view.header()->previousButton(), Qt::LeftButton);
    EXPECT_EQ(view.model().viewedMonth(), QStringLiteral("2024-12"));
    EXPECT_EQ(view.header()->monthLabel()->text(), QStringLiteral("2024 年 12 月"));
    // Waits for the month and not just for a value, which a month loaded earlier could already
    // provide.
    WAIT_TRUE(store.cashFlow() && store.cashFlow()->month == QStringLiteral("2024-12"), 10000);
    QTest::mouseClick(view.header()->nextButton(), Qt::LeftButton);
    WAIT_TRUE(store.cashFlow() && store.cashFlow()->month == QStringLiteral("2025-01"), 10000);

    for (const bool dark : {false, true})
        screenshot(&view, QStringLiteral("finance"), QStringLiteral("FinanceOverviewView-") + (dark ? "dark" : "light"),
                   ShotOptions{dark, 1.0, QSize(1100, 720)});
    // The loop ends on the dark shot and the theme is one shared object, so light is set for
    // whatever runs next.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(FinanceScreensTest, LedgerCategoryFilterShowsTheFilteredCountAndResetRestoresTheChips)
{
    FinanceView view(*app, context());
    view.resize(1100, 720);
    view.show();
    WAIT_TRUE(!view.model().displayMonthTx().empty(), 10000);
    const std::size_t month = view.model().displayMonthTx().size();
    auto* count = view.findChild<KitLabel*>(QStringLiteral("txCountText"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), QStringLiteral("2025 年 3 月 · %1 笔").arg(month));
    EXPECT_EQ(chipFaces(view), (std::vector<QString>{QStringLiteral("日期 ↓"), QStringLiteral("全部时间"),
                                                     QStringLiteral("全部类别"), QStringLiteral("全部归属")}));
    // With no filter set the reset button must not exist at all; findChild would find a hidden one
    // too.
    EXPECT_FALSE(view.findChild<QAbstractButton*>(QStringLiteral("resetFilters")));

    QAction* dining = menuAction(view.findChild<QToolButton*>(QStringLiteral("categoryChip")), QStringLiteral("餐饮"));
    ASSERT_TRUE(dining);
    dining->trigger();
    const std::size_t kept = view.model().filteredTx().size();
    // The filter must keep something and drop something. With no rows kept the category loop would
    // check nothing, and with none dropped the row count could not tell filtered from unfiltered.
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, month);
    for (const Transaction& t : view.model().filteredTx())
        EXPECT_EQ(t.category, QStringLiteral("餐饮"));
    count = view.findChild<KitLabel*>(QStringLiteral("txCountText"));
    // With 4 of 12 rows kept the caption would read "4 / 12 笔". The colour is part of the signal:
    // indigo under a filter, gray400 again after the reset.
    EXPECT_EQ(count->text(), QStringLiteral("%1 / %2 笔").arg(kept).arg(month));
    EXPECT_EQ(count->color().light(), DSColor::indigo.light());
    EXPECT_EQ(rowCount(view), int(kept));
    EXPECT_EQ(view.findChild<QToolButton*>(QStringLiteral("categoryChip"))->text(), QStringLiteral("餐饮"));

    auto* reset = view.findChild<QAbstractButton*>(QStringLiteral("resetFilters"));
    ASSERT_TRUE(reset);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(chipFaces(view), (std::vector<QString>{QStringLiteral("日期 ↓"), QStringLiteral("全部时间"),
                                                     QStringLiteral("全部类别"), QStringLiteral("全部归属")}));
    EXPECT_FALSE(view.findChild<QAbstractButton*>(QStringLiteral("resetFilters")));
    EXPECT_EQ(view.findChild<KitLabel*>(QStringLiteral("txCountText"))->color().light(), DSColor::gray400.light());

    for (const bool dark : {false, true})
        screenshot(&view, QStringLiteral("finance"), QStringLiteral("FinanceView-") + (dark ? "dark" : "light"),
                   ShotOptions{dark, 1.0, QSize(1100, 720)});
    // The rows' columns as the window shows them at 1380 and at its minimum of 962 (less the
    // sidebar): tags whole, cut texts ending in "…".
    for (const int width : {1180, 762}) {
        // Each width is the window's less 200 for the sidebar: 1380 - 200 = 1180 and 962 - 200 =
        // 762.
        view.resize(width, 720);
        // The resize can leave layout work in the event queue. Delivering it first settles the
        // places on the page; the scroll value is then the caption's y less 40, which leaves it 40
        // pixels below the top edge where the page can scroll that far.
        QCoreApplication::sendPostedEvents();
        view.verticalScrollBar()->setValue(count->mapTo(view.widget(), QPoint()).y() - 40);
        for (const bool dark : {false, true})
            screenshot(&view, QStringLiteral("finance"),
                       QStringLiteral("FinanceView-rows-%1-%2").arg(width).arg(dark ? "dark" : "light"),
                       ShotOptions{dark, 1.0, QSize(width, 720)});
    }
    view.resize(700, 720); // narrower than the regular row needs: the compact layout
    screenshot(&view, QStringLiteral("finance"), QStringLiteral("FinanceView-compact-light"), ShotOptions{false, 1.0, QSize(700, 720)});
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(FinanceScreensTest, NewTransactionIgnoresAZeroAmountAndIsBookedOnItsDay)
{
    FinanceView view(*app, context());
    view.show();
    std::vector<QString> titles;
    QObject::connect(&view.model(), &FinanceViewModel::sheetRequested,
                     [&](const TransactionEditSheetWrapper& sheet) { titles.push_back(sheet.title); });
    QTest::mouseClick(view.findChild<QAbstractButton*>(QStringLiteral("newTransactionButton")), Qt::LeftButton);
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("新建交易")}));
    auto* form = view.findChild<TransactionEditSheet*>();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowModality(), Qt::WindowModal);
    // Closes the window without saving. The rest works on a wrapper of its own, whose onSaveResult
    // tells directly whether a save was taken.
    form->reject();

    TransactionEditSheetWrapper sheet = view.model().newTransactionSheet();
    EXPECT_EQ(sheet.saveLabel, QStringLiteral("保存"));
    EXPECT_FALSE(sheet.onDelete);
    FinanceDraft draft = sheet.draft;
    draft.amount = 0;
    draft.date = QStringLiteral("2026-03-05");
    const std::size_t before = app->finance().transactions().size();
    EXPECT_FALSE(sheet.onSaveResult(draft)); // the sheet stays
    draft.amount.reset();
    EXPECT_FALSE(sheet.onSaveResult(draft));
    // A refused save must send nothing. Letting the requests run dry first gives the unchanged
    // size its meaning, since a create sent by mistake would have landed by now.
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    EXPECT_EQ(app->finance().transactions().size(), before);

    // Below zero is a valid amount, a refund, unlike zero. The spender is left out, and the stored
    // row still has to carry "Arvel".
    draft.amount = -5;
    draft.description = QStringLiteral("退款");
    draft.spender.reset();
    EXPECT_TRUE(sheet.onSaveResult(draft));
    WAIT_EQ(app->finance().transactions().size(), before + 1, 10000);
    const Transaction& created = app->finance().transactions().front();
    // Sent day first (FinanceSheetsDayForm), stored year first.
    EXPECT_EQ(created.date, QStringLiteral("2026-03-05"));
    EXPECT_EQ(created.amount, -5);
    EXPECT_EQ(created.spender, QStringLiteral("Arvel"));
    EXPECT_EQ(created.desc_cn, QStringLiteral("退款"));

    // The row appears in its month.
    view.model().shiftMonth(12);
    // Twelve months on from March 2025 is March 2026, the month of the booked day. The demo ledger
    // has no other row there, hence exactly one.
    EXPECT_EQ(view.model().viewedMonth(), QStringLiteral("2026-03"));
    ASSERT_EQ(rowCount(view), 1);
    EXPECT_EQ(view.transactionList()->rows()->index(0).data(TransactionListModel::TransactionIdRole).toLongLong(), created.id);
}

TEST_F(FinanceScreensTest, AnEditOfTheAmountKeepsBothDescriptionsAndAnEditedTextWritesBoth)
{
    FinanceView view(*app, context());
    // Searches the ledger anew at each call and gives null for an unknown id. The waits test the
    // pointer first, because they poll while the store is changing.
    const auto find = [&](std::int64_t id) -> const Transaction* {
        for (const Transaction& t : app->finance().transactions())
            if (t.id == id)
                return &t;
        return nullptr;
    };
    // The two texts must be present, non-empty and different. With equal texts, a save that copied
    // one over the other would go unnoticed.
    const auto it = std::find_if(app->finance().transactions().begin(), app->finance().transactions().end(), [](const Transaction& t) {
        return t.desc && t.desc_cn && !t.desc->isEmpty() && !t.desc_cn->isEmpty() && *t.desc != *t.desc_cn;
    });
    ASSERT_NE(it, app->finance().transactions().end()) << "the demo ledger has a row with two descriptions";
    const Transaction tx = *it;

    TransactionEditSheetWrapper sheet = view.model().transactionEditSheet(tx);
    FinanceDraft draft = sheet.draft;
    draft.amount = tx.amount + 1;
    EXPECT_TRUE(sheet.onSaveResult(draft));
    WAIT_TRUE(find(tx.id) && find(tx.id)->amount == tx.amount + 1, 10000);
    EXPECT_EQ(find(tx.id)->desc, tx.desc);
    EXPECT_EQ(find(tx.id)->desc_cn, tx.desc_cn);

    // The same draft goes in again, changed amount included, so the text is the one thing that
    // differs from the first save. It must now replace both stored descriptions.
    draft.description = QStringLiteral("新的描述");
    EXPECT_TRUE(sheet.onSaveResult(draft));
    WAIT_TRUE(find(tx.id) && find(tx.id)->desc_cn == QStringLiteral("新的描述"), 10000);
    EXPECT_EQ(find(tx.id)->desc, QStringLiteral("新的描述"));
}

TEST_F(FinanceScreensTest, DeleteAsksFirstAndCancelKeepsTheRow)
{
    FinanceView view(*app, context());
    view.resize(1100, 720);
    view.show();
    WAIT_TRUE(!view.model().displayMonthTx().empty(), 10000);
    const Transaction target = view.model().filteredTx().front();
    ASSERT_GT(rowCount(view), 0);
    // The menu helper takes a row number while the checks go by id. This ties the two together:
    // row 0 is the target.
    ASSERT_EQ(view.transactionList()->rows()->row(0).tx.id, target.id);
    chooseFromRowMenu(view, 0, QStringLiteral("删除"));
    QMessageBox* alert = view.deleteAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("删除这笔交易？"));
    EXPECT_EQ(alert->text(), ledger::deleteMessage(target));
    QTest::mouseClick(alert->findChild<QAbstractButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton);
    EXPECT_FALSE(view.model().deletingTransaction());
    EXPECT_TRUE(std::any_of(app->finance().transactions().begin(), app->finance().transactions().end(),
                            [&](const Transaction& t) { return t.id == target.id; }));

    chooseFromRowMenu(view, 0, QStringLiteral("删除"));
    QTest::mouseClick(view.deleteAlert()->findChild<QAbstractButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    EXPECT_FALSE(view.model().deletingTransaction());
    // The model's pending deletion is cleared within the click, while the request may still run,
    // so the ledger is judged once it is done. The empty error message then shows that no failure
    // was reported.
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    EXPECT_TRUE(std::none_of(app->finance().transactions().begin(), app->finance().transactions().end(),
                             [&](const Transaction& t) { return t.id == target.id; }));
    EXPECT_FALSE(app->finance().state().errorMessage);
}

// The place is checked twice, as the scroll value and as the edited row's y in the viewport. The
// value alone could stay equal while rows above change height and push the row elsewhere.
TEST_F(FinanceScreensTest, AnEditKeepsTheLedgerWhereTheUserWasReading)
{
    FinanceView view(*app, context());
    view.resize(1100, 720);
    view.show();
    WAIT_TRUE(rowCount(view) > 8, 10000);
    QScrollBar* bar = view.verticalScrollBar();
    // The test needs room to scroll. With a maximum of 600 the bar would be set to 400, well away
    // from both ends, so a jump to the top or the bottom would change the value.
    WAIT_TRUE(bar->maximum() > 400, 5000) << "page " << view.widget()->height() << ", viewport " << view.viewport()->height();
    bar->setValue(bar->maximum() * 2 / 3);
    const int reading = bar->value();
    TransactionList* list = view.transactionList();
    // A row's place on the page, in the page's viewport.
    const auto placeOf = [&](int row) {
        // visualRect is in the list viewport's coordinates. mapTo moves it into the page's, so the
        // result follows the page's scrolling; it needs an ancestor as its target, which the
        // page's viewport is to the list.
        const QRect r = list->visualRect(list->rows()->index(row, 0));
        return QRect(list->viewport()->mapTo(view.viewport(), r.topLeft()), r.size());
    };
    int picked = -1;
    // Takes the first row that lies wholly in view; a row cut by an edge fails contains.
    for (int row = 0; picked < 0 && row < list->rows()->rowCount(); ++row)
        if (view.viewport()->rect().contains(placeOf(row)))
            picked = row;
    ASSERT_GE(picked, 0);
    const int pickedAt = placeOf(picked).y();
    const std::int64_t id = list->rows()->row(picked).tx.id;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->rows()->index(picked, 0)).center());
    // Turns null if the sheet is deleted on closing, so the wait can accept a hidden sheet as well
    // as a deleted one.
    const QPointer<TransactionEditSheet> sheet = view.findChild<TransactionEditSheet*>();
    ASSERT_TRUE(sheet);
    sheet->descriptionField()->setPlainText(QStringLiteral("改过的描述"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    WAIT_TRUE((!sheet || !sheet->isVisible()) && client->requestsInFlight() == 0, 10000);
    const auto& all = app->finance().transactions();
    WAIT_TRUE(std::any_of(all.begin(), all.end(),
                          [&](const Transaction& t) { return t.id == id && t.desc == QStringLiteral("改过的描述"); }),
              10000);
    // Runs layout and scroll work that may still be queued after the save, so a late jump would
    // show in the checks that follow.
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), reading) << "the page stays where the user was reading";
    int edited = -1;
    for (int row = 0; row < list->rows()->rowCount(); ++row)
        if (list->rows()->row(row).tx.id == id)
            edited = row;
    ASSERT_GE(edited, 0);
    EXPECT_TRUE(view.viewport()->rect().contains(placeOf(edited)));
    EXPECT_EQ(placeOf(edited).y(), pickedAt) << "the edited row stays where it was";
}

TEST_F(FinanceScreensTest, ReturnInTheDeleteAlertKeepsTheRow)
{
    FinanceView view(*app, context());
    view.resize(1100, 720);
    view.show();
    WAIT_TRUE(!view.model().displayMonthTx().empty(), 10000);
    const Transaction target = view.model().filteredTx().front();
    chooseFromRowMenu(view, 0, QStringLiteral("删除"));
    QMessageBox* alert = view.deleteAlert();
    ASSERT_TRUE(alert);
    // Return presses a message box's default button, so that has to be the cancelling one.
    EXPECT_EQ(alert->defaultButton(), alert->findChild<QPushButton*>(QStringLiteral("cancelDelete")));
    const QPointer<QMessageBox> shown(alert);
    QTest::keyClick(alert, Qt::Key_Return);
    WAIT_TRUE(!shown || !shown->isVisible(), 2000);
    EXPECT_FALSE(view.model().deletingTransaction());
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    EXPECT_TRUE(std::any_of(app->finance().transactions().begin(), app->finance().transactions().end(),
                            [&](const Transaction& t) { return t.id == target.id; }));
}

// The confirmation goes through the chat store alone, and the test calls no reload on either
// finance screen. What links them is the chat in their shared context.
TEST_F(FinanceScreensTest, AFinanceCardConfirmedInTheChatReloadsLedgerAndOverview)
{
    ChatStoreOptions chatOptions;
    chatOptions.client = client.get();
    chatOptions.clock = &clock;
    // Declared before the two screens that are given its address, so it is destroyed after them.
    // It uses the same client as the waits on requests in flight, which therefore cover its
    // requests too.
    KovaltChatStore chat(std::nullopt, false, chatOptions);
    FinanceScreenContext ctx = context();
    ctx.chat = &chat;
    FinanceView ledger(*app, ctx);
    FinanceOverviewView overview(*app, ctx);
    ledger.show();
    overview.show();
    WAIT_TRUE(app->finance().cashFlow().has_value() && !ledger.model().displayMonthTx().empty(), 10000);
    // The baselines are taken with no request running, so a late first load can't pass for the
    // reload under test.
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    const double outflow = app->finance().cashFlow()->outflow;
    const std::size_t rows = ledger.model().displayMonthTx().size();

    // The date is the clock's own day, so the row falls in the month the ledger shows. The amount
    // is positive, which counts as spending, so outflow has to rise.
    AnyDict payload{{QStringLiteral("_kind"), QStringLiteral("create")},     {QStringLiteral("date"), QStringLiteral("2025-03-12")},
                    {QStringLiteral("amount"), 31.5},                         {QStringLiteral("currency"), QStringLiteral("AUD")},
                    {QStringLiteral("category"), QStringLiteral("餐饮")},     {QStringLiteral("spender"), QStringLiteral("Arvel")},
                    {QStringLiteral("description"), QStringLiteral("午饭")}};
    PendingCreate create{QStringLiteral("finance"), payload, std::nullopt, std::nullopt};
    // The item is made straight on the backend. The chat learns of it by refreshing, and the wait
    // makes sure it is listed before it is confirmed.
    const PendingItem item = await(client->createPending(create));
    await(chat.refreshAggregated());
    // The list load that lands may be one the store started itself just after.
    WAIT_TRUE(std::any_of(chat.aggregatedPending().begin(), chat.aggregatedPending().end(),
                          [&](const PendingItem& p) { return p.id == item.id; }),
              10000);
    chat.confirm(item.id);
    WAIT_EQ(ledger.model().displayMonthTx().size(), rows + 1, 10000);
    WAIT_TRUE(app->finance().cashFlow() && app->finance().cashFlow()->outflow > outflow, 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
}

TEST_F(FinanceScreensTest, DraftQueueWithoutARelayTokenOffersTheSetupAndASavedTokenDropsFailedItems)
{
    auto relay = std::make_shared<FakeRelay>();
    // The answers serve the drafts in order: two missing-token errors, then a parsed result. The
    // return type is spelled out because a lambda that just throws would be deduced as void.
    relay->answers.push_back([]() -> RelayIntentResponse { throw RelayBearerStore::StoreError::notFound(); });
    relay->answers.push_back([]() -> RelayIntentResponse { throw RelayBearerStore::StoreError::notFound(); });
    relay->answers.push_back(FakeRelay::parsed({{QStringLiteral("amount"), 18.0},
                                                {QStringLiteral("currency"), QStringLiteral("AUD")},
                                                {QStringLiteral("category"), QStringLiteral("餐饮")},
                                                {QStringLiteral("date"), QStringLiteral("2025-03-12")},
                                                {QStringLiteral("description"), QStringLiteral("午饭")}}));
    FinanceStore& store = app->finance();
    store.setRelay(relay);
    FinanceScreenContext withSetup = context();
    QWidget* setupParent = nullptr;
    // setupParent is captured by reference, which holds because it is declared before the view
    // that calls this and outlives it.
    withSetup.openRelayTokenSetup = [&setupParent](QWidget* parent, std::function<void()> onSaved) {
        setupParent = parent;
        BrellinTokenSetupModel::Options options;
        options.onSaved = std::move(onSaved);
        (new BrellinTokenSetupView(std::move(options), parent))->open();
    };
    FinanceView view(*app, withSetup);
    view.resize(1100, 900);
    view.show();
    // Each draft is awaited before the next goes in, which pairs texts with answers: the first two
    // fail and "午饭 18 餐饮" becomes ready.
    for (const char* text : {"午饭 18", "咖啡 5", "午饭 18 餐饮"})
        await(store.submitDraft(QString::fromUtf8(text)));
    ASSERT_EQ(store.drafts().size(), 3u);

    const auto banners = view.findChildren<QWidget*>(QStringLiteral("draftFailedBanner"));
    ASSERT_EQ(banners.size(), 2);
    bool shown = false;
    for (KitLabel* label : banners.front()->findChildren<KitLabel*>())
        shown = shown || label->text().startsWith(QStringLiteral("brellin token 还没设置。"));
    EXPECT_TRUE(shown);
    auto* setUp = banners.front()->findChild<QAbstractButton*>(QStringLiteral("draftSetUpToken"));
    ASSERT_TRUE(setUp);
    EXPECT_EQ(setUp->text(), QStringLiteral("去设置"));
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("draftReadyCard")));
    QTest::mouseClick(setUp, Qt::LeftButton);
    // The parent handed over is the view itself, which is why the sheet can be found among its
    // children.
    EXPECT_EQ(setupParent, &view);
    auto* sheet = view.findChild<BrellinTokenSetupView*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(store.drafts().size(), 3u); // "去设置" leaves the item
    for (const bool dark : {false, true})
        screenshot(&view, QStringLiteral("finance"), QStringLiteral("FinanceView-drafts-") + (dark ? "dark" : "light"),
                   ShotOptions{dark, 1.0, QSize(1100, 900)});
    Theme::shared().setOverride(Appearance::Light);
    sheet->close();

    // Called directly in place of a real save in the sheet. The two failed drafts go and the ready
    // one stays: 3 - 2 = 1.
    view.model().relayTokenSaved();
    ASSERT_EQ(store.drafts().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DraftQueueItem::Ready>(store.drafts().front().state));
    EXPECT_TRUE(view.findChildren<QWidget*>(QStringLiteral("draftFailedBanner")).isEmpty());
}

TEST_F(FinanceScreensTest, TheSwitchShowsOneScreenPerKeyAndKeepsTheOverviewForUnknownKeys)
{
    // Case matters in keys: "Transactions" is unknown and opens the overview, while "transactions"
    // further down opens the ledger.
    FinanceSubScreenView section(*app, QStringLiteral("Transactions"), context());
    auto* overview = qobject_cast<FinanceOverviewView*>(section.page());
    ASSERT_TRUE(overview);
    // The shifted month serves as a mark. A rebuilt overview would be back on 2025-03, so 2025-02
    // and the equal pointer both show that the page was kept.
    overview->model().shiftMonth(-1);
    section.setSub(QStringLiteral("no-such-key"));
    EXPECT_EQ(section.page(), overview); // the same screen, with its month
    EXPECT_EQ(overview->model().viewedMonth(), QStringLiteral("2025-02"));
    section.setSub(QStringLiteral("transactions"));
    auto* ledger = qobject_cast<FinanceView*>(section.page());
    ASSERT_TRUE(ledger);
    ledger->model().setSortMode(TxSortMode::amtAsc);
    section.setSub(QStringLiteral("budget"));
    EXPECT_TRUE(qobject_cast<FinanceBudgetView*>(section.page()));
    section.setSub(QStringLiteral("import"));
    EXPECT_TRUE(qobject_cast<FinanceImportView*>(section.page()));
    section.setSub(QStringLiteral("export"));
    EXPECT_TRUE(qobject_cast<FinanceExportView*>(section.page()));
    section.setSub(QStringLiteral("accounts"));
    EXPECT_TRUE(qobject_cast<FinanceAccountsView*>(section.page()));
    section.setSub(QStringLiteral("transactions"));
    auto* fresh = qobject_cast<FinanceView*>(section.page());
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->model().filters().hasAny()); // created afresh
    section.setSub(QStringLiteral("overview"));
    // Going to a known key gave up the old overview, so this one is new and opens on the clock's
    // month, without the step back to February.
    EXPECT_EQ(qobject_cast<FinanceOverviewView*>(section.page())->model().viewedMonth(), QStringLiteral("2025-03"));
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
}

} // namespace
} // namespace kovalt::test
