// SPDX-License-Identifier: MIT
// The today workspace's cards on their own: the command deck and its tiles, the quick record card's
// looks, the pending preview card's lines and buttons, the night rescue and habit profile cards.
#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/body/diet/DietCommandDeck.h"
#include "app/body/diet/DietPendingPreviewCard.h"
#include "app/body/diet/DietQuickRecordCard.h"
#include "app/body/diet/DietRescueHabitCards.h"
#include "app/body/diet/DietTodayExecutionView.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Paint.h"
#include "core/body/BodyStore.h"
#include "tests/app/body/diet/DietCardsProbe.h"
#include "tests/app/kit/KitFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace kovalt::test::diettodaycards {
namespace {

using test::settleCards;
using test::shownCardTexts;

// Takes ownership and hands it back, so the caller must keep the returned pointer for as long as
// it uses any child taken from the card. The card is sized before it is shown and settled before
// it is returned, because the tests read geometry and visibility straight away.
template <class W>
std::unique_ptr<W> shown(std::unique_ptr<W> widget, int width = 760)
{
    // heightForWidth gives -1 for a widget whose height does not depend on its width, and such a
    // widget gets 600 instead. Otherwise the card has exactly the height it asks for at this
    // width.
    widget->resize(width, widget->heightForWidth(width) > 0 ? widget->heightForWidth(width) : 600);
    widget->show();
    settleCards();
    return widget;
}

// The arguments are positional and skip carbohydrate and fat: totals(2300, 52.6, 18, 2450) means
// 2300 kcal, 52.6 g of protein, 18 g of fibre and 2450 mg of sodium. An argument left out is zero.
NutritionTotals totals(double kcal, double protein = 0, double fiber = 0, double sodium = 0)
{
    NutritionTotals t;
    t.calories_kcal = kcal;
    t.protein_g = protein;
    t.fiber_g = fiber;
    t.sodium_mg = sodium;
    return t;
}

// The defaults give a card with two foods and nothing missing. Passing 0 items leaves line_items
// empty, which is how the tests get a card that has a sentence but no food rows.
DietPendingCard pendingCard(std::vector<QString> missing = {}, std::size_t items = 2)
{
    DietPendingCard card;
    card.id = QStringLiteral("card-1");
    card.date = QStringLiteral("2026-03-04");
    card.raw_text = QStringLiteral("早餐吃了酸奶加 6 个夏威夷果");
    // The badge test depends on this value: 0.72 has to read as 72%.
    card.confidence = 0.72;
    card.missing_fields = std::move(missing);
    card.safety_note = QStringLiteral("确认后才会写入饮食记录");
    // The first line is the yoghurt and any later one the macadamias. With two items the lines are
    // line-1 at 150 kcal and line-2 at 160 kcal, with 10 g of protein each.
    for (std::size_t i = 0; i < items; ++i) {
        DietPendingLineItem item;
        item.id = QStringLiteral("line-%1").arg(i + 1);
        item.food_name = i == 0 ? QStringLiteral("希腊酸奶") : QStringLiteral("夏威夷果");
        item.quantity_desc = i == 0 ? QStringLiteral("1 杯") : QStringLiteral("6 个");
        item.nutrition = totals(150 + 10 * double(i), 10);
        // No line is marked as an AI estimate, so the estimate badge on the preview card cannot be
        // explained by the source of its lines.
        item.source = DietNutritionSource::Fsanz;
        card.line_items.push_back(item);
    }
    return card;
}

// The suites below are aliases of this one fixture. GoogleTest takes the suite name from the
// alias, so each card reports under its own name while sharing the same set-up.
class DietTodayCardTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The default locale is process-wide and decides digit grouping, so it is fixed before a
        // card is built. The sodium tile's "2,450" needs the English comma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// ---- command deck ---------------------------------------------------------------------------------

using DietCommandDeckView = DietTodayCardTest;

TEST_F(DietCommandDeckView, TilesShowTheDayAgainstTheTargetsInTheirColours)
{
    BodyTargets targets = BodyTargets::defaults();
    // Set here rather than left to the defaults, because the protein tile prints the target itself
    // as "/ 120g".
    targets.protein_target_g = 120;
    int added = 0;
    // Noon with food already recorded. The callback captures the counter by reference, so the
    // counter must outlive the deck's use of it.
    auto deck = shown(std::make_unique<DietCommandDeck>(totals(2300, 52.6, 18, 2450), targets, 12, [&] { ++added; }));
    const auto& tiles = deck->tiles();
    // The tile shows the distance from the target without a sign, and the detail line says on
    // which side it lies. Against 2000 kcal, 2300 eaten reads as 300 over, and 1500 in the second
    // deck as 500 left.
    EXPECT_EQ(tiles[0]->value(), QStringLiteral("300"));
    EXPECT_EQ(tiles[0]->unit(), QStringLiteral("kcal"));
    EXPECT_EQ(tiles[0]->detail(), QStringLiteral("今天已超出"));
    EXPECT_EQ(tiles[0]->accent().light(), BodyPalette::move().light());
    // 52.6 g is rounded to the nearest gram, not cut off, so the tile reads 53.
    EXPECT_EQ(tiles[1]->value(), QStringLiteral("53"));
    EXPECT_EQ(tiles[1]->unit(), QStringLiteral("/ 120g"));
    EXPECT_EQ(tiles[1]->accent().light(), BodyPalette::protein().light());
    EXPECT_EQ(tiles[2]->accent().light(), DSColor::success.light());
    EXPECT_EQ(tiles[3]->value(), QStringLiteral("2,450"));
    EXPECT_EQ(tiles[3]->accent().light(), DSColor::warning.light());
    const QStringList texts = shownCardTexts(deck.get());
    for (const QString& text : {QStringLiteral("今日执行"), QStringLiteral("记录一餐"), QStringLiteral("下一步"),
                                QStringLiteral("剩余热量"), QStringLiteral("外卖/方便面重点看")})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();
    // The advice depends on the hour and on whether anything was eaten. With food recorded, hour
    // 12 gives the eating-out advice and hour 21 the night advice, while the grid test's empty day
    // at hour 9 asks for a first record.
    EXPECT_EQ(deck->nextActionLabel()->text(), DietToday::eatingOutAdvice());

    // The click is delivered synchronously, so the counter can be checked on the next line without
    // waiting.
    QTest::mouseClick(deck->addButton(), Qt::LeftButton);
    EXPECT_EQ(added, 1);

    // The other side of the calorie tile: under the target the number, the wording and the accent
    // all change together.
    auto under = shown(std::make_unique<DietCommandDeck>(totals(1500), BodyTargets::defaults(), 21, [] {}));
    EXPECT_EQ(under->tiles()[0]->value(), QStringLiteral("500"));
    EXPECT_EQ(under->tiles()[0]->detail(), QStringLiteral("今天还能吃"));
    EXPECT_EQ(under->tiles()[0]->accent().light(), BodyPalette::intake().light());
    EXPECT_EQ(under->nextActionLabel()->text(), DietToday::nightAdvice());
}

TEST_F(DietCommandDeckView, TheTileGridTakesAsManyColumnsOf132AsFit)
{
    // Before any gaps, four columns of 132 need 528, three need 396 and two need 264. Widths of
    // 520, 360 and 260 therefore each fall short of one more column and give 3, 2 and 1.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{760, 4}, {520, 3}, {360, 2}, {260, 1}}) {
        auto deck = shown(std::make_unique<DietCommandDeck>(totals(0), BodyTargets::defaults(), 9, [] {}), width);
        TimeActionGrid* grid = deck->tileGrid();
        // The grid is asked about its own laid-out width, not the deck's, so whatever space the
        // deck keeps around the grid is already taken off.
        EXPECT_EQ(grid->columnsAt(grid->geometry().width()), columns) << width;
        EXPECT_GE(deck->tiles()[0]->width(), 132) << width;
        EXPECT_EQ(deck->nextActionLabel()->text(), DietToday::firstRecordAdvice());
    }
}

