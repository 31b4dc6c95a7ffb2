// SPDX-License-Identifier: MIT
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/analysis/AnalysisWidgetsModel.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/TestClock.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

// Covers the analysis screens' building blocks in two layers: the plain width and percentage rules
// of AnalysisMath, then the widgets themselves, driven by mouse clicks and read back through their
// accessors. The range bar takes its idea of today from a clock passed in, so the tests fix the
// date and can name exact ranges. The last test puts the widgets together in one panel for
// screenshots.
TEST(AnalysisMathRules, ProportionSegments)
{
    struct Case {
        std::vector<double> values;
        std::vector<double> widths;
    };
    // The bar is 200 wide and each width is value / total × 200. For {3, -1} the total is 2, so
    // the first segment comes to 3 / 2 × 200 = 300, more than the bar itself.
    const Case cases[] = {
        {{1, 1, 2}, {50, 50, 100}},
        {{0, 0}, {0, 0}},                   // only the empty outline
        {{}, {}},
        {{0.0001}, {200}},                  // one tiny segment fills the bar
        {{3, -1}, {300, 0}},                // a negative value draws nothing but lowers the total
    };
    for (const Case& c : cases) {
        const std::vector<double> w = AnalysisMath::segmentWidths(c.values, 200);
        // Stops here on a size mismatch, since the loop indexes both vectors.
        ASSERT_EQ(w.size(), c.widths.size());
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.widths[i], 1e-6) << i;
    }
}

