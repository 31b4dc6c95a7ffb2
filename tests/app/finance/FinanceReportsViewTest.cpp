// SPDX-License-Identifier: MIT
// The spending report sheet as a user sees it: over small scripted ledgers for bookkeeping rows,
// signs, empty categories and empty ranges, the range picker and a store that changes while the
// sheet is open, and over the stand-in's demo ledger from the ledger's "更多报告" button.
#include "app/finance/reports/FinanceReportsView.h"
#include "app/finance/FinanceSubScreen.h"
#include "app/finance/FinanceView.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/charts/BarCharts.h"
#include "app/kit/charts/RadialCharts.h"
#include "tests/app/finance/FinanceAccountsFixture.h"
#include "tests/app/finance/FinanceScreenFixture.h"

#include <QDialog>
#include <QJsonArray>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

namespace kovalt::test {
namespace {

// Builds one transaction as the server would send it. An absent optional leaves its key out of the
// object, which is not the same as passing "": a row without a category is expected under "未分类",
// while a row with an empty one gets a slice of its own. Positive amounts are spending and
// negative ones income. Dates may be written day first (05/03/2025) or as ISO (2025-03-05), and
// the tests mix both on purpose-built rows.
QJsonObject reportTx(int id, const char* date, double amount, const char* currency, std::optional<const char*> category,
                     std::optional<const char*> description, std::optional<double> fxRate = std::nullopt)
{
    QJsonObject o{{"id", id}, {"date", date}, {"amount", amount}, {"currency", currency}};
    if (category)
        o.insert("category", QString::fromUtf8(*category));
    if (description)
        o.insert("description", QString::fromUtf8(*description));
    if (fxRate)
        o.insert("fx_rate", *fxRate);
    return o;
}

//! Widgets of one name under `root`, shown ones only, top to bottom then left to right.
template <class T = QWidget>
std::vector<T*> reportShownNamed(QWidget* root, const char* name)
{
    std::vector<T*> found;
    // isVisibleTo(root) asks whether the widget would show if root did, so the result does not
    // depend on root itself being on screen.
    for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
        if (w->isVisibleTo(root))
            found.push_back(w);
    // findChildren follows the object tree, not the layout, so reading order has to come from the
    // widgets' positions. That relies on the layout having placed them. Left to right decides only
    // between widgets whose tops are at exactly the same height.
    std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint());
        const QPoint pb = b->mapToGlobal(QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

//! What a report shows, read off its widgets.
struct ReportShown {
    // Label and value of each tile, in reading order; tests index into it, with the total at 0,
    // the row count at 1 and the average at 2.
    std::vector<std::pair<QString, QString>> tiles;
    QStringList legend;
    // Chart values as plotted, one per bar, matching barLabels by index.
    std::vector<double> bars;
    QStringList barLabels;
    QStringList titles;
    // Text in each row's own currency, unlike the tiles, which add everything up in A$.
    QStringList amounts;
    QString categoryEmpty; //!< the category card's empty text, if shown
    QString trendEmpty;
    QString topEmpty;
    //! The top card's body alternates row and divider, a divider last.
    bool dividerAfterEachRow = false;
};

// Returns the text of the first shown empty box that holds a label, or an empty string when there
// is none, so isEmpty() on the result means the card shows content. The card must not be null.
QString reportEmptyTextIn(QWidget* card)
{
    for (QWidget* box : reportShownNamed(card, "emptyText"))
        if (auto* label = box->findChild<QLabel*>())
            return label->text();
    return {};
}

// Takes a snapshot by value: nothing in it changes when the view does, so a test reads again after
// each click or reload. The three cards must exist, and each shown tile must have both its labels,
// since they are dereferenced directly.
ReportShown readReport(FinanceReportsView* view)
{
    ReportShown s;
    for (QWidget* tile : reportShownNamed(view, "kpiTile"))
        s.tiles.emplace_back(tile->findChild<QLabel*>(QStringLiteral("kpiLabel"))->text(),
                             tile->findChild<QLabel*>(QStringLiteral("kpiValue"))->text());
    for (QWidget* chip : reportShownNamed(view, "legendChip"))
        s.legend << chip->accessibleName();
    if (auto bars = reportShownNamed<charts::BarChart>(view, "trendBars"); !bars.empty()) {
        for (const auto& bar : bars.front()->bars())
            s.bars.push_back(bar.value);
        s.barLabels = bars.front()->xLabels();
    }
    // fullText() gives the whole title even where the label on screen is cut short.
    for (auto* title : reportShownNamed<LineLimitedLabel>(view, "topTitle"))
        s.titles << title->fullText();
    for (QLabel* amount : reportShownNamed<QLabel>(view, "topAmount"))
        s.amounts << amount->text();
    s.categoryEmpty = reportEmptyTextIn(view->findChild<QWidget*>(QStringLiteral("categoryCard")));
    s.trendEmpty = reportEmptyTextIn(view->findChild<QWidget*>(QStringLiteral("trendCard")));
    s.topEmpty = reportEmptyTextIn(view->findChild<QWidget*>(QStringLiteral("topCard")));
    if (auto* body = view->findChild<QWidget*>(QStringLiteral("topRows")); body && body->layout()) {
        QLayout* rows = body->layout();
        // Four transactions make eight layout items, row and divider in turn, so an odd count
        // already breaks the pattern. An empty layout also yields false, as does a spacer or
        // stretch, whose widget() is null.
        bool alternates = rows->count() > 0 && rows->count() % 2 == 0;
        for (int i = 0; alternates && i < rows->count(); ++i) {
            QWidget* w = rows->itemAt(i)->widget();
            alternates = w && w->objectName() == (i % 2 == 0 ? QStringLiteral("topRow") : QStringLiteral("topDivider"));
        }
        s.dividerAfterEachRow = alternates;
    }
    return s;
}

using ReportTiles = std::vector<std::pair<QString, QString>>;

// Runs the sheet against replies scripted by the test and a clock that stands still. A test calls
// load() first and open() second; calling load() again while the sheet is open plays the part of a
// store that changes underneath it.
class FinanceReportsSheet : public FinanceScreenTest {
protected:
    void load(const QJsonArray& rows)
    {
        // All four replies are scripted before refreshAll(), which is awaited so that the rows are
        // in the store when load() returns.
        server.on("GET", "/finance/categories", FakeReply::json("[]"));
        server.on("GET", "/finance/transactions", FakeReply::json(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
        await(store->refreshAll());
        // Checks that every scripted row reached the store, so a wrong total later on points at
        // the report and not at a row lost in parsing.
        ASSERT_EQ(store->transactions().size(), std::size_t(rows.size()));
    }
    void open()
    {
        sheet = FinanceReportsView::openSheet(*store, clock, nullptr);
        view = sheet->findChild<FinanceReportsView*>();
        ASSERT_TRUE(view);
    }
    // The sheet works on the fixture's store, so it is deleted before the base class tears down.
    // If closing it has already destroyed it, the QPointer is null and the delete does nothing.
    void TearDown() override
    {
        delete sheet;
        FinanceScreenTest::TearDown();
    }

    //! 15:00 on the 12th of March 2025 in the device's zone (the test main's UTC).
    TestClock clock{QDateTime(QDate(2025, 3, 12), QTime(15, 0), QTimeZone::systemTimeZone())};
    QPointer<QDialog> sheet;
    // Belongs to the sheet and is set by open(); unlike the QPointer it does not clear itself when
    // the sheet goes.
    FinanceReportsView* view = nullptr;
};

// Six rows go in and four count: the transfer and the balance adjustment drop out of the tiles,
// ring, bars and top list alike. The sum of 6.3 shows as A$6 and the average, 6.3 / 4 = 1.575, as
// A$2, so tiles round to whole dollars.
TEST_F(FinanceReportsSheet, BookkeepingCountsNowhereWhileIncomeAndOtherCurrenciesCount)
{
    load({reportTx(9, "05/03/2025", 128, "CNY", "购物", "Taobao order", 0.5),
          reportTx(8, "2025-03-05", -100, "AUD", "工资", "Salary"),
          reportTx(7, "04/03/2025", 500, "AUD", "转账", "Move to savings"),
          reportTx(6, "03/03/2025", 30, "AUD", std::nullopt, std::nullopt),
          reportTx(5, "2025-03-03", 12.3, "EUR", "", "Museum"),
          reportTx(4, "06/03/2025", 40, "AUD", "余额调整", "Fix")});
    open();
    const ReportShown s = readReport(view);
    // 64 (128 CNY at 0.5) - 100 + 30 + 12.3 over four rows.
    EXPECT_EQ(s.tiles, (ReportTiles{{"总支出 (A$)", "A$6"}, {"笔数", "4"}, {"均价", "A$2"}, {"含 CNY", "1 笔"}}));
    EXPECT_EQ(s.legend, (QStringList{"购物", "未分类", ""})) << "income has no slice; the empty category has its own";
    auto* ring = view->findChild<charts::DonutChart*>(QStringLiteral("categoryRing"));
    ASSERT_TRUE(ring);
    // Slices of 64, 30 and 12.3, largest first; the salary's category sums to -100 and gets none.
    EXPECT_EQ(ring->slices().size(), 3u);
    EXPECT_EQ(ring->slices()[1].value, 30);
    EXPECT_EQ(ring->size(), QSize(220, 220));
    ring->resize(220, 220);
    EXPECT_DOUBLE_EQ(ring->thickness(), (220 - 4) / 4.0) << "the hole is half the ring's radius";
    // The 3rd: 30 + 12.3; the 5th: 64 - 100 stands at 0.
    ASSERT_EQ(s.bars.size(), 2u);
    EXPECT_NEAR(s.bars[0], 42.3, 1e-9);
    EXPECT_EQ(s.bars[1], 0);
    // Only days with counted rows get a bar. The 4th and the 6th hold nothing but bookkeeping and
    // are absent, not drawn as 0.
    EXPECT_EQ(s.barLabels, (QStringList{"3/3", "3/5"}));
    EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("trendBars"))->height(), 180);
    EXPECT_EQ(s.titles, (QStringList{"Taobao order", "—", "Museum", "Salary"}));
    EXPECT_EQ(s.amounts, (QStringList{"¥128.00", "A$30.00", "EUR 12.30", "A$-100.00"}));
    EXPECT_TRUE(s.dividerAfterEachRow);
    EXPECT_TRUE(s.categoryEmpty.isEmpty() && s.trendEmpty.isEmpty() && s.topEmpty.isEmpty());
}

// The salary sums to -3850, and the refund and the shoes cancel to 0, so no category is left to
// draw. The tiles still carry the sign, with -3850 / 3 shown as A$-1283, while both days' bars
// stand at 0.
TEST_F(FinanceReportsSheet, WhenNoCategorySumsAboveZeroOnlyTheRingIsEmpty)
{
    load({reportTx(3, "10/03/2025", -3850, "AUD", "工资", "Salary"), reportTx(2, "2025-03-11", -20, "AUD", "购物", "Refund"),
          reportTx(1, "11/03/2025", 20, "AUD", "购物", "Shoes")});
    open();
    const ReportShown s = readReport(view);
    EXPECT_EQ(s.categoryEmpty, QStringLiteral("此范围内无数据"));
    EXPECT_TRUE(s.legend.isEmpty());
    EXPECT_FALSE(view->findChild<charts::DonutChart*>());
    EXPECT_EQ(s.tiles, (ReportTiles{{"总支出 (A$)", "A$-3850"}, {"笔数", "3"}, {"均价", "A$-1283"}}));
    EXPECT_EQ(s.bars, (std::vector<double>{0, 0}));
    EXPECT_EQ(s.titles, (QStringList{"Shoes", "Refund", "Salary"}));
    EXPECT_TRUE(s.dividerAfterEachRow);
}

// The two rows sit just outside March 2025: one on the last day of February, the other in March of
// the year before, which a check on the month alone would let in. With no rows the average must
// read A$0, and the CNY tile is absent because the one CNY row is out of range.
TEST_F(FinanceReportsSheet, AnEmptyRangeShowsZerosAndTheEmptyTexts)
{
    load({reportTx(2, "28/02/2025", 80, "CNY", "购物", "Last month"), reportTx(1, "2024-03-05", 15, "AUD", "餐饮", "Last year")});
    open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("消费报告"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(720, 820));
    const ReportShown s = readReport(view);
    EXPECT_EQ(s.tiles, (ReportTiles{{"总支出 (A$)", "A$0"}, {"笔数", "0"}, {"均价", "A$0"}}));
    EXPECT_EQ(s.categoryEmpty, QStringLiteral("此范围内无数据"));
    EXPECT_EQ(s.trendEmpty, QStringLiteral("无数据"));
    EXPECT_EQ(s.topEmpty, QStringLiteral("无数据"));
    EXPECT_TRUE(s.titles.isEmpty() && s.bars.empty());
    financeShots(*sheet, QStringLiteral("FinanceReportsView-empty"), QSize(720, 820));

    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    // Closing may destroy the dialog or merely hide it; the QPointer lets the test accept either.
    EXPECT_TRUE(!sheet || !sheet->isVisible());
}

// Clicks through the five ranges over four rows spaced so that the ranges pick different sets,
// then swaps the ledger under the open sheet. Expected titles run from the largest amount down,
// which here is also oldest first.
TEST_F(FinanceReportsSheet, ThePickerChoosesOneRangeAndTheSheetFollowsTheStore)
{
    load({reportTx(4, "12/03/2025", 10, "AUD", "餐饮", "Today"), reportTx(3, "05/03/2025", 20, "AUD", "餐饮", "A week ago"),
          reportTx(2, "20/02/2025", 30, "AUD", "餐饮", "Last month"), reportTx(1, "2025-01-02", 40, "AUD", "餐饮", "January")});
    open();
    auto* picker = view->findChild<QWidget*>(QStringLiteral("rangePicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("范围"));
    QStringList labels;
    for (QAbstractButton* b : reportShownNamed<QAbstractButton>(view, "rangeButton"))
        labels << b->text();
    EXPECT_EQ(labels, (QStringList{"本月", "上月", "近 7 天", "近 30 天", "今年"}));

    struct Step {
        ReportRange range;
        const char* count;
        QStringList titles;
    };
    // Seven days back from 15:00 on the 12th is 15:00 on the 5th, so the row dated the 5th stays
    // out. Thirty days back is the 10th of February, which takes in the 20th but not January. This
    // month comes last because the reload below is checked in that range.
    const std::vector<Step> steps{{ReportRange::last7d, "1", {"Today"}}, // the 5th at 15:00 is before the cutoff
                                  {ReportRange::lastMonth, "1", {"Last month"}},
                                  {ReportRange::last30d, "3", {"Last month", "A week ago", "Today"}},
                                  {ReportRange::ytd, "4", {"January", "Last month", "A week ago", "Today"}},
                                  {ReportRange::thisMonth, "2", {"A week ago", "Today"}}};
    for (const Step& step : steps) {
        const QString name = report::rawValue(step.range);
        QTest::mouseClick(view->rangeButton(step.range), Qt::LeftButton);
        EXPECT_EQ(view->model().range(), step.range) << name.toStdString();
        // Exactly one button may be checked after each click, so the others are tested too.
        for (const ReportRange other : kReportRanges)
            EXPECT_EQ(view->rangeButton(other)->isChecked(), other == step.range) << name.toStdString();
        const ReportShown s = readReport(view);
        ASSERT_GE(s.tiles.size(), 3u) << name.toStdString();
        EXPECT_EQ(s.tiles[1].second, QString::fromLatin1(step.count)) << name.toStdString();
        EXPECT_EQ(s.titles, step.titles) << name.toStdString();
    }

    // A row booked elsewhere shows without reopening, in the chosen range.
    load({reportTx(5, "2025-03-10", 55, "CNY", "购物", "Booked elsewhere"), reportTx(4, "12/03/2025", 10, "AUD", "餐饮", "Today"),
          reportTx(3, "05/03/2025", 20, "AUD", "餐饮", "A week ago"), reportTx(2, "20/02/2025", 30, "AUD", "餐饮", "Last month"),
          reportTx(1, "2025-01-02", 40, "AUD", "餐饮", "January")});
    const ReportShown s = readReport(view);
    // The new row has no fx_rate, yet the total moves from 30 to 42, so it is converted to about
    // A$12. That also places it between 20 and 10 in the top list, although its own 55 is the
    // largest number: ranking goes by converted value.
    EXPECT_EQ(s.tiles, (ReportTiles{{"总支出 (A$)", "A$42"}, {"笔数", "3"}, {"均价", "A$14"}, {"含 CNY", "1 笔"}}));
    EXPECT_EQ(s.titles, (QStringList{"A week ago", "Booked elsewhere", "Today"}));
    EXPECT_TRUE(view->rangeButton(ReportRange::thisMonth)->isChecked());
}

// ---- the demo ledger ----------------------------------------------------------------------------

class FinanceReportsDemo : public StandinBackendTest {
protected:
    // The clock is set before signing in, so the day is already fixed when data starts to load.
    // The wait then makes sure that tests begin with a filled ledger.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
        signIn(QStringLiteral("owner"));
        WAIT_TRUE(!app->finance().transactions().empty(), 10000);
    }
};

// Goes through the real button, then compares the report with a count taken from the store itself,
// and finally books a row to see the open sheet catch up.
TEST_F(FinanceReportsDemo, TheLedgersButtonOpensThisMonthsReportThatFollowsNewRows)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FinanceView ledger(*app, FinanceScreenContext{&clock, nullptr});
    ledger.resize(1100, 720);
    ledger.show();
    QTest::mouseClick(ledger.findChild<QAbstractButton*>(QStringLiteral("ledgerReportsButton")), Qt::LeftButton);
    auto* sheet = ledger.findChild<QDialog*>(QStringLiteral("financeReportsSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("消费报告"));
    auto* view = sheet->findChild<FinanceReportsView*>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->rangeButton(ReportRange::thisMonth)->isChecked());

    // Counted here from the ledger itself: March's rows that are not bookkeeping, and its CNY ones.
    const auto counted = [&] {
        std::pair<int, int> n{0, 0};
        for (const Transaction& t : app->finance().transactions()) {
            const std::optional<QDate> day = readFinanceDay(t.date);
            if (!day || day->year() != 2025 || day->month() != 3 || t.category == QStringLiteral("转账") ||
                t.category == QStringLiteral("余额调整"))
                continue;
            ++n.first;
            n.second += t.currency == QStringLiteral("CNY") ? 1 : 0;
        }
        return n;
    };
    const auto [rows, cny] = counted();
    // The fourth tile exists only when the range holds CNY rows, so this has to be true before
    // four tiles are expected and the last one is read.
    ASSERT_GT(cny, 0) << "the demo month has CNY rows";
    const ReportShown s = readReport(view);
    ASSERT_EQ(s.tiles.size(), 4u);
    EXPECT_EQ(s.tiles[0].first, QStringLiteral("总支出 (A$)"));
    EXPECT_EQ(s.tiles[1], (std::pair{QStringLiteral("笔数"), QString::number(rows)}));
    EXPECT_EQ(s.tiles[2].first, QStringLiteral("均价"));
    EXPECT_EQ(s.tiles[3], (std::pair{QStringLiteral("含 CNY"), QStringLiteral("%1 笔").arg(cny)}));
    EXPECT_FALSE(s.legend.isEmpty());
    EXPECT_FALSE(s.legend.contains(QStringLiteral("转账")));
    EXPECT_TRUE(view->findChild<charts::DonutChart*>(QStringLiteral("categoryRing")));
    EXPECT_FALSE(s.bars.empty());
    // The demo month has to keep at least five counted rows for this to hold.
    EXPECT_EQ(s.titles.size(), 5);
    EXPECT_TRUE(s.dividerAfterEachRow);
    financeShots(*sheet, QStringLiteral("FinanceReportsView-demo"), QSize(720, 820));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    financeShots(*sheet, QStringLiteral("FinanceReportsView-demo-bottom"), QSize(720, 820));

    CreateTransactionRequest request;
    request.date = QStringLiteral("2025-03-12");
    // Large enough to lead both the top list and the legend, as checked at the end; a bigger demo
    // row or category in March would break those checks.
    request.amount = 2000;
    request.currency = QStringLiteral("AUD");
    request.category = QStringLiteral("旅行");
    request.description = QStringLiteral("Flights");
    request.description_cn = QStringLiteral("机票");
    request.spender = QStringLiteral("split");
    ASSERT_TRUE(await(app->finance().createTransaction(request)).value);
    await(app->finance().refreshTransactions());
    // The sheet may update some time after the refresh returns, so the report is read afresh on
    // each poll. The size check guards the index, and rows + 1 rests on the count taken before the
    // booking.
    WAIT_TRUE(readReport(view).tiles.size() > 1 && readReport(view).tiles[1].second == QString::number(rows + 1), 10000);
    const ReportShown after = readReport(view);
    // The Chinese description wins over "Flights" as the title, and the amount is the full 2000
    // although the spender is "split".
    EXPECT_EQ(after.titles.front(), QStringLiteral("机票"));
    EXPECT_EQ(after.amounts.front(), QStringLiteral("A$2000.00"));
    EXPECT_EQ(after.legend.front(), QStringLiteral("旅行"));
}

} // namespace
} // namespace kovalt::test