// ---- quick record card ----------------------------------------------------------------------------

using DietQuickRecordCardView = DietTodayCardTest;

TEST_F(DietQuickRecordCardView, LooksForBlankTypedWorkingAndFailed)
{
    auto card = shown(std::make_unique<DietQuickRecordCard>());
    // Attached before the state table runs, so the counts further down also prove that setState
    // never emits submitted by itself.
    QSignalSpy submitted(card.get(), &DietQuickRecordCard::submitted);
    EXPECT_EQ(card->field()->placeholderText(), QStringLiteral("早餐吃了酸奶加 6 个夏威夷果"));
    EXPECT_EQ(card->submitButton()->accessibleName(), QStringLiteral("生成饮食待确认卡"));

    // Lit and enabled are separate columns because they part ways while parsing: the button keeps
    // its lit look but takes no clicks. An error of nullopt means the error row is hidden.
    struct Case {
        const char* name;
        QString text;
        bool working;
        std::optional<QString> error;
        bool lit, buttonEnabled, fieldEnabled, spinner;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), false, std::nullopt, false, false, true, false},
        {"blanks only", QStringLiteral(" \t "), false, std::nullopt, false, false, true, false},
        {"typed", QStringLiteral("一碗饭"), false, std::nullopt, true, true, true, false},
        {"parsing: still indigo", QStringLiteral("一碗饭"), true, std::nullopt, true, false, false, true},
        {"failed", QStringLiteral("一碗饭"), false, QStringLiteral("没有识别出食物"), true, true, true, false},
    };
    // One card goes through all rows in order, so each row also checks that the one before it is
    // undone. The failed row, for example, must stop the spinner and enable the field that the
    // parsing row had disabled.
    for (const Case& c : cases) {
        card->setState(c.text, c.working, c.error);
        settleCards();
        EXPECT_EQ(card->field()->text(), c.text) << c.name;
        EXPECT_EQ(card->submitButton()->isLit(), c.lit) << c.name;
        EXPECT_EQ(card->submitButton()->isEnabled(), c.buttonEnabled) << c.name;
        EXPECT_EQ(card->field()->isEnabled(), c.fieldEnabled) << c.name;
        // isVisibleTo asks whether the spinner would show if the card did, so the answer does not
        // depend on the state of the window itself.
        EXPECT_EQ(card->submitButton()->spinner()->isVisibleTo(card.get()), c.spinner) << c.name;
        EXPECT_EQ(card->errorRow()->isVisibleTo(card.get()), c.error.has_value()) << c.name;
        if (c.error) {
            EXPECT_EQ(card->errorLabel()->text(), *c.error) << c.name;
        }
    }

    // Return always asks; the workspace ignores a blank sentence.
    card->setState(QStringLiteral("  "), false, std::nullopt);
    // The field holds just blanks here, a state in which the table above has the button disabled.
    // The first emission can therefore come from the Return key alone.
    card->field()->setFocus();
    QTest::keyClick(card->field(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    // A disabled button ignores clicks, so the text has to be real before the button's own path
    // can be tested.
    card->setState(QStringLiteral("一碗饭"), false, std::nullopt);
    QTest::mouseClick(card->submitButton(), Qt::LeftButton);
    EXPECT_EQ(submitted.count(), 2);
}

// ---- pending preview card -------------------------------------------------------------------------

using DietPendingPreviewCardView = DietTodayCardTest;

TEST_F(DietPendingPreviewCardView, ShowsSentenceItemsMissingFieldsAndNote)
{
    int confirmed = 0;
    int cleared = 0;
    auto card = shown(std::make_unique<DietPendingPreviewCard>(pendingCard({"A", "B"}), false, [&] { ++confirmed; },
                                                               [&] { ++cleared; }));
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Zuli 待确认卡"));
    // The fraction is shown as a whole percentage: 0.72 becomes 72%.
    EXPECT_EQ(card->badge()->text(), QStringLiteral("AI 估算 72%"));
    EXPECT_EQ(card->badge()->tone(), DietWorkbench::Tone::Warning) << "an AI estimate whatever the lines' sources";
    // The quotation marks are added by the card; raw_text holds the bare sentence.
    EXPECT_EQ(card->sentenceLabel()->text(), QStringLiteral("“早餐吃了酸奶加 6 个夏威夷果”"));
    // An assertion rather than an expectation, because the next lines index into the rows.
    ASSERT_EQ(card->itemRows().size(), 2u);
    const QStringList first = shownCardTexts(card->itemRows()[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("希腊酸奶")));
    EXPECT_TRUE(first.contains(QStringLiteral("1 杯")));
    EXPECT_EQ(card->itemRows()[0]->findChildren<DietMacroCapsule*>().size(), 1);
    // The label is null when no field is missing, so it has to be checked before it is
    // dereferenced.
    ASSERT_TRUE(card->missingLabel());
    EXPECT_EQ(card->missingLabel()->text(), QStringLiteral("缺：A、B"));
    EXPECT_EQ(card->safetyLabel()->text(), QStringLiteral("确认后才会写入饮食记录"));
    // Both buttons exist because both callbacks were passed; a button without a callback is not
    // created.
    ASSERT_TRUE(card->confirmButton());
    ASSERT_TRUE(card->clearButton());
    EXPECT_EQ(card->confirmButton()->text(), QStringLiteral("确认写入"));
    EXPECT_EQ(card->clearButton()->text(), QStringLiteral("撤销"));
    QTest::mouseClick(card->confirmButton(), Qt::LeftButton);
    QTest::mouseClick(card->clearButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cleared, 1);
}

TEST_F(DietPendingPreviewCardView, FormsOfTheCard)
{
    struct Case {
        const char* name;
        DietPendingCard card;
        bool working;
        bool confirm, clear;
        bool missingLine;
        std::size_t rows;
    };
    // Neither food lines nor missing fields: the smallest card, which must still show its sentence
    // and its note.
    DietPendingCard bare = pendingCard({}, 0);
    const std::vector<Case> cases = {
        {"read-only", pendingCard(), false, false, false, false, 2},
        {"confirm without clear", pendingCard(), false, true, false, false, 2},
        {"no items: sentence, line and note", pendingCard({"份量"}, 0), false, true, true, true, 0},
        {"nothing missing", bare, false, true, true, false, 0},
        {"writing", pendingCard(), true, true, true, false, 2},
    };
    for (const Case& c : cases) {
        // nullptr becomes an empty std::function, which tells the card to leave that button out.
        // The lambdas do nothing because this test looks at the form and not at the clicks.
        std::function<void()> onConfirm = c.confirm ? std::function<void()>([] {}) : nullptr;
        std::function<void()> onClear = c.clear ? std::function<void()>([] {}) : nullptr;
        auto card = shown(std::make_unique<DietPendingPreviewCard>(c.card, c.working, onConfirm, onClear));
        EXPECT_EQ(card->confirmButton() != nullptr, c.confirm) << c.name;
        EXPECT_EQ(card->clearButton() != nullptr, c.clear) << c.name;
        EXPECT_EQ(card->missingLabel() != nullptr, c.missingLine) << c.name;
        EXPECT_EQ(card->itemRows().size(), c.rows) << c.name;
        EXPECT_TRUE(card->sentenceLabel()->isVisibleTo(card.get())) << c.name;
        EXPECT_TRUE(card->safetyLabel()->isVisibleTo(card.get())) << c.name;
        // The button is null in the read-only form, so its text and state are read just for rows
        // that have one.
        if (c.confirm) {
            EXPECT_EQ(card->confirmButton()->text(), c.working ? QStringLiteral("写入中") : QStringLiteral("确认写入")) << c.name;
            EXPECT_EQ(card->confirmButton()->isEnabled(), !c.working) << c.name;
            EXPECT_EQ(card->confirmButton()->isBusy(), c.working) << c.name;
        }
        if (c.clear) {
            // While writing, the clear button stays in place but is disabled, so the card cannot
            // be withdrawn with its commit under way.
            EXPECT_EQ(card->clearButton()->isEnabled(), !c.working) << c.name;
        }
    }
}

TEST_F(DietPendingPreviewCardView, ConfidenceWithoutAWholePercentShowsTheNameAloneAndLongSentencesWrap)
{
    // None of these can become a whole percentage: 1e300 is far beyond the integer range, and NaN
    // and infinity have no integer value. The badge must then drop the number rather than print a
    // meaningless one.
    for (const double confidence : {1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        DietPendingCard c = pendingCard();
        c.confidence = confidence;
        // Without the callback arguments the card takes its read-only form.
        auto card = shown(std::make_unique<DietPendingPreviewCard>(c, false));
        EXPECT_EQ(card->badge()->text(), QStringLiteral("AI 估算")) << confidence;
    }
    DietPendingCard longCard = pendingCard();
    longCard.raw_text = QString(2000, QChar(u'饭'));
    auto card = shown(std::make_unique<DietPendingPreviewCard>(longCard, false), 600);
    // 2000 characters plus the two quotation marks the card adds make 2002, so nothing was
    // shortened.
    EXPECT_EQ(card->sentenceLabel()->text().size(), 2002) << "shown whole, in quotation marks";
    EXPECT_TRUE(card->sentenceLabel()->wordWrap());
    // A label kept on one line would be about one line height tall; more than ten proves that the
    // text really wrapped. The width check that follows makes sure the sentence did not widen the
    // card instead.
    EXPECT_GT(card->sentenceLabel()->height(), 10 * card->sentenceLabel()->fontMetrics().height());
    EXPECT_LE(card->sentenceLabel()->width(), 600);
}

// ---- night rescue and habit profile ---------------------------------------------------------------

using DietNightRescueCardView = DietTodayCardTest;

// The title and id are texts that appear nowhere else in the plan, so the test can search the
// whole card for them and prove that they stay hidden.
DietRescuePlan plan(std::vector<QString> steps)
{
    DietRescuePlan p;
    p.id = QStringLiteral("rescue-id");
    p.title = QStringLiteral("计划自己的标题");
    p.trigger = QStringLiteral("22 点后想吃零食");
    p.action = QStringLiteral("先喝一杯水，再吃一杯希腊酸奶");
    p.nutrition = totals(120, 15);
    p.steps = std::move(steps);
    p.boundary = QStringLiteral("吃了薯片也照实记录");
    return p;
}

TEST_F(DietNightRescueCardView, StepsAreNumberedInOrderAndThePlansOwnTitleIsNotShown)
{
    struct Case {
        const char* name;
        std::vector<QString> steps;
        QStringList numbers;
    };
    // Two steps with the same text must still give two tiles numbered 1 and 2, so steps may not be
    // merged or looked up by their text. A plan without steps gives no tiles at all.
    const std::vector<Case> cases = {
        {"three steps", {"喝水", "吃酸奶", "刷牙"}, {"1", "2", "3"}},
        {"two equal steps", {"喝水", "喝水"}, {"1", "2"}},
        {"no steps", {}, {}},
    };
    for (const Case& c : cases) {
        auto card = shown(std::make_unique<DietNightRescueCard>(plan(c.steps)));
        EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("夜宵救场")) << c.name;
        EXPECT_EQ(card->stepTiles().size(), c.steps.size()) << c.name;
        QStringList numbers;
        // The first label found in a tile is taken as its number. A label created ahead of the
        // number inside the tile would break this check.
        for (QWidget* tile : card->stepTiles())
            numbers << tile->findChildren<QLabel*>().front()->text();
        EXPECT_EQ(numbers, c.numbers) << c.name;
        const QStringList texts = shownCardTexts(card.get());
        for (const QString& text : {QStringLiteral("救场优先"), QStringLiteral("22 点后想吃零食"),
                                    QStringLiteral("先喝一杯水，再吃一杯希腊酸奶"), QStringLiteral("吃了薯片也照实记录")})
            EXPECT_TRUE(texts.contains(text)) << c.name << ' ' << text.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("计划自己的标题"))) << c.name;
        EXPECT_FALSE(texts.contains(QStringLiteral("rescue-id"))) << c.name;
        // The nutrition belongs to the plan as a whole, so there is one capsule however many steps
        // there are.
        EXPECT_EQ(card->findChildren<DietMacroCapsule*>().size(), 1) << c.name;
    }
    // At 300 wide the three steps no longer fit side by side, and the grid must stack them in one
    // column.
    auto narrow = shown(std::make_unique<DietNightRescueCard>(plan({"a", "b", "c"})), 300);
    EXPECT_EQ(narrow->stepGrid()->columnsAt(narrow->stepGrid()->geometry().width()), 1);
}

