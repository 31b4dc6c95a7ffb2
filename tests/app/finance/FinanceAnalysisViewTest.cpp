// SPDX-License-Identifier: MIT
// The finance analysis screen against the stand-in's demo household, and against a scripted
// server for failed loads, late answers, hand-overs, the owner chips and a row's edit and delete.
#include "tests/app/finance/CategorySheetsFixture.h"

#include "app/finance/analysis/FinanceAnalysisView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/charts/BarCharts.h"
#include "core/appstate/AppState.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace kovalt::test {
namespace {

//! Whether a widget of that name is on screen (replaced cards linger hidden until deleted).
bool analysisShown(QWidget& root, const char* name)
{
    // The search goes through the whole tree below root. Visibility is judged relative to root, so
    // a parent of root that is not shown does not change the answer.
    const QList<QWidget*> found = root.findChildren<QWidget*>(QString::fromLatin1(name));
    return std::any_of(found.begin(), found.end(), [&root](QWidget* w) { return w->isVisibleTo(&root); });
}

//! The titles of the cards on screen, top to bottom.
QStringList analysisCardTitles(QWidget& view)
{
    std::vector<AnalysisCard*> cards;
    for (AnalysisCard* card : view.findChildren<AnalysisCard*>())
        if (card->isVisibleTo(&view))
            cards.push_back(card);
    // findChildren follows the object tree and not the layout, so the cards are ordered by their
    // global top edge.
    std::sort(cards.begin(), cards.end(),
              [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    QStringList titles;
    for (AnalysisCard* card : cards)
        if (auto* title = card->findChild<QLabel*>(QStringLiteral("analysisCardTitle")))
            titles << title->text();
    return titles;
}

// The list card must already exist, so tests call this after waiting for the sections.
QString listTitle(FinanceAnalysisView& view)
{
    return view.findChild<QWidget*>("analysisListCard")->findChild<QLabel*>("analysisCardTitle")->text();
}

//! A complete analysis record; `changes` overrides keys.
QByteArray analysisReply(const QString& label, const QJsonObject& changes = {})
{
    // Several tests lean on these defaults: 37.5 is shown as 38%, the shared 20 brings up the
    // shared chip, the two days become the labels 3/2 and 3/5, and 餐饮 comes first among the groups
    // with one category to unfold.
    QJsonObject o{{"start", "2026-03-01"},  {"end", "2026-03-10"},    {"label", label},
                  {"total_expense", 120.5}, {"total_income", 3000},   {"net", 2879.5},
                  {"self_income", 2500},    {"self_sufficiency_pct", 37.5}, {"my_expense", 80},
                  {"arvel_expense", 60},    {"selka_expense", 40},    {"shared_expense", 20},
                  {"by_nature", QJsonArray{QJsonObject{{"name", "必要"}, {"amount", 90}, {"pct", 74.7}},
                                           QJsonObject{{"name", "其他"}, {"amount", 30.5}, {"pct", 25.3}}}},
                  {"by_group", QJsonArray{QJsonObject{{"name", "餐饮"}, {"amount", 90}},
                                          QJsonObject{{"name", "交通"}, {"amount", 30.5}}}},
                  {"by_cat", QJsonArray{QJsonObject{{"name", "午饭"}, {"amount", 90}, {"group", "餐饮"}}}},
                  {"by_income_cat", QJsonArray{}},
                  {"by_day_expense", QJsonArray{QJsonObject{{"date", "2026-03-02"}, {"amount", 40}},
                                                QJsonObject{{"date", "2026-03-05"}, {"amount", 80.5}}}},
                  {"expense_count", 7},     {"income_count", 1}};
    // An override replaces the key's whole value. Passing by_day_expense with one entry therefore
    // removes both default days instead of adding a third.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        o[it.key()] = it.value();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The number of entries tells how many loads have reached the server, and the last one tells which
// range was asked for. The query text is compared as received, with end before start.
std::vector<std::string> analysisQueries(const FakeServer& server)
{
    std::vector<std::string> out;
    for (const ReceivedRequest& r : server.requests())
        if (r.method == "GET" && r.path == "/analysis/finance")
            out.push_back(r.query.toStdString());
    return out;
}

//! The writes and reloads sent from request `from` on (the sheet's own line-item read left out).
std::vector<std::string> analysisWrites(const FakeServer& server, std::size_t from)
{
    // Callers take `from` as the size of the request log just before the action, so earlier loads
    // do not show up in the order.
    std::vector<std::string> order;
    const std::vector<ReceivedRequest> all = server.requests();
    for (std::size_t i = from; i < all.size(); ++i)
        if (!all[i].path.endsWith("/items"))
            order.push_back((all[i].method + " " + all[i].path).toStdString());
    return order;
}

class DemoAnalysisScreen : public FinanceStandinTest {
protected:
    void SetUp() override
    {
        FinanceStandinTest::SetUp();
        // The list is built from the ledger in the store, not from the analysis reply, so the
        // ledger must be loaded before the screen is shown.
        await(app->finance().refreshAll());
    }
};

TEST_F(DemoAnalysisScreen, FirstShowLoadsThisMonthThenTheSectionsAndTheChipsNarrowTheList)
{
    // Goes through the sub-screen host instead of building the view directly, so the test also
    // covers that the key "analysis" leads to this page.
    FinanceSubScreenView section(*app, QStringLiteral("analysis"), FinanceScreenContext{&clock});
    auto* view = qobject_cast<FinanceAnalysisView*>(section.page());
    ASSERT_TRUE(view);
    section.resize(1100, 800);
    section.show();
    // The range runs from the first of the month to the clock's today and not to the month's end.
    EXPECT_EQ(view->model().range(), (AnalysisRange{QDate(2025, 3, 1), QDate(2025, 3, 12), QStringLiteral("本月")}));
    // Checked straight after show, before the test waits on anything, while the first load is
    // still under way.
    EXPECT_TRUE(analysisShown(*view, "analysisLoading"));
    EXPECT_TRUE(showsText(view, QStringLiteral("加载分析…")));

    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    EXPECT_FALSE(analysisShown(*view, "analysisPlaceholders"));
    const QStringList titles = analysisCardTitles(*view);
    // A lower bound, because the nature, group and day cards depend on whether the demo data fills
    // them.
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles[0], view->model().data()->label);
    EXPECT_TRUE(titles.contains(QStringLiteral("按归属")));
    EXPECT_TRUE(titles.contains(QStringLiteral("每日支出")));

    // The demo household books for both people and for both together.
    const std::size_t all = view->model().transactions().size();
    // An empty list would let the loop below pass without checking a row.
    ASSERT_GT(all, 0u);
    EXPECT_EQ(listTitle(*view), QStringLiteral("全部消费 · %1 笔").arg(all));
    // Rows without an owner pass as well, since an absent owner differs from "Selka".
    for (const Transaction& t : view->model().transactions())
        EXPECT_NE(t.owner, QStringLiteral("Selka")) << t.id;
    QTest::mouseClick(view->ownerChip(OwnerFilter::selka), Qt::LeftButton);
    // A copy, so the checks and the title's count refer to the list as it was under the partner
    // chip.
    const std::vector<Transaction> partner = view->model().transactions();
    ASSERT_FALSE(partner.empty()) << "the demo partner has rows";
    for (const Transaction& t : partner)
        EXPECT_EQ(t.owner, QStringLiteral("Selka")) << t.id;
    EXPECT_EQ(listTitle(*view), QStringLiteral("全部消费 · %1 笔").arg(partner.size()));
    QTest::mouseClick(view->ownerChip(OwnerFilter::shared), Qt::LeftButton);
    EXPECT_FALSE(view->model().transactions().empty()) << "the demo has shared rows";
    // Returns to the starting chip so the picture shows the screen's usual state.
    QTest::mouseClick(view->ownerChip(OwnerFilter::all), Qt::LeftButton);
    financeShots(*view, QStringLiteral("FinanceAnalysisView-demo"), QSize(1100, 800));
}

class ScriptedAnalysisScreen : public FinanceFakeTest {
protected:
    // The routes must be in place before refreshAll reads them, and the clock must be set before a
    // test builds a view or model, because the first range comes from it: 1 to 10 March 2026.
    void SetUp() override
    {
        serveCategoryLedger(server, R"([{"id":1,"name":"餐饮","color":"#F97316"},{"id":2,"name":"买菜"}])");
        server.on("GET", "/finance/transactions", FakeReply::json(ledger()));
        await(app->finance().refreshAll());
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
    }

    // Ids descend as in the store, and the rows differ in the rule they exercise. 44 is negative
    // but marked as an expense, 41 and 39 have no owner and count as Arvel's, and 39 sits on the
    // first day of the range. Tests rely on the positions, such as 41 at index 5, so a new row
    // belongs below it or those indexes must change.
    virtual QByteArray ledger() const
    {
        return R"([
          {"id":46,"date":"2026-03-11","amount":9,"owner":"Arvel","description_cn":"明天"},
          {"id":45,"date":"2026-03-10","amount":100,"amount_aud":21,"currency":"CNY","owner":"Arvel","category":"餐饮","description_cn":"火锅"},
          {"id":44,"date":"2026-03-10","amount":-50,"direction":"expense","owner":"shared","description":"Refund fee"},
          {"id":43,"date":"07/03/2026","amount":30,"owner":"Selka","description_cn":"她的"},
          {"id":42,"date":"2026/03/07","amount":12,"description_cn":"坏日期"},
          {"id":41,"date":"2026-03-07","amount":12.5,"category":"买菜","description":"Coles"},
          {"id":40,"date":"2026-03-06","amount":-50,"owner":"Arvel","description_cn":"退款"},
          {"id":39,"date":"2026-03-01","amount":5,"description_cn":"月初"}
        ])";
    }

    // Showing the view starts its first load, so a test registers its analysis reply before
    // calling this.
    std::unique_ptr<FinanceAnalysisView> showView()
    {
        auto view = std::make_unique<FinanceAnalysisView>(*app, clock);
        view->resize(1100, 800);
        view->show();
        return view;
    }
};

TEST_F(ScriptedAnalysisScreen, AFailedFirstLoadOffersRetryAndAFailedReloadKeepsTheSections)
{
    // The held reply keeps the screen in its loading state until the gate opens, so the check and
    // the picture do not race the answer.
    Gate gate;
    server.on("GET", "/analysis/finance", gate.hold(FakeReply::json(R"({"detail":"分析服务暂停"})", 500)));
    auto view = showView();
    EXPECT_TRUE(analysisShown(*view, "analysisLoading"));
    financeShots(*view, QStringLiteral("FinanceAnalysisView-loading"), QSize(1100, 800));
    gate.open();
    WAIT_TRUE(analysisShown(*view, "analysisError"), 10000);
    // Registered after the error is on screen, so the failed reply has been used up and the retry
    // gets the good one.
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("三月"))));
    // Exactly one query shows that a failed load is not repeated by itself and that the retry
    // needs the click.
    EXPECT_EQ(analysisQueries(server), (std::vector<std::string>{"end=2026-03-10&start=2026-03-01"}));
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("加载失败")));
    EXPECT_EQ(view->findChild<QLabel*>("analysisErrorMessage")->text(), QStringLiteral("分析服务暂停"));
    financeShots(*view, QStringLiteral("FinanceAnalysisView-error"), QSize(1100, 800));

    QTest::mouseClick(view->findChild<QAbstractButton*>("analysisRetry"), Qt::LeftButton);
    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    EXPECT_EQ(analysisCardTitles(*view).first(), QStringLiteral("三月"));

    server.on("GET", "/analysis/finance", FakeReply::json(R"({"detail":"又坏了"})", 500));
    QTest::mouseClick(view->rangeBar()->presetPill(AnalysisRange::Preset::ThisWeek), Qt::LeftButton);
    // The third query follows the failed load and the retry. Waiting for it first makes sure the
    // new load has begun, so the wait for isLoading to end cannot finish on the state before it.
    WAIT_EQ(analysisQueries(server).size(), std::size_t(3), 10000);
    WAIT_TRUE(!view->model().isLoading(), 10000);
    // The model records the error even though the screen goes on showing the earlier sections. The
    // error card is for the case where there is no analysis to show.
    EXPECT_EQ(view->model().loadError(), QStringLiteral("又坏了"));
    EXPECT_TRUE(analysisShown(*view, "analysisSections")) << "the last analysis stays";
    EXPECT_FALSE(analysisShown(*view, "analysisError"));
    EXPECT_EQ(analysisCardTitles(*view).first(), QStringLiteral("三月"));
    // The range bar follows the choice and not the last successful load, so this week is lit while
    // the cards still show March.
    EXPECT_TRUE(view->rangeBar()->range().isLit(AnalysisRange::Preset::ThisWeek));
}