TEST(AnalysisMathRules, BreakdownFillAndPercentages)
{
    // On a row 300 wide the fill stays between 2 and 300: 0.005 would give 1.5 and is raised to 2,
    // while 3 is held at 300. NaN falls to the minimum too, so no undefined width reaches the
    // painting.
    const std::pair<double, double> fills[] = {
        {0, 2}, {-0.5, 2}, {0.005, 2}, {0.5, 150}, {1, 300}, {3, 300}, {std::nan(""), 2},
    };
    for (const auto& [fraction, width] : fills)
        EXPECT_DOUBLE_EQ(AnalysisMath::breakdownFill(fraction, 300), width) << fraction;

    // Halves round away from zero, 33.5 to 34 and -2.5 to -3. Infinity and NaN give no text at
    // all, which a caller must tell apart from "0%".
    const std::pair<double, std::optional<QString>> pcts[] = {
        {33.5, QStringLiteral("34%")}, {0.4, QStringLiteral("0%")}, {-2.5, QStringLiteral("-3%")},
        {100, QStringLiteral("100%")}, {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& [pct, text] : pcts)
        EXPECT_EQ(AnalysisMath::percentText(pct), text) << pct;
}

class AnalysisWidgetsTest : public test::KitTest {};

TEST_F(AnalysisWidgetsTest, DimensionColours)
{
    EXPECT_EQ(AnalysisPalette::dim("推进"), QColor("#34c759"));
    EXPECT_EQ(AnalysisPalette::dim("应付"), QColor("#ffcc00"));
    EXPECT_EQ(AnalysisPalette::dim("维持"), QColor("#0a84ff"));
    EXPECT_EQ(AnalysisPalette::dim("消遣"), QColor("#ff9500"));
    EXPECT_EQ(AnalysisPalette::dim("睡眠"), QColor("#8e8e93"));
    // The name must match exactly: an empty one, one with a leading space and an unknown one all
    // get the neutral grey.
    for (const char* other : {"", " 推进", "工作"})
        EXPECT_EQ(AnalysisPalette::dim(QString::fromUtf8(other)), DSColor::gray400());
}

TEST_F(AnalysisWidgetsTest, RangeBarPresetsAndCustomRange)
{
    test::TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC)); // a Sunday
    AnalysisRangeBar bar(AnalysisRange::preset(AnalysisRange::Preset::ThisWeek, QDate(2026, 3, 15)), nullptr, clock);
    bar.resize(480, 40);
    bar.show();
    // The spy starts after construction, so it counts just the changes made by the clicks below.
    QSignalSpy changed(&bar, &AnalysisRangeBar::rangeChanged);
    EXPECT_TRUE(bar.presetPill(AnalysisRange::Preset::ThisWeek)->isChecked());
    EXPECT_EQ(bar.customPill()->text(), "自定义");

    QTest::mouseClick(bar.presetPill(AnalysisRange::Preset::Last30), Qt::LeftButton);
    // Thirty days counting both ends: 14 to 28 February is 15 days, 1 to 15 March another 15.
    EXPECT_EQ(bar.range(), (AnalysisRange{QDate(2026, 2, 14), QDate(2026, 3, 15), "近 30 天"}));
    EXPECT_TRUE(bar.presetPill(AnalysisRange::Preset::Last30)->isChecked());
    EXPECT_FALSE(bar.presetPill(AnalysisRange::Preset::ThisWeek)->isChecked());

    // The popup opens on the current range; the end before the start is swapped on apply.
    QTest::mouseClick(bar.customPill(), Qt::LeftButton);
    ASSERT_NE(bar.customPopup(), nullptr);
    EXPECT_TRUE(bar.customPopup()->isVisible());
    EXPECT_EQ(bar.customFrom()->date(), QDate(2026, 2, 14));
    EXPECT_EQ(bar.customTo()->date(), QDate(2026, 3, 15));
    // Each editor accepts its date without regard to the other; the order is put right on apply.
    bar.customFrom()->setDate(QDate(2024, 3, 15));
    bar.customTo()->setDate(QDate(2024, 3, 1));
    QTest::mouseClick(bar.applyButton(), Qt::LeftButton);
    EXPECT_FALSE(bar.customPopup()->isVisible());
    EXPECT_EQ(bar.range(), (AnalysisRange{QDate(2024, 3, 1), QDate(2024, 3, 15), "2024-03-01 → 2024-03-15"}));
    // The pill shows the short form without the year, while the range's own label keeps the full
    // dates.
    EXPECT_EQ(bar.customPill()->text(), "3/1–3/15");
    EXPECT_TRUE(bar.customPill()->isChecked());
    // A custom range belongs to no preset, so the earlier "Last30" mark has to go as well.
    for (auto preset : AnalysisRange::allPresets)
        EXPECT_FALSE(bar.presetPill(preset)->isChecked());

    // Dismissing the popup without "应用" keeps the range.
    QTest::mouseClick(bar.customPill(), Qt::LeftButton);
    // The editors hold a draft: this date must not reach range() as long as apply is not pressed.
    bar.customFrom()->setDate(QDate(2020, 1, 1));
    bar.customPopup()->hide();
    EXPECT_EQ(bar.range().from, QDate(2024, 3, 1));

    QTest::mouseClick(bar.presetPill(AnalysisRange::Preset::ThisMonth), Qt::LeftButton);
    // The month's range ends today, not on the 31st, and choosing a preset gives the custom pill
    // its plain caption back.
    EXPECT_EQ(bar.range(), (AnalysisRange{QDate(2026, 3, 1), QDate(2026, 3, 15), "本月"}));
    EXPECT_EQ(bar.customPill()->text(), "自定义");
    // One for each of the two presets and one for apply; opening or dismissing the popup signals
    // nothing.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(AnalysisWidgetsTest, TheRangeEditorsAndTheirCalendarsAreChineseOnAnEnglishSystem)
{
    // Widgets without a locale of their own follow the default, so this must come before the bar
    // is built for the check to mean anything.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    test::TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC));
    AnalysisRangeBar bar(AnalysisRange::preset(AnalysisRange::Preset::ThisWeek, QDate(2026, 3, 15)), nullptr, clock);
    bar.resize(480, 40);
    bar.show();
    QTest::mouseClick(bar.customPill(), Qt::LeftButton);
    ASSERT_NE(bar.customPopup(), nullptr);
    for (QDateEdit* edit : {bar.customFrom(), bar.customTo()}) {
        EXPECT_EQ(edit->locale().language(), QLocale::Chinese);
        // A QDateEdit has a calendar only when its calendar popup is enabled; otherwise this is
        // null. The calendar's locale is checked apart from the editor's, as it is a widget of its
        // own.
        ASSERT_NE(edit->calendarWidget(), nullptr);
        EXPECT_EQ(edit->calendarWidget()->locale().language(), QLocale::Chinese);
        // Day 1 is Monday in Qt.
        EXPECT_EQ(edit->calendarWidget()->locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    }
    bar.customPopup()->hide();
}

TEST_F(AnalysisWidgetsTest, CardsRowsAndBackBar)
{
    // Without a title there is no label at all, rather than an empty one that would still take up
    // space.
    AnalysisCard untitled(std::nullopt);
    EXPECT_EQ(untitled.findChild<QLabel*>("analysisCardTitle"), nullptr);
    // Shown as written: "vs" and "r（Pearson）" in a title are not shouted.
    AnalysisCard titled(QStringLiteral("因素相关系数 r（Pearson）"));
    ASSERT_NE(titled.findChild<QLabel*>("analysisCardTitle"), nullptr);
    EXPECT_EQ(titled.findChild<QLabel*>("analysisCardTitle")->text(), QStringLiteral("因素相关系数 r（Pearson）"));

    AnalysisBreakdownRow row(QStringLiteral("餐饮"), QColor("#F59E0B"), QStringLiteral("¥1,280"), 1.7);
    row.resize(300, row.sizeHint().height());
    // The fraction 1.7 is held at the full width. The fill follows the row's current width, hence
    // the resize first.
    EXPECT_DOUBLE_EQ(row.fillWidth(), 300);
    AnalysisLegendChip chip(QColor("#34c759"), QStringLiteral("推进"), QStringLiteral("12h"));
    // A chip built without a percentage reports none, not 0%.
    EXPECT_EQ(chip.percentText(), std::nullopt);

    AnalysisBackBar back;
    back.resize(400, back.sizeHint().height());
    back.show();
    QSignalSpy clicked(&back, &QAbstractButton::clicked);
    // The point lies 20 px from the right edge of a row 400 wide, well away from where the row
    // begins.
    QTest::mouseClick(&back, Qt::LeftButton, {}, QPoint(380, 5)); // the whole row is the button
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(AnalysisWidgetsTest, Screenshot)
{
    test::TestClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC));
    QWidget panel;
    // The layout belongs to the panel, so the widgets added to it become the panel's children and
    // are deleted with it.
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(new AnalysisBackBar);
    // Two bars, so that the picture shows a custom range and a chosen preset side by side.
    layout->addWidget(new AnalysisRangeBar(AnalysisRange::custom(QDate(2026, 3, 1), QDate(2026, 3, 15)), nullptr, clock));
    layout->addWidget(new AnalysisRangeBar(AnalysisRange::preset(AnalysisRange::Preset::ThisMonth, QDate(2026, 3, 15)),
                                           nullptr, clock));
    auto* card = new AnalysisCard(QStringLiteral("时间分布 by dimension"));
    // The values are minutes and add up to 1410. The legend below matches them: 420 is 7h and 420
    // / 1410 = 29.8%, 180 is 3h and 12.8%.
    card->contentLayout()->addWidget(new AnalysisProportionBar(
        {{AnalysisPalette::dim("推进"), 420}, {AnalysisPalette::dim("应付"), 180}, {AnalysisPalette::dim("维持"), 240},
         {AnalysisPalette::dim("消遣"), 90}, {AnalysisPalette::dim("睡眠"), 480}}));
    auto* legend = new QHBoxLayout;
    legend->addWidget(new AnalysisLegendChip(AnalysisPalette::dim("推进"), QStringLiteral("推进"), QStringLiteral("7h"), 29.8));
    legend->addWidget(new AnalysisLegendChip(AnalysisPalette::dim("应付"), QStringLiteral("应付"), QStringLiteral("3h"), 12.8));
    // Left without a percentage to show that form of the chip too.
    legend->addWidget(new AnalysisLegendChip(AnalysisPalette::dim("睡眠"), QStringLiteral("睡眠"), QStringLiteral("8h")));
    legend->addStretch(1);
    card->contentLayout()->addLayout(legend);
    card->contentLayout()->addWidget(
        new AnalysisBreakdownRow(QStringLiteral("餐饮 🍜"), QColor("#F59E0B"), QStringLiteral("¥1,280.00"), 0.62));
    card->contentLayout()->addWidget(
        new AnalysisBreakdownRow(QStringLiteral("交通"), QColor("#0EA5E9"), QStringLiteral("¥320.50"), 0.16));
    // A name too long for its row together with a fraction of 0, which still draws the minimum
    // fill.
    card->contentLayout()->addWidget(
        new AnalysisBreakdownRow(QStringLiteral("一个非常非常长的分类名称会被截断显示"), QColor("#EC4899"),
                                 QStringLiteral("¥8.00"), 0));
    layout->addWidget(card);
    test::kitScreenshots(&panel, QStringLiteral("AnalysisWidgets"), QSize(520, 420));
}

} // namespace
} // namespace kovalt