using DietHabitProfileCardView = DietTodayCardTest;

TEST_F(DietHabitProfileCardView, FiveRowsAlwaysEvenWhenEmpty)
{
    DietHabitProfile profile;
    profile.goal_function = QStringLiteral("减脂期保证蛋白质");
    profile.staples = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Filled in on purpose although the card has no row for it: the test expects this text to be
    // absent.
    profile.common_breakfasts = {QStringLiteral("不显示的早餐")};
    auto card = shown(std::make_unique<DietHabitProfileCard>(profile));
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("个人饮食基线"));
    EXPECT_EQ(card->findChildren<DietFactRow*>().size(), 5);
    const QStringList texts = shownCardTexts(card.get());
    // The entries of a list are joined into one line with " / ".
    EXPECT_TRUE(texts.contains(QStringLiteral("A / B / C")));
    EXPECT_TRUE(texts.contains(QStringLiteral("减脂期保证蛋白质")));
    EXPECT_FALSE(texts.contains(QStringLiteral("不显示的早餐")));

    auto empty = shown(std::make_unique<DietHabitProfileCard>(DietHabitProfile{}));
    EXPECT_EQ(empty->findChildren<DietFactRow*>().size(), 5);
    // With an empty profile the row's caption is still there, so an empty value must not remove
    // its row.
    EXPECT_TRUE(shownCardTexts(empty.get()).contains(QStringLiteral("常备")));
}