TEST_F(ScriptedAnalysisScreen, AnAnswerForARangeLeftBehindIsDropped)
{
    Gate gate;
    server.on("GET", "/analysis/finance", gate.hold(FakeReply::json(analysisReply(QStringLiteral("本月旧")))));
    FinanceAnalysisModel model(*app, clock);
    // The task is kept so the test can later wait until the late answer has been handled.
    QCoro::Task<void> first = model.load();
    // The first request must have reached the server before the route is replaced, or it could be
    // given the new reply and there would be no late answer.
    WAIT_EQ(analysisQueries(server).size(), std::size_t(1), 10000);
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("本周"))));
    // Changing the range starts a load of its own, without a call to load().
    model.setRange(AnalysisRange::preset(AnalysisRange::Preset::ThisWeek, QDate(2026, 3, 10)));
    WAIT_TRUE(model.data().has_value(), 10000);
    gate.open();
    // Waiting for the first load to finish puts the checks after the late answer. Without it they
    // could pass simply because that answer had not arrived yet.
    await(std::move(first));
    EXPECT_EQ(model.data()->label, QStringLiteral("本周")) << "the month's answer came last but was asked first";
    // Dropping the late answer must not leave the loading flag set.
    EXPECT_FALSE(model.isLoading());
}

TEST_F(ScriptedAnalysisScreen, EmptyListsLeaveTheLabelMemberAndListCards)
{
    // Empty lists remove the nature, group and daily cards altogether, while the label, member and
    // list cards do not depend on them. The list card is filled from the ledger.
    server.on("GET", "/analysis/finance",
              FakeReply::json(analysisReply(QStringLiteral("三月"), QJsonObject{{"by_nature", QJsonArray{}},
                                                                             {"by_group", QJsonArray{}},
                                                                             {"by_day_expense", QJsonArray{}},
                                                                             {"shared_expense", 0}})));
    auto view = showView();
    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    EXPECT_EQ(analysisCardTitles(*view), (QStringList{QStringLiteral("三月"), QStringLiteral("按归属"),
                                                      listTitle(*view)}));
    EXPECT_FALSE(analysisShown(*view, "memberChipShared"));
}

TEST_F(ScriptedAnalysisScreen, TheCardsShowTheRecordAndAGroupStaysUnfoldedAcrossRanges)
{
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("三月"))));
    auto view = showView();
    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    EXPECT_TRUE(showsText(view.get(), QStringLiteral("38%")));
    EXPECT_TRUE(analysisShown(*view, "memberChipShared"));
    EXPECT_TRUE(analysisShown(*view, "trendChart"));
    // Labels are month and day without padding.
    EXPECT_EQ(view->findChild<charts::BarChart*>("trendChart")->xLabels(),
              (QStringList{QStringLiteral("3/2"), QStringLiteral("3/5")}));
    EXPECT_FALSE(analysisShown(*view, "groupCategories"));
    // The first group row is 餐饮, which has the one category of the record.
    qobject_cast<QAbstractButton*>(shownInOrder(view.get(), "groupRow").front())->click();
    WAIT_TRUE(analysisShown(*view, "groupCategories"), 5000);

    // The list is not empty, but its single day is in a form the trend does not read. The daily
    // card therefore stays and shows its no-data text, unlike the empty list, which removes the
    // card.
    server.on("GET", "/analysis/finance",
              FakeReply::json(analysisReply(QStringLiteral("本周"), QJsonObject{{"by_day_expense", QJsonArray{QJsonObject{
                                                                                     {"date", "07/03/2026"}, {"amount", 3}}}}})));
    QTest::mouseClick(view->rangeBar()->presetPill(AnalysisRange::Preset::ThisWeek), Qt::LeftButton);
    WAIT_EQ(analysisCardTitles(*view).first(), QStringLiteral("本周"), 10000);
    EXPECT_TRUE(analysisShown(*view, "groupCategories")) << "餐饮 is still unfolded";
    EXPECT_TRUE(analysisShown(*view, "trendNoData"));
    // The row is looked up again because the cards were replaced for the new range, and the row
    // clicked before may be a hidden leftover.
    qobject_cast<QAbstractButton*>(shownInOrder(view.get(), "groupRow").front())->click();
    WAIT_TRUE(!analysisShown(*view, "groupCategories"), 5000);
}