// ---- the workspace's column ----------------------------------------------------------------------

using DietTodayExecutionViewCards = DietTodayCardTest;

TEST_F(DietTodayExecutionViewCards, TheDashboardGivesTheFirstRescuePlanAndCardOrNoneAndTheBaselineAlways)
{
    BodyStore store; // no client: nothing here may ask the backend
    // The view is given the store by reference, so the store is declared first and destroyed last.
    DietTodayExecutionView view(store, BodyScreenContext{}, [] {});
    view.resize(760, 1600);
    view.show();
    // Both plans have a single step, so the step count cannot tell them apart. The changed trigger
    // text can.
    DietRescuePlan second = plan({"只有第二个"});
    second.trigger = QStringLiteral("第二个计划");
    DietDashboardV2 dashboard;
    dashboard.rescue_plans = {plan({"喝水"}), second};
    // The first card has one food line and the second none, so a row count of 1 identifies the
    // first.
    dashboard.pending_cards = {pendingCard({}, 1), pendingCard({"第二张"}, 0)};
    view.setDashboard(dashboard);
    settleCards();
    ASSERT_TRUE(view.rescueCard());
    EXPECT_EQ(view.rescueCard()->stepTiles().size(), 1u);
    EXPECT_FALSE(shownCardTexts(&view).contains(QStringLiteral("第二个计划"))) << "only the first plan";
    ASSERT_TRUE(view.preview());
    EXPECT_EQ(view.preview()->itemRows().size(), 1u) << "the first pending card";
    // A card that comes from the dashboard is a read-only preview, so it has no confirm button.
    EXPECT_FALSE(view.preview()->confirmButton());
    EXPECT_TRUE(view.habitCard());

    // The same view is given an empty dashboard, which must take away the cards it already shows
    // and leave their accessors null.
    view.setDashboard(DietDashboardV2{});
    settleCards();
    EXPECT_FALSE(view.rescueCard());
    EXPECT_FALSE(view.preview());
    ASSERT_TRUE(view.habitCard()) << "the baseline, even an empty one";
    EXPECT_EQ(view.habitCard()->findChildren<DietFactRow*>().size(), 5);
}

} // namespace
} // namespace kovalt::test::diettodaycards