TEST_F(ScriptedAnalysisScreen, TheListFollowsTheChipsWithoutARequest)
{
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("三月"))));
    auto view = showView();
    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    TransactionListModel* rows = qobject_cast<TransactionListModel*>(view->list()->model());
    // Reads the list's own model at each call, so it tells what the list holds and not just what
    // the analysis model would return.
    const auto shownIds = [&] {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < rows->rowCount(); ++i)
            ids.push_back(rows->row(i).tx.id);
        return ids;
    };
    // 46 is tomorrow, 43 the partner's, 42 an unreadable day, 40 income.
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{45, 44, 41, 39}));
    EXPECT_EQ(listTitle(*view), QStringLiteral("全部消费 · 4 笔"));
    // A row in another currency leads with its original amount and puts the Australian dollars
    // second: 100 CNY above A$21.00.
    EXPECT_EQ(rows->row(0).texts.mainAmount, QStringLiteral("¥100.00"));
    EXPECT_EQ(rows->row(0).texts.secondAmount, QStringLiteral("A$21.00"));
    // The direction makes this an expense, yet the amount keeps its stored sign.
    EXPECT_EQ(rows->row(1).texts.mainAmount, QStringLiteral("-A$50.00"));
    EXPECT_FALSE(rows->row(1).texts.isIncome);
    EXPECT_EQ(rows->row(2).texts.categoryBreadcrumb, QStringLiteral("买菜"));
    EXPECT_EQ(rows->row(2).texts.displayDate, QStringLiteral("3月7日"));

    // Counted before the chips are clicked and compared at the end: they filter the loaded ledger
    // and ask the server for nothing.
    const std::size_t asked = analysisQueries(server).size();
    QTest::mouseClick(view->ownerChip(OwnerFilter::selka), Qt::LeftButton);
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{43}));
    EXPECT_EQ(listTitle(*view), QStringLiteral("全部消费 · 1 笔"));
    EXPECT_TRUE(view->ownerChip(OwnerFilter::selka)->isSelected());
    QTest::mouseClick(view->ownerChip(OwnerFilter::shared), Qt::LeftButton);
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{44}));
    QTest::mouseClick(view->ownerChip(OwnerFilter::me), Qt::LeftButton);
    // 41 and 39 have no owner and so count as Arvel's, while the shared 44 is listed under "all"
    // but not here.
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{45, 41, 39}));
    EXPECT_EQ(analysisQueries(server).size(), asked);
}

TEST_F(ScriptedAnalysisScreen, HandOversTakeOnlyFinanceRangesAndTheBackBarReturns)
{
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("三月"))));
    // The last field names the screen the range is meant for. This view may consume ranges marked
    // "finance" and must leave the others pending.
    const AppState::AnalysisRange timeRange{QStringLiteral("2026-02-01"), QStringLiteral("2026-02-07"), QStringLiteral("二月"),
                                            QStringLiteral("time")};
    // Range and way back are set before the view exists, so the test covers what the view picks up
    // when it is first shown.
    app->setPendingAnalysisRange(timeRange);
    const AppState::NavIntent report{QStringLiteral("reports"), QStringLiteral("viewer-weekly")};
    app->setAnalysisReturn(report);
    auto view = showView();
    WAIT_EQ(analysisQueries(server).size(), std::size_t(1), 10000);
    EXPECT_EQ(app->pendingAnalysisRange(), timeRange) << "another screen's range stays";
    EXPECT_TRUE(view->backBar()->isVisibleTo(view.get()));

    app->setPendingAnalysisRange(AppState::AnalysisRange{QStringLiteral("2026-02-01"), QStringLiteral("2026-02-07"),
                                                         QStringLiteral("二月"), QStringLiteral("finance")});
    // There is no wait here: a visible view takes the range and clears it within the call that
    // sets it.
    EXPECT_FALSE(app->pendingAnalysisRange());
    EXPECT_EQ(view->model().range(), (AnalysisRange{QDate(2026, 2, 1), QDate(2026, 2, 7), QStringLiteral("二月")}));
    WAIT_EQ(analysisQueries(server).back(), std::string("end=2026-02-07&start=2026-02-01"), 10000);
    EXPECT_TRUE(view->rangeBar()->range().isCustom());

    // An equal range is still cleared from the app state but starts no load. The one with slashes
    // cannot be read, so it is cleared too and the February range stays.
    const std::size_t asked = analysisQueries(server).size();
    app->setPendingAnalysisRange(AppState::AnalysisRange{QStringLiteral("2026-02-01"), QStringLiteral("2026-02-07"),
                                                         QStringLiteral("二月"), QStringLiteral("finance")});
    EXPECT_FALSE(app->pendingAnalysisRange());
    app->setPendingAnalysisRange(AppState::AnalysisRange{QStringLiteral("2026/02/01"), QStringLiteral("2026-02-07"),
                                                         QStringLiteral("坏"), QStringLiteral("finance")});
    EXPECT_FALSE(app->pendingAnalysisRange()) << "a hand-over that does not read is dropped";
    EXPECT_EQ(view->model().range().label, QStringLiteral("二月"));
    // Lets the February load finish first, so the count is taken once the view has come to rest.
    WAIT_TRUE(!view->model().isLoading(), 10000);
    EXPECT_EQ(analysisQueries(server).size(), asked) << "an equal or broken range sends nothing";

    // A range for another screen is pending again, and going back clears even that one. The click
    // also uses up the way back and turns it into the navigation intent.
    app->setPendingAnalysisRange(timeRange);
    QTest::mouseClick(view->backBar(), Qt::LeftButton);
    EXPECT_FALSE(app->pendingAnalysisRange());
    EXPECT_FALSE(app->analysisReturn());
    EXPECT_EQ(app->navIntent(), report);

    app->setAnalysisReturn(report);
    view->hide();
    EXPECT_FALSE(app->analysisReturn()) << "leaving the screen forgets the way back";
}

TEST_F(ScriptedAnalysisScreen, ASaveSendsTheLedgersDayPatchesTheRowAtOnceThenRefreshesAndReloads)
{
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("三月"))));
    // While the gate is closed the server has not confirmed the change, so whatever the list shows
    // until then comes from the local patch.
    Gate gate;
    server.on("PUT", "/finance/transactions/41", gate.hold(FakeReply::json(R"({"ok":true})")));
    auto view = showView();
    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    TransactionListModel* rows = qobject_cast<TransactionListModel*>(view->list()->model());
    // Row 2 of the list is id 41, after 45 and 44. Stopping here keeps the test from editing
    // another row if the order changes.
    ASSERT_EQ(rows->row(2).tx.id, 41);
    view->openEdit(rows->row(2).tx);
    ASSERT_TRUE(view->editSheet());
    EXPECT_EQ(view->editSheet()->windowTitle(), QStringLiteral("编辑交易 · #41"));
    EXPECT_EQ(view->editSheet()->saveButton()->text(), QStringLiteral("保存"));
    // Marks the place in the request log from which the save's own traffic is read.
    const std::size_t before = server.requests().size();
    QAbstractButton* dining = nullptr;
    for (QAbstractButton* chip : view->editSheet()->categoryChips())
        if (chip->text().contains(QStringLiteral("餐饮")))
            dining = chip;
    ASSERT_TRUE(dining);
    QTest::mouseClick(dining, Qt::LeftButton);
    QTest::mouseClick(view->editSheet()->saveButton(), Qt::LeftButton);
    // The sheet closes while the PUT is still held, so saving does not keep it open until the
    // answer.
    WAIT_TRUE(!view->editSheet(), 5000);
    // The store's patch shows before the server has answered.
    WAIT_EQ(rows->row(2).texts.categoryBreadcrumb, QStringLiteral("餐饮"), 5000);
    gate.open();
    // The second query is the reload after the save. Once it has arrived, the order of the
    // requests can be read in full.
    WAIT_EQ(analysisQueries(server).size(), std::size_t(2), 10000);

    const std::vector<std::string> order = analysisWrites(server, before);
    // The first two requests and the last are fixed. Others may come between them, since the
    // refresh can read more than the transactions.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "PUT /finance/transactions/41");
    EXPECT_EQ(order[1], "GET /finance/transactions");
    EXPECT_EQ(order.back(), "GET /analysis/finance") << "the cards reload after the ledger";
    ReceivedRequest put;
    for (const ReceivedRequest& r : server.requests())
        if (r.method == "PUT")
            put = r;
    const QJsonObject body = QJsonDocument::fromJson(put.body).object();
    // The row is stored as 2026-03-07, but a day that passes through the draft goes out in
    // day-first form.
    EXPECT_EQ(body.value("date").toString(), QStringLiteral("07/03/2026"));
    EXPECT_EQ(body.value("category").toString(), QStringLiteral("餐饮"));
    EXPECT_FALSE(body.contains("description")) << "the merchant text is left alone";
    EXPECT_FALSE(body.contains("description_cn"));
}

TEST_F(ScriptedAnalysisScreen, TheDeleteAlertCancelsOrDeletesThenRefreshesAndReloads)
{
    server.on("GET", "/analysis/finance", FakeReply::json(analysisReply(QStringLiteral("三月"))));
    server.on("DELETE", "/finance/transactions/41", FakeReply::json(R"({"ok":true})"));
    auto view = showView();
    WAIT_TRUE(analysisShown(*view, "analysisSections"), 10000);
    // A copy taken at index 5 of the whole store, which still includes the rows the list leaves
    // out. It has to be a copy because the delete changes the store while the row is still needed.
    const Transaction row = app->finance().transactions()[5];
    ASSERT_EQ(row.id, 41);

    view->openEdit(row);
    // Delete in the sheet does not send anything yet: it closes the sheet and raises the alert.
    QTest::mouseClick(view->editSheet()->deleteButton(), Qt::LeftButton);
    WAIT_TRUE(!view->editSheet(), 5000);
    ASSERT_TRUE(view->deleteAlert());
    EXPECT_EQ(view->deleteAlert()->text(), QStringLiteral("删除这笔交易？"));
    QTest::mouseClick(view->deleteAlert()->findChild<QPushButton*>("cancelDelete"), Qt::LeftButton);
    WAIT_TRUE(!view->deleteAlert(), 5000);
    EXPECT_EQ(view->model().transactions().size(), 4u) << "取消 keeps the row";

    const std::size_t before = server.requests().size();
    // Raises the same alert without going through the sheet.
    view->askDelete(row);
    QTest::mouseClick(view->deleteAlert()->findChild<QPushButton*>("confirmDelete"), Qt::LeftButton);
    // Checked without waiting, so the row must leave the store within the click, before the
    // server's answer is handled.
    EXPECT_EQ(view->model().transactions().size(), 3u) << "the row goes at once";
    WAIT_EQ(analysisQueries(server).size(), std::size_t(2), 10000);
    // The exact list also shows that the cancelled attempt left no write behind it and that the
    // cards reload after the ledger, so their figures include the deletion.
    EXPECT_EQ(analysisWrites(server, before), (std::vector<std::string>{"DELETE /finance/transactions/41", "GET /finance/transactions",
                                                                        "GET /analysis/finance"}));
}

} // namespace
} // namespace kovalt::test
