// SPDX-License-Identifier: MIT
// The diet workbench's workspaces over the local seed and small dashboards built here: what each
// shows, what it leaves out, bad input, the lazily built library and the adaptive columns.
#include "app/body/BodyWidgets.h"
#include "app/body/diet/DietFoodLibraryView.h"
#include "app/body/diet/DietInventoryView.h"
#include "app/body/diet/DietMealPlanView.h"
#include "app/body/diet/DietRecipeCookbookView.h"
#include "app/body/diet/DietShoppingPlanView.h"
#include "app/body/diet/DietSignalSummaryView.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "core/records/DietV1Seed.h"
#include "core/records/Json.h"
#include "tests/app/body/diet/DietCardsProbe.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/support/PaintCount.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QLayout>
#include <QPixmapCache>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace kovalt {
namespace workbench_view_test {

// Builds the real workspace widgets, hands them dashboards and reads back what they display by
// searching the widget tree for cards, rows, badges and texts. shownWorkspace() shows a view on
// its own, while libraryInPage() puts the food library into a scrolling page, which is what makes
// rows fall out of sight. Tests call settleCards() before looking wherever the outcome depends on
// deferred work, and leave it out where the outcome must be there at once. The library is driven
// by three calls: setDashboard() for an answer, showUntilAnswered() for a provisional list and
// settled() when waiting ends. The screenshot fixture at the end switches the shared theme and
// resets it.
const QString kDay = QStringLiteral("2026-03-14");

using test::settleCards;
using test::shownCardTexts;

// findChildren() walks the whole tree in child order and ignores visibility, so the result shows
// the order in which the cards were put in and would also list a hidden card.
QStringList cardTitles(QWidget* root)
{
    QStringList out;
    for (TitledCard* card : root->findChildren<TitledCard*>())
        out << card->titleLabel()->text();
    return out;
}

// The view gets its dashboard before it is shown, and it has no parent, so the returned pointer is
// its only owner. The width matters to tests of adaptive columns; the height of 600 is the same
// for all.
template <class View>
std::unique_ptr<View> shownWorkspace(const DietDashboardV2& dashboard, int width = 760)
{
    auto view = std::make_unique<View>();
    view->setDashboard(dashboard);
    view->resize(width, 600);
    view->show();
    settleCards();
    return view;
}

// The defaults give every food known badges: a confidence of 0.957 reads "FSANZ 96%" and the
// verified status reads "已精确". Tests override a field only when it is what they look at.
DietFoodItem food(const QString& id, const QString& name, std::optional<QString> type = std::nullopt)
{
    DietFoodItem item;
    item.id = id;
    item.name = name;
    item.type = std::move(type);
    item.serving_desc = QStringLiteral("1 份");
    item.source = DietNutritionSource::Fsanz;
    item.confidence = 0.957;
    item.status = DietFactStatus::Verified;
    return item;
}

//! `count` foods named and identified `prefix` and their index, in three types.
DietDashboardV2 namedFoods(const QString& prefix, int count)
{
    DietDashboardV2 dashboard;
    // The index modulo 3 spreads the foods evenly: 30 foods make three groups of ten, 300 make
    // three of a hundred. The numbers are not padded, so in plain text order "a12" comes before
    // "a3" within type-0, but the food with index 0 is still the first row of the first card.
    for (int i = 0; i < count; ++i)
        dashboard.food_items.push_back(food(prefix + QString::number(i), prefix + QString::number(i),
                                            QStringLiteral("type-%1").arg(i % 3)));
    return dashboard;
}

// With the default kind and tag the template counts as a recipe; tests pass another kind or tag to
// get one that must be left out.
DietMealTemplate recipe(const QString& id, const QString& title, DietTemplateKind kind = DietTemplateKind::HomeCook,
                        std::vector<QString> tags = {QStringLiteral("食谱")})
{
    DietMealTemplate meal;
    meal.id = id;
    meal.title = title;
    meal.subtitle = title + QStringLiteral(" 的做法");
    meal.kind = kind;
    meal.tags = std::move(tags);
    return meal;
}

class DietWorkbenchView : public test::KitTest {
protected:
    void SetUp() override
    {
        test::KitTest::SetUp();
        // Figures such as "1,850" in the expected texts need the comma of this locale, whatever
        // the machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

// ---- food library ---------------------------------------------------------------------------------

TEST_F(DietWorkbenchView, LibraryCardsFollowTheKeysAndEveryRowIsExpanded)
{
    DietDashboardV2 dashboard;
    // This food has every optional field filled, so all the lines an expanded row can show are
    // present at once.
    DietFoodItem full = food("f", "燕麦", QStringLiteral("fruit"));
    full.health_summary = QStringLiteral("膳食纤维高");
    full.brand = QStringLiteral("X");
    full.purchase_locations = std::vector<QString>{"A", "B"};
    full.tags = std::vector<QString>{"t"};
    DietFoodComposition a;
    a.name = QStringLiteral("A");
    DietFoodComposition b;
    b.name = QStringLiteral("B");
    full.composition_items = std::vector<DietFoodComposition>{a, b};
    full.note = QStringLiteral("早餐常备");
    // The foods are listed in an order unlike the one expected, so the cards can only come out
    // right if the library sorts them by key. "drink" and "Drink" differ in case alone and must
    // give two cards.
    dashboard.food_items = {food("u", "u", QStringLiteral("uncategorized")), food("p", "p", QStringLiteral("packaged_food")),
                            food("d", "d", QStringLiteral("drink")), full, food("D", "D", QStringLiteral("Drink")),
                            food("e", "e", QString())};
    const auto view = shownWorkspace<DietFoodLibraryView>(dashboard);
    // The rules card comes first, then one card per group. The empty type has an empty title,
    // "Drink" is shown as written, and "drink" is shown by its translated title.
    EXPECT_EQ(cardTitles(view.get()),
              (QStringList{"大食物库规则", "", "Drink", "饮品", "fruit", "包装食品", "待分类"}));
    const QStringList texts = shownCardTexts(view.get());
    for (const QString& line : {QStringLiteral("膳食纤维高"), QStringLiteral("X · A / B · t"), QStringLiteral("组成：A、B"),
                                QStringLiteral("早餐常备"), QStringLiteral("已精确"), QStringLiteral("FSANZ 96%")})
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    // One row for each of the six foods. The library shows them expanded, which is why the summary
    // and the composition line were found above.
    EXPECT_EQ(view->findChildren<DietFoodFactRow*>().size(), 6);
    EXPECT_EQ(view->findChildren<DietMacroCapsule*>().size(), 6); // four pills each, zeros included
}

TEST_F(DietWorkbenchView, LibraryOverTheSeedShowsEveryFoodInItsGroup)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(kDay);
    // An empty seed would make the row count below compare zero with zero and prove nothing.
    ASSERT_FALSE(seed.food_items.empty());
    const auto view = shownWorkspace<DietFoodLibraryView>(seed);
    EXPECT_EQ(view->findChildren<DietFoodFactRow*>().size(), qsizetype(seed.food_items.size()));
    // The expected titles come from the same groupedItems() the library is compared against, so
    // the test keeps working when the seed changes. It proves that every group reaches the screen
    // in order; the grouping rules themselves are tested on their own.
    QStringList expected{QStringLiteral("大食物库规则")};
    for (const DietWorkbench::FoodGroup& group : DietWorkbench::groupedItems(seed.food_items))
        expected << group.title;
    EXPECT_EQ(cardTitles(view.get()), expected);
}

TEST_F(DietWorkbenchView, FactRowCollapsedKeepsOnlyTheNote)
{
    DietFoodItem item = food("x", "酸奶");
    item.health_summary = QStringLiteral("summary");
    item.brand = QStringLiteral("brand");
    DietFoodComposition part;
    part.name = QStringLiteral("奶");
    item.composition_items = std::vector<DietFoodComposition>{part};
    item.note = QStringLiteral("note");
    item.source = DietNutritionSource::LlmEstimate;
    // Far too large for an integer percentage, so the badge is expected to show the source's name
    // alone, both collapsed and expanded.
    item.confidence = 1e300;
    item.status = DietFactStatus::NeedsLabel;
    // The second argument is the expanded state. Collapsed, the row drops the summary, the brand
    // line and the composition but keeps the note; name, serving and both badges are there in
    // either state.
    DietFoodFactRow collapsed(item, false);
    collapsed.show();
    EXPECT_EQ(shownCardTexts(&collapsed), (QStringList{"酸奶", "1 份", "待拍标签", "AI 估算", "note"}));
    DietFoodFactRow expanded(item, true);
    expanded.show();
    EXPECT_EQ(shownCardTexts(&expanded), (QStringList{"酸奶", "1 份", "待拍标签", "AI 估算", "summary", "brand", "组成：奶", "note"}));
    // Nothing optional at all: expanded looks like collapsed.
    const DietFoodItem bare = food("y", "水");
    // Two rows over a food without summary, brand, parts or note. Equal texts show that the
    // expanded state adds no empty lines for fields that are absent.
    DietFoodFactRow bareExpanded(bare, true);
    DietFoodFactRow bareCollapsed(bare, false);
    bareExpanded.show();
    bareCollapsed.show();
    EXPECT_EQ(shownCardTexts(&bareExpanded), shownCardTexts(&bareCollapsed));
    const auto* badge = collapsed.findChild<DietSourceBadge*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->tone(), DietWorkbench::Tone::Warning);
    EXPECT_EQ(collapsed.findChild<DietStatusBadge*>()->tone(), DietWorkbench::Tone::Warning);
}

TEST_F(DietWorkbenchView, MacroCapsuleShowsFourGroupedPills)
{
    // Only the energy is set, so the other three pills have to appear with "0" instead of being
    // left out.
    DietMacroCapsule capsule(NutritionTotals{1234.4, 0, 0, 0, 0, 0});
    QStringList values;
    for (const DietWorkbench::MacroPill& pill : capsule.pills())
        values << pill.value;
    EXPECT_EQ(values, (QStringList{"1,234", "0", "0", "0"}));
    // Wider than four times its height, which a capsule with its four pills side by side meets and
    // a stacked one would not.
    EXPECT_GT(capsule.sizeHint().width(), 4 * capsule.sizeHint().height());
    capsule.resize(capsule.sizeHint());
    test::screenshot(&capsule, QStringLiteral("body"), QStringLiteral("DietMacroCapsule-light"));
}

// Capsules of the same figures share what they paint: after others, and after a change of
// appearance, a capsule paints as it does with nothing kept.
TEST_F(DietWorkbenchView, MacroCapsulePaintsAsAFreshOneAfterOthers)
{
    // Paints a new capsule into an image of its own size hint, so that equal figures give images
    // that can be compared pixel by pixel. The transparent fill clears the image's uninitialised
    // memory, and DrawChildren alone leaves the window background out of the picture.
    const auto painted = [](const NutritionTotals& totals) {
        DietMacroCapsule capsule(totals);
        capsule.resize(capsule.sizeHint());
        QImage out(capsule.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        capsule.render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    };
    // The same widths, other figures; other widths; only the energy differs.
    const std::vector<NutritionTotals> totals{
        {1234.4, 20, 31, 12, 3, 400}, {1234.4, 21, 30, 12, 3, 400}, {98, 1, 2, 3, 0, 0}, {1235, 20, 31, 12, 3, 400}};
    // Every capsule is checked in both appearances. For each, a reference is painted with an empty
    // cache and then compared with one painted after the cache has been filled by the others.
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        for (std::size_t i = 0; i < totals.size(); ++i) {
            Theme::shared().setOverride(appearance);
            // Emptied before the reference, so it is really drawn, and again after it, so that the
            // later capsule cannot simply be given the reference's own pixmap.
            QPixmapCache::clear();
            const QImage fresh = painted(totals[i]);
            QPixmapCache::clear();
            // Every other capsule in both appearances, and this one in the other, go first.
            for (const Appearance before : {Appearance::Light, Appearance::Dark}) {
                // Four sets of figures in two appearances make eight combinations. The condition
                // below skips just the one under test, so the other seven are painted first and
                // any mix-up between their kept pixmaps would show.
                Theme::shared().setOverride(before);
                for (std::size_t j = 0; j < totals.size(); ++j)
                    if (j != i || before != appearance)
                        painted(totals[j]);
            }
            // The loop above ends in the dark appearance, so the one under test has to be set
            // again before painting.
            Theme::shared().setOverride(appearance);
            const QImage now = painted(totals[i]);
            EXPECT_TRUE(now == fresh) << i << " " << (appearance == Appearance::Dark);
            // Guards the comparison itself: if the capsule ignored the appearance, the equality
            // above would hold even with a pixmap kept from the wrong one.
            if (appearance == Appearance::Dark) {
                Theme::shared().setOverride(Appearance::Light);
                EXPECT_FALSE(painted(totals[i]) == now) << i << " the light capsule differs";
            }
        }
    }
    // The theme is shared by the process, so the last appearance tried would otherwise carry over
    // into later tests.
    Theme::shared().setOverride(Appearance::Light);
}

// The measured texts are kept across capsules: a capsule's size is that of its figures, whichever
// capsules came before, in one order or the other.
TEST_F(DietWorkbenchView, MacroCapsuleSizeFollowsItsFiguresWhateverCameBefore)
{
    const std::vector<NutritionTotals> totals{{98, 1, 2, 3, 0, 0},        {1234.4, 20, 31, 12, 3, 400},
                                              {98, 100, 200, 300, 0, 0}, {1, 1, 1, 1, 0, 0},
                                              {12345678, 1, 1, 1, 0, 0}};
    // Sizes measured in listed order, kept as the reference for the pass in reverse.
    std::vector<QSize> forward;
    for (const NutritionTotals& t : totals)
        forward.push_back(DietMacroCapsule(t).sizeHint());
    // Counts down with an unsigned index: the test reads the value before the decrement, so the
    // body sees 4 down to 0 and the loop stops before the index could wrap. Each capsule now
    // follows different ones than in the first pass, so a size taken from a neighbour would
    // differ.
    for (std::size_t i = totals.size(); i-- > 0;)
        EXPECT_EQ(DietMacroCapsule(totals[i]).sizeHint(), forward[i]) << i;
    // Four single digits against a set with the two digits of 98. The comparisons after it go on
    // to longer figures, and the last one shows that the height does not depend on the digits.
    EXPECT_LT(forward[3].width(), forward[0].width()) << "fewer digits, narrower";
    EXPECT_LT(forward[0].width(), forward[2].width());
    EXPECT_LT(forward[1].width(), forward[4].width());
    EXPECT_EQ(forward[0].height(), forward[4].height());
}

// The badges round as the text functions do: 0.125 gives 12.5 and then 13. Confidence is not
// clamped and has no say in the tone, so 120% from a manual entry is still a success, and -1e300
// leaves only the name.
TEST_F(DietWorkbenchView, SourceAndStatusBadges)
{
    EXPECT_EQ(DietSourceBadge(DietNutritionSource::Fsanz, 0.125).text(), QStringLiteral("FSANZ 13%"));
    EXPECT_EQ(DietSourceBadge(DietNutritionSource::Label, 0.999).text(), QStringLiteral("包装标签 100%"));
    EXPECT_EQ(DietSourceBadge(DietNutritionSource::Manual, 1.2).text(), QStringLiteral("手动 120%"));
    EXPECT_EQ(DietSourceBadge(DietNutritionSource::Manual, 1.2).tone(), DietWorkbench::Tone::Success);
    EXPECT_EQ(DietSourceBadge(DietNutritionSource::Ausnut, -1e300).text(), QStringLiteral("AUSNUT"));
    EXPECT_EQ(DietStatusBadge(DietFactStatus::Estimated).text(), QStringLiteral("估算中"));
    EXPECT_EQ(DietStatusBadge(DietFactStatus::Estimated).tone(), DietWorkbench::Tone::Neutral);
    EXPECT_EQ(DietStatusBadge(DietFactStatus::Verified).tone(), DietWorkbench::Tone::Success);
}

TEST_F(DietWorkbenchView, FactRowWithAnEmptyValueKeepsIconAndLabel)
{
    DietFactRow row(QStringLiteral("来源"), QString(), QStringLiteral("link"));
    row.show();
    settleCards();
    // The value label is still there with an empty text, so the row keeps its two parts and does
    // not collapse to the label.
    EXPECT_EQ(shownCardTexts(&row), (QStringList{"来源", ""}));
    auto* icon = row.findChild<TintBadge*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->symbol(), QStringLiteral("link"));
    const int shortHeight = row.heightForWidth(300);
    // Forty wide characters do not fit one line at a width of 300, so this row has to be taller
    // than the one with an empty value. It is only measured and never shown.
    DietFactRow tall(QStringLiteral("label"), QString(40, QChar(u'长')), QStringLiteral("link"));
    EXPECT_GT(tall.heightForWidth(300), shortHeight);
}

// The column keeps its height at the widths the layouts ask, and drops it whenever the rows or their
// sizes change, seen or not.
TEST(LazyColumnHeights, FollowEveryChangeOfTheRows)
{
    constexpr int kSpacing = 6, kEstimate = 40;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    std::vector<KitLabel*> labels;
    // The column calls this factory when it builds a row, and the labels are noted in that order.
    // The list is there so that the changes below can reach the rows; it does not own them.
    auto* column = new LazyColumn(3, kSpacing, kEstimate, [&labels](std::size_t) {
        auto* label = new KitLabel(QStringLiteral("短"), Fonts::ui(ds::fontBody), DSColor::gray700);
        label->setWordWrap(true);
        labels.push_back(label);
        return label;
    });
    layout->addWidget(column);
    layout->addStretch(1);
    page.resize(320, 900);
    page.show();
    settleCards();
    // The changes below use labels[0] to labels[2], so all three rows must have been built by now.
    ASSERT_EQ(column->builtCount(), 3u);
    // What the rows measure now, at `width`: unbuilt rows at the estimate.
    const auto measured = [column](int width) {
        // Adds up the expected height independently of what the column keeps: row heights plus
        // spacing between rows, none before the first. A row not yet built counts with the
        // estimate, so it adds 40 + 6 = 46 after another row.
        int height = 0;
        for (std::size_t i = 0; i < column->count(); ++i) {
            const QWidget* row = column->rowAt(i);
            height += (row ? row->heightForWidth(width) : kEstimate) + (i > 0 ? kSpacing : 0);
        }
        return height;
    };
    const QString longText(60, QChar(u'长'));
    // Applied one after the other to the same column, so each starts from what the previous one
    // left. The hidden case changes the text between hide() and show(), when no layout is asking
    // for heights.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a row's text, shown", [&] { labels[1]->setText(longText); }},
        {"a row's text, hidden", [&] {
             column->hide();
             labels[0]->setText(longText);
             column->show();
         }},
        {"a row's font", [&] { labels[2]->setFont(Fonts::ui(ds::fontLargeTitle)); }},
        {"more rows", [&] { column->setCount(5); }},
        {"fewer rows", [&] { column->setCount(2); }},
    };
    for (const auto& [change, apply] : changes) {
        // Asks before the change so that heights are already kept for these widths; without that,
        // an outdated height could not show up afterwards. The second 300 checks that going back
        // to an earlier width gives the right height again.
        for (const int width : {300, 120, 300})
            ASSERT_EQ(column->heightForWidth(width), measured(width)) << "before " << change;
        const int before = column->heightForWidth(300);
        apply();
        settleCards();
        for (const int width : {300, 120})
            EXPECT_EQ(column->heightForWidth(width), measured(width)) << change;
        // Makes sure the change really altered the height. Otherwise a column that never dropped
        // its kept height would pass the comparison above as well.
        EXPECT_NE(column->heightForWidth(300), before) << change;
    }
}

//! The library over `dashboard`, shown in a scrolling page of 760 by 600.
std::unique_ptr<QScrollArea> libraryInPage(const DietDashboardV2& dashboard)
{
    // Created without an owner; setWidget() below hands the view to the scroll area, and the
    // returned pointer owns the area. Callers get the view back through widget().
    auto* view = new DietFoodLibraryView;
    view->setDashboard(dashboard);
    std::unique_ptr<QScrollArea> area(scrollingPage());
    area->setWidget(view);
    area->resize(760, 600);
    area->show();
    settleCards();
    return area;
}

TEST_F(DietWorkbenchView, LibraryBuildsOnlyTheRowsNearTheView)
{
    DietDashboardV2 dashboard;
    // The number is padded to four digits, so plain text order equals numeric order. There are 200
    // foods per type, and since 599 % 3 is 2, "食物 0599" is the very last row of the third card.
    for (int i = 0; i < 600; ++i)
        dashboard.food_items.push_back(food(QString::number(i), QStringLiteral("食物 %1").arg(i, 4, 10, QChar(u'0')),
                                            QStringLiteral("type-%1").arg(i % 3)));
    const std::unique_ptr<QScrollArea> area = libraryInPage(dashboard);
    auto* view = static_cast<DietFoodLibraryView*>(area->widget());
    const auto columns = view->findChildren<LazyColumn*>();
    ASSERT_EQ(columns.size(), 3);
    // Sums over the three columns found at the start; these pointers stay good because the
    // dashboard is not replaced in this test.
    const auto built = [&] {
        std::size_t n = 0;
        for (LazyColumn* column : columns)
            n += column->builtCount();
        return n;
    };
    EXPECT_GT(built(), 0u);
    // A tenth of the 600 foods is a loose upper limit: it allows for rows built just outside the
    // view without fixing their number. The third card is far below it, so none of its rows may
    // exist yet.
    EXPECT_LT(built(), 60u);
    EXPECT_EQ(columns[2]->builtCount(), 0u);
    // Scrolled to the end, the last rows are built (their real heights move the end, so look again).
    LazyColumn* last = columns[2];
    // The limit of 20 rounds makes a column that never builds its last row fail the check below
    // instead of looping forever.
    for (int i = 0; i < 20 && !last->rowAt(last->count() - 1); ++i) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settleCards();
    }
    EXPECT_NE(last->rowAt(last->count() - 1), nullptr);
    // Jumping to the end must not build everything on the way there.
    EXPECT_LT(built(), 600u);
    const QStringList texts = shownCardTexts(last->rowAt(last->count() - 1));
    EXPECT_EQ(texts.value(0), QStringLiteral("食物 0599"));
}

// The rows in sight are there before the event loop turns (and paints): when the library is shown,
// and when a new dashboard replaces the cards of a shown one.
TEST_F(DietWorkbenchView, LibraryRowsInSightComeWithoutATurnOfTheEventLoop)
{
    const auto foods = [](const QString& prefix) { return namedFoods(prefix, 300); };
    auto* view = new DietFoodLibraryView;
    view->setDashboard(foods(QStringLiteral("a")));
    std::unique_ptr<QScrollArea> area(scrollingPage());
    area->setWidget(view);
    area->resize(760, 600);
    // Looked up anew at every step, because a new dashboard replaces the cards and their columns
    // with them.
    const auto firstColumn = [view] {
        const auto columns = view->findChildren<LazyColumn*>();
        return columns.isEmpty() ? nullptr : columns.front();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"shown", [&] { area->show(); }},
        {"a new dashboard", [&] { view->setDashboard(foods(QStringLiteral("b"))); }},
    };
    // settleCards() is deliberately not called between the change and the checks; it would let
    // deferred work run and hide rows that arrive too late.
    for (const auto& [step, change] : steps) {
        change();
        LazyColumn* first = firstColumn();
        ASSERT_NE(first, nullptr) << step;
        EXPECT_TRUE(first->isVisible()) << step;
        EXPECT_GT(first->builtCount(), 0u) << step;
        // The first column holds a hundred foods, and building all of them would also meet the
        // check above. Only part of them may be built.
        EXPECT_LT(first->builtCount(), first->count()) << step;
    }
    settleCards();
}

// A list shown until an answer comes sets the cards shown before aside: the answer bringing that
// list back shows them again, with the rows they built; any other change, or no answer, drops them.
TEST_F(DietWorkbenchView, LibraryBringsBackTheCardsItSetAsideForAnAnswer)
{
    const auto foods = [](const QString& prefix) { return namedFoods(prefix, 30); };
    const DietDashboardV2 a = foods(QStringLiteral("a")), b = foods(QStringLiteral("b"));
    const auto view = shownWorkspace<DietFoodLibraryView>(a);
    const auto firstRow = [&view] { return view->findChild<DietFoodFactRow*>(); };
    const auto firstName = [&] { return shownCardTexts(firstRow()).value(0); };
    // A QPointer turns null when its widget is destroyed, which lets the test tell cards that were
    // set aside from cards that were deleted. A plain pointer could not show that.
    QPointer<DietFoodFactRow> rowOfA = firstRow();
    ASSERT_TRUE(rowOfA);

    // From here an answer is awaited: b is on screen and the cards of a are kept outside the
    // view's tree. They are alive but no longer found among its children.
    view->showUntilAnswered(b);
    settleCards();
    EXPECT_EQ(firstName(), QStringLiteral("b0"));
    EXPECT_FALSE(rowOfA.isNull()) << "set aside";
    EXPECT_EQ(view->findChildren<DietFoodFactRow*>().count(rowOfA.data()), 0) << "out of the view";
    QPointer<DietFoodFactRow> rowOfB = firstRow();

    // The answer brings back the list shown before; the one it replaces waits for the next step.
    view->setDashboard(a);
    settleCards();
    // The same widget and not an equal new one, so the rows were kept and not built again.
    EXPECT_EQ(firstRow(), rowOfA.data());
    EXPECT_TRUE(rowOfA->isVisible());
    EXPECT_EQ(cardTitles(view.get()), (QStringList{"大食物库规则", "type-0", "type-1", "type-2"}));
    // Called after the answer has come, this leaves the cards of b in place; the next step shows
    // them again with the same row. The same call further down, while an answer is still awaited,
    // drops the cards set aside.
    view->settled();
    view->showUntilAnswered(b);
    settleCards();
    EXPECT_EQ(firstRow(), rowOfB.data()) << "the next step's list is the one set aside at the answer";
    EXPECT_TRUE(rowOfB->isVisible());

    // No answer comes: the cards set aside for it go.
    view->settled();
    // b was on screen and stays there; only a, which was waiting to be brought back, is destroyed.
    EXPECT_TRUE(rowOfA.isNull());
    EXPECT_EQ(firstName(), QStringLiteral("b0"));

    // An answer with another list drops both.
    view->showUntilAnswered(a);
    // The earlier row of a is gone, so the pointer is set to the newly built one. Now a is shown
    // and b is set aside, and the list c matches neither, so both have to go.
    rowOfA = firstRow();
    view->setDashboard(foods(QStringLiteral("c")));
    settleCards();
    EXPECT_TRUE(rowOfA.isNull());
    EXPECT_TRUE(rowOfB.isNull());
    EXPECT_EQ(firstName(), QStringLiteral("c0"));
}

// A list shown until an answer comes is mostly replaced moments later: only its rows in sight are
// built, those around the view only once no answer is coming. The lists the answers show build both.
TEST_F(DietWorkbenchView, LibraryShownUntilAnsweredBuildsOnlyTheRowsInSight)
{
    const DietDashboardV2 a = namedFoods(QStringLiteral("a"), 300), b = namedFoods(QStringLiteral("b"), 300);
    const std::unique_ptr<QScrollArea> area = libraryInPage(a);
    auto* view = static_cast<DietFoodLibraryView*>(area->widget());
    // The rows built for the list shown: in sight, and out of it.
    const auto built = [view] {
        // Counts rows in sight first and rows out of sight second. A row's visible region is empty
        // when the scrolling page clips it away entirely, even though the row itself is shown.
        std::pair<int, int> seen{0, 0};
        for (const QWidget* row : view->findChildren<DietFoodFactRow*>())
            ++(row->visibleRegion().isEmpty() ? seen.second : seen.first);
        return seen;
    };
    // The last member says whether rows around the view are expected. The steps build on each
    // other: the first does nothing because the page already shows a, and the last ends the wait
    // for an answer while b is on screen, which is when its surrounding rows may be built.
    const std::vector<std::tuple<const char*, std::function<void()>, bool>> steps{
        {"an answer's list", [] {}, true},
        {"a list until the answer", [&] { view->showUntilAnswered(b); }, false},
        {"the answer's list brought back", [&] { view->setDashboard(a); }, true},
        {"the next step's list brought back", [&] { view->showUntilAnswered(b); }, false},
        {"no answer came", [&] { view->settled(); }, true},
    };
    for (const auto& [step, apply, around] : steps) {
        apply();
        settleCards();
        const auto [inSight, outOfSight] = built();
        // Rows in sight are needed in every step, so a library that builds nothing cannot pass as
        // one that builds sparingly.
        EXPECT_GT(inSight, 2) << step;
        if (around)
            EXPECT_GT(outOfSight, 0) << step;
        else
            EXPECT_EQ(outOfSight, 0) << step;
    }
}

// Widgets coming on screen ask for their paint only once the events posted before them are done:
// after the one already asked for by the cards they replace. The library's change asks them at
// once, so that one paint shows it and no second paint follows.
TEST_F(DietWorkbenchView, LibraryPaintsTheCardsAChangeShowsOnce)
{
    const DietDashboardV2 a = namedFoods(QStringLiteral("a"), 30), b = namedFoods(QStringLiteral("b"), 30);
    const auto view = shownWorkspace<DietFoodLibraryView>(a);
    // Covers both ways a change puts cards on screen: newly built ones, and ones that were set
    // aside and come back.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a new list", [&] { view->showUntilAnswered(b); }},
        {"the list set aside", [&] { view->setDashboard(a); }},
    };
    for (const auto& [change, apply] : changes) {
        apply();
        // The counters are attached right after the change and before events are handled, so they
        // see the paints that follow it. Rows and the cards around them are both counted.
        std::vector<test::PaintCount*> paints; // owned by the widgets they count
        for (QWidget* shown : view->findChildren<DietFoodFactRow*>())
            paints.push_back(new test::PaintCount(shown));
        for (QWidget* shown : view->findChildren<TitledCard*>())
            paints.push_back(new test::PaintCount(shown));
        settleCards();
        int inSight = 0;
        for (const test::PaintCount* painted : paints) {
            // The counter's parent is the widget it was created with, which is how each count is
            // matched to whether that widget can be seen.
            const auto* widget = static_cast<const QWidget*>(painted->parent());
            const bool seen = !widget->visibleRegion().isEmpty();
            inSight += seen;
            // One paint for what is in sight and none for what is not. Two would mean that the
            // change was painted again after its first paint.
            EXPECT_EQ(painted->count(), seen ? 1 : 0) << change << ": " << widget->metaObject()->className();
        }
        // If nothing were in sight, every widget would be expected to have no paint and the loop
        // would prove little.
        EXPECT_GT(inSight, 3) << change;
    }
}

// ---- recipes --------------------------------------------------------------------------------------

TEST_F(DietWorkbenchView, RecipesShowOnlyTaggedHomeCookingInOrder)
{
    DietDashboardV2 dashboard;
    DietMealTemplate first = recipe("r1", "番茄炒蛋");
    first.substitution_rules = {QStringLiteral("A"), QStringLiteral("B")};
    first.cook_steps = {QStringLiteral("切块。"), QStringLiteral("翻炒。")};
    DietMealComponent component;
    component.id = QStringLiteral("c");
    component.role = QStringLiteral("主料");
    component.name = QStringLiteral("鸡蛋");
    component.amount_desc = QStringLiteral("2 个");
    first.components = {component, component}; // the same id twice: both shown
    // The three templates in the middle each fail one condition: a tag that is longer than the
    // exact one, and two kinds other than home cooking. The last two are the same recipe twice,
    // and both get a card.
    dashboard.meal_templates = {first,
                                recipe("x1", "longer", DietTemplateKind::HomeCook, {QStringLiteral("食谱库")}),
                                recipe("x2", "rescue", DietTemplateKind::Rescue),
                                recipe("x3", "outside", DietTemplateKind::OutsideFood),
                                recipe("r2", "凉拌黄瓜"),
                                recipe("r2", "凉拌黄瓜")};
    const auto view = shownWorkspace<DietRecipeCookbookView>(dashboard);
    EXPECT_EQ(cardTitles(view.get()), (QStringList{"食谱库", "番茄炒蛋", "凉拌黄瓜", "凉拌黄瓜"}));
    const QStringList texts = shownCardTexts(view.get());
    // The count in the rules card covers r1 and both r2, so it equals the number of recipe cards
    // and not the six templates handed in.
    EXPECT_TRUE(texts.contains(QStringLiteral("3 道自制菜种子数据，先用于明天参考和 UI 骨架验收。")));
    EXPECT_EQ(texts.count(QStringLiteral("Cook mode")), 3); // also without steps
    EXPECT_TRUE(texts.contains(QStringLiteral("• 切块。")));
    EXPECT_TRUE(texts.contains(QStringLiteral("A B")));
    EXPECT_EQ(texts.count(QStringLiteral("鸡蛋")), 2);
    const auto cards = view->findChildren<DietTemplateCard*>();
    // Needed before cards[0] and cards[1] are used.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0]->componentGrid()->count(), 2);
    // The second card has no substitution rules: it ends with the cooking heading.
    EXPECT_EQ(shownCardTexts(cards[1]).last(), QStringLiteral("Cook mode"));
}

TEST_F(DietWorkbenchView, RecipesWithoutAnyShowTheRulesCardWithZero)
{
    DietDashboardV2 dashboard;
    // Home cooking with another tag, so the list of templates is not empty while the list of
    // recipes is.
    dashboard.meal_templates = {recipe("x", "x", DietTemplateKind::HomeCook, {QStringLiteral("自制菜")})};
    const auto view = shownWorkspace<DietRecipeCookbookView>(dashboard);
    EXPECT_EQ(cardTitles(view.get()), QStringList{QStringLiteral("食谱库")});
    EXPECT_TRUE(shownCardTexts(view.get()).contains(QStringLiteral("0 道自制菜种子数据，先用于明天参考和 UI 骨架验收。")));
}

TEST_F(DietWorkbenchView, RecipeCountMatchesTheCardsOverTheSeed)
{
    const DietDashboardV2 seed = DietV1Seed::dashboard(kDay);
    const auto view = shownWorkspace<DietRecipeCookbookView>(seed);
    // The expected sentence is built from the number of cards found, which ties the two together
    // without fixing how many recipes the seed has.
    const qsizetype cards = view->findChildren<DietTemplateCard*>().size();
    EXPECT_GT(cards, 0);
    EXPECT_TRUE(shownCardTexts(view.get()).contains(QString::number(cards) + QStringLiteral(" 道自制菜种子数据，先用于明天参考和 UI 骨架验收。")));
}

TEST_F(DietWorkbenchView, ComponentNameIsCutToOneLineAndColumnsFollowTheWidth)
{
    DietMealTemplate meal = recipe("r", "r");
    DietMealComponent component;
    component.id = QStringLiteral("c");
    component.role = QStringLiteral("主料");
    // Sixty wide characters are far more than one tile can hold in a line, so the name has to be
    // cut and end in an ellipsis.
    component.name = QString(60, QChar(u'长'));
    component.amount_desc = QStringLiteral("适量");
    meal.components = {component, component, component};
    DietTemplateCard card(meal);
    // No layout drives this card, so the test gives it the height it asks for at 420.
    card.resize(420, card.heightForWidth(420));
    card.show();
    settleCards();
    auto* name = card.findChild<LineLimitedLabel*>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->linesAt(name->width()).size(), 1);
    EXPECT_TRUE(name->linesAt(name->width()).first().endsWith(u'…'));
    // Two columns need 156 + 8 + 156; one column below that.
    TimeActionGrid* grid = card.componentGrid();
    // 2 * 156 + 8 is 320, the smallest width for two columns; one pixel less must give a single
    // one.
    EXPECT_EQ(grid->columnsAt(2 * 156 + 8), 2);
    EXPECT_EQ(grid->columnsAt(2 * 156 + 7), 1);
    const QWidget* holder = grid->parentWidget();
    const QRect firstTile = grid->itemAt(0)->geometry();
    const QRect secondTile = grid->itemAt(1)->geometry();
    // The width left for the grid depends on the card's margins, so either arrangement is
    // accepted. In one column the tile takes the full width and the next lies below it; in two
    // they share the same top.
    if (holder->width() < 2 * 156 + 8) {
        EXPECT_EQ(firstTile.width(), holder->width()); // one column, stretched
        EXPECT_GT(secondTile.top(), firstTile.top());
    } else {
        EXPECT_EQ(secondTile.top(), firstTile.top());
    }
}

// ---- plans, shopping, inventory -------------------------------------------------------------------

TEST_F(DietWorkbenchView, MealPlansShowRawKeysStatusAndEmptyNotes)
{
    DietDashboardV2 dashboard;
    DietDayPlan plan;
    plan.id = QStringLiteral("p");
    plan.title = QStringLiteral("周六");
    plan.goal = QStringLiteral("高蛋白");
    plan.status = QStringLiteral("draft");
    DietMealPlanItem brunch;
    brunch.id = QStringLiteral("m");
    brunch.meal = QStringLiteral("brunch");
    brunch.title = QStringLiteral("燕麦");
    brunch.quantity_desc = QStringLiteral("1 碗");
    brunch.notes = QString();
    // Copied from brunch, so title and quantity are equal and only the meal and the notes differ:
    // empty notes above, absent ones here.
    DietMealPlanItem lunch = brunch;
    lunch.meal = QStringLiteral("lunch");
    lunch.notes = std::nullopt;
    plan.meals = {brunch, lunch};
    dashboard.meal_plans = std::vector<DietDayPlan>{plan};
    const auto view = shownWorkspace<DietMealPlanView>(dashboard);
    EXPECT_EQ(cardTitles(view.get()), (QStringList{"食谱计划", "周六"}));
    const QStringList texts = shownCardTexts(view.get());
    // Starts at the plan's own title, which skips the texts of the explanation card before it.
    const qsizetype at = texts.indexOf(QStringLiteral("周六"));
    ASSERT_GE(at, 0);
    // Title, status and goal, then three texts per meal. "brunch" has no translation and stays
    // raw, while "lunch" becomes "午餐". Empty notes keep the separator, and absent ones leave just
    // the quantity.
    EXPECT_EQ(texts.mid(at, 9), (QStringList{"周六", "draft", "高蛋白", "brunch", "燕麦", "1 碗 · ", "午餐", "燕麦", "1 碗"}));
    EXPECT_EQ(DietDayPlanCard::mealTitle(QStringLiteral("Lunch")), QStringLiteral("Lunch"));
}

TEST_F(DietWorkbenchView, ShoppingShowsStoresSourcesAndMarks)
{
    DietDashboardV2 dashboard;
    DietShoppingPlan plan;
    plan.id = QStringLiteral("s");
    plan.title = QStringLiteral("本周采购");
    plan.period = QStringLiteral("next-7-days");
    DietShoppingItem milk;
    milk.id = QStringLiteral("i");
    milk.name = QStringLiteral("牛奶");
    milk.quantity_desc = QStringLiteral("2 盒");
    milk.inventory_status = QStringLiteral("in_stock");
    // Same item with the status in upper case and a store. It must get the open circle, since only
    // the exact "in_stock" earns the check mark.
    DietShoppingItem upper = milk;
    upper.inventory_status = QStringLiteral("IN_STOCK");
    upper.preferred_store = QStringLiteral("Coles");
    DietShoppingItem empty = milk;
    empty.inventory_status = QString();
    plan.items = {milk, upper, empty};
    dashboard.shopping_plans = std::vector<DietShoppingPlan>{plan};
    const auto view = shownWorkspace<DietShoppingPlanView>(dashboard);
    EXPECT_EQ(cardTitles(view.get()), (QStringList{"采购计划", "本周采购"}));
    const QStringList texts = shownCardTexts(view.get());
    const qsizetype at = texts.indexOf(QStringLiteral("本周采购"));
    ASSERT_GE(at, 0);
    // The text after "来源" is empty because the plan names no sources, yet the row stays. The first
    // and third item have no store and show "待定"; the second shows its own.
    EXPECT_EQ(texts.mid(at, 11), (QStringList{"本周采购", "周期", "next-7-days", "来源", "", "牛奶", "2 盒 · 待定", "牛奶",
                                              "2 盒 · Coles", "牛奶", "2 盒 · 待定"}));
    QStringList marks;
    for (SymbolLabel* mark : view->findChildren<SymbolLabel*>())
        marks << mark->symbol();
    EXPECT_EQ(marks, (QStringList{"checkmark.circle", "circle", "circle"}));
}

TEST_F(DietWorkbenchView, InventoryKeepsItsCardEmptyLinesAndSeparators)
{
    DietDashboardV2 dashboard;
    // Without any inventory both cards are there, and the second is merely empty, unlike the plan
    // and shopping views, which have no card for a missing list.
    auto view = shownWorkspace<DietInventoryView>(dashboard);
    EXPECT_EQ(cardTitles(view.get()), (QStringList{"库存入口", "当前库存"}));

    DietInventoryItem eggs;
    eggs.id = QStringLiteral("e");
    eggs.name = QStringLiteral("鸡蛋");
    eggs.quantity_desc = QStringLiteral("6 个");
    eggs.location = QString();
    eggs.status = QStringLiteral("in_stock");
    // Differs from the first item in having a hint that is present but empty, and in its status.
    DietInventoryItem hinted = eggs;
    hinted.expiry_hint = QString();
    hinted.status = QStringLiteral("need_buy");
    dashboard.inventory_items = std::vector<DietInventoryItem>{eggs, hinted};
    view->setDashboard(dashboard);
    settleCards();
    const QStringList texts = shownCardTexts(view.get());
    const qsizetype at = texts.indexOf(QStringLiteral("当前库存"));
    ASSERT_GE(at, 0);
    // Both details end in the separator because the location is empty. The second item adds one
    // more, empty text for its hint; the first has no hint and adds none.
    EXPECT_EQ(texts.mid(at), (QStringList{"当前库存", "鸡蛋", "6 个 · ", "鸡蛋", "6 个 · ", ""}));
    QStringList marks;
    // The view uses this badge for more than the stock marks, so only square ones are taken and
    // two further symbols are left out. What remains is one mark per item, in item order.
    for (TintBadge* tile : view->findChildren<TintBadge*>())
        if (tile->width() == tile->height() && tile->symbol() != QStringLiteral("refrigerator")
            && tile->symbol() != QStringLiteral("clock.badge.exclamationmark"))
            marks << tile->symbol();
    EXPECT_EQ(marks, (QStringList{"checkmark.seal", "exclamationmark.circle"}));
}

// ---- signals --------------------------------------------------------------------------------------

TEST_F(DietWorkbenchView, SignalsShowTilesFlagsAndNotes)
{
    DietDashboardV2 dashboard;
    auto view = shownWorkspace<DietSignalSummaryView>(dashboard);
    EXPECT_EQ(cardTitles(view.get()), QStringList{QStringLiteral("给其他模块调用")});
    // Without a summary there is no grid at all, and callers of metricGrid() have to expect null.
    EXPECT_EQ(view->metricGrid(), nullptr);

    DietSignalSummary summary;
    summary.total_calories = 1849.6;
    // Raised on purpose: the card has no row for it, so all three flag rows must still come out
    // inactive.
    summary.low_protein_flag = true;
    summary.notes = {QStringLiteral("同一条"), QStringLiteral("同一条")};
    dashboard.signal_summary = summary;
    view->setDashboard(dashboard);
    settleCards();
    EXPECT_EQ(cardTitles(view.get()), (QStringList{"饮食信号摘要", "给其他模块调用"}));
    const QStringList texts = shownCardTexts(view.get());
    // Skips the card's title at index 0. Four tiles of three texts fill indexes 1 to 12 and the
    // first two flags are 13 and 14; the third flag and the two notes follow at 15 to 17. Equal
    // notes are both shown.
    EXPECT_EQ(texts.mid(1, 14), (QStringList{"热量", "1,850", "kcal", "蛋白", "0", "g", "钠", "0", "mg", "咖啡因", "0", "mg",
                                             "高钠风险", "晚间进食"}));
    EXPECT_EQ(texts.mid(15, 3), (QStringList{"纤维偏低", "同一条", "同一条"}));
    const auto flags = view->findChildren<DietFlagRow*>();
    ASSERT_EQ(flags.size(), 3);
    for (DietFlagRow* flag : flags) {
        EXPECT_FALSE(flag->isActive());
        EXPECT_EQ(flag->findChild<SymbolLabel*>()->symbol(), QStringLiteral("checkmark.circle"));
    }
}

TEST_F(DietWorkbenchView, FourSignalTilesShareARowFrom568)
{
    auto view = shownWorkspace<DietSignalSummaryView>(DietV1Seed::dashboard(kDay), 900);
    TimeActionGrid* grid = view->metricGrid();
    ASSERT_NE(grid, nullptr);
    // Whatever lies between the view's edge and the grid. Adding it to a wanted grid width gives
    // the width to resize the view to.
    const int chrome = view->width() - grid->geometry().width();
    const auto rows = [&](int content) {
        view->resize(content + chrome, view->height());
        // Applies the new width at once, so the grid has it before its geometry is read.
        view->layout()->activate();
        settleCards();
        EXPECT_EQ(grid->geometry().width(), content);
        // Tiles in one row share their top edge, so the number of different tops is the number of
        // rows.
        QList<int> tops;
        for (int i = 0; i < grid->count(); ++i)
            if (!tops.contains(grid->itemAt(i)->geometry().top()))
                tops << grid->itemAt(i)->geometry().top();
        return tops.size();
    };
    // Four tiles of 136 with three gaps of 8 make 544 + 24 = 568. At 567 the fourth tile no longer
    // fits, which gives two rows. Two tiles need 272 + 8 = 280, so at 279 every tile has a row of
    // its own.
    EXPECT_EQ(rows(568), 1);
    EXPECT_EQ(rows(567), 2);
    EXPECT_EQ(rows(2 * 136 + 8), 2);
    EXPECT_EQ(rows(2 * 136 + 7), 4);
}

// ---- bad and missing input ------------------------------------------------------------------------

TEST_F(DietWorkbenchView, AbsentListsShowTheExplanationCardsOnly)
{
    const DietDashboardV2 bare;
    // The temporary view lives until the end of the full expression, long enough for cardTitles()
    // to read it, and the strings returned do not depend on it.
    EXPECT_EQ(cardTitles(shownWorkspace<DietFoodLibraryView>(bare).get()), QStringList{QStringLiteral("大食物库规则")});
    EXPECT_EQ(cardTitles(shownWorkspace<DietRecipeCookbookView>(bare).get()), QStringList{QStringLiteral("食谱库")});
    EXPECT_EQ(cardTitles(shownWorkspace<DietMealPlanView>(bare).get()), QStringList{QStringLiteral("食谱计划")});
    EXPECT_EQ(cardTitles(shownWorkspace<DietShoppingPlanView>(bare).get()), QStringList{QStringLiteral("采购计划")});
    EXPECT_EQ(cardTitles(shownWorkspace<DietInventoryView>(bare).get()), (QStringList{"库存入口", "当前库存"}));
    EXPECT_EQ(cardTitles(shownWorkspace<DietSignalSummaryView>(bare).get()), QStringList{QStringLiteral("给其他模块调用")});
    DietDashboardV2 empties;
    // emplace() makes the lists present but empty, which must look the same as absent for plans
    // and shopping.
    empties.meal_plans.emplace();
    empties.shopping_plans.emplace();
    empties.inventory_items.emplace();
    EXPECT_EQ(cardTitles(shownWorkspace<DietMealPlanView>(empties).get()), QStringList{QStringLiteral("食谱计划")});
    EXPECT_EQ(cardTitles(shownWorkspace<DietShoppingPlanView>(empties).get()), QStringList{QStringLiteral("采购计划")});
}

TEST_F(DietWorkbenchView, ANewDashboardReplacesTheOldContent)
{
    auto view = shownWorkspace<DietFoodLibraryView>(DietV1Seed::dashboard(kDay));
    EXPECT_GT(view->findChildren<DietFoodFactRow*>().size(), 0);
    // An empty dashboard after a full one: the rows of the old foods must be gone, and only the
    // card that does not depend on any food is left.
    view->setDashboard(DietDashboardV2{});
    settleCards();
    EXPECT_EQ(cardTitles(view.get()), QStringList{QStringLiteral("大食物库规则")});
    EXPECT_EQ(view->findChildren<DietFoodFactRow*>().size(), 0);
}

// Another day's dashboard lists the same foods and recipes: their cards stay, and a changed one
// is shown all the same.
template <class View>
void keepsItsCardsUntilWhatItListsChanges(DietDashboardV2 dashboard, const std::function<void(DietDashboardV2&)>& change,
                                          const QString& changedText)
{
    auto view = shownWorkspace<View>(dashboard);
    const QWidget* root = view.get();
    // The first card of the view stands for all of them: the same pointer means that the cards
    // were kept, and a null one means that they were rebuilt.
    QPointer<TitledCard> card = root->findChild<TitledCard*>();
    ASSERT_TRUE(card);
    // If the text were there from the start, finding it at the end would not prove that the change
    // arrived.
    ASSERT_FALSE(shownCardTexts(view.get()).contains(changedText));

    // Changes parts of the dashboard that the tested views do not list, as another day would, and
    // leaves foods and recipes alone. Rebuilding the cards for this would be wasted work.
    dashboard.pending_cards.clear();
    dashboard.signal_summary.reset();
    view->setDashboard(dashboard);
    settleCards();
    EXPECT_EQ(root->findChild<TitledCard*>(), card.data()) << "nothing it shows changed";

    change(dashboard);
    view->setDashboard(dashboard);
    settleCards();
    // The change touches one listed entry, yet even the first card is replaced, so no widget taken
    // from the view may be used after a dashboard that changes its list.
    EXPECT_TRUE(card.isNull());
    // The changed text may be a line inside a card or the card's title, depending on the view, so
    // both are searched.
    EXPECT_TRUE(shownCardTexts(view.get()).contains(changedText) || cardTitles(view.get()).contains(changedText));
}

TEST_F(DietWorkbenchView, TheSameListKeepsItsCardsAndAChangedOneIsShown)
{
    DietDashboardV2 dashboard = DietV1Seed::dashboard(kDay);
    // Two short lists in place of the seed's, so the changes can name their entries by index. The
    // helper takes the dashboard by value, so each call starts from these lists again.
    dashboard.food_items = {food("a", "燕麦", QStringLiteral("fruit")), food("b", "牛奶", QStringLiteral("drink"))};
    dashboard.meal_templates = {recipe("r1", "番茄炒蛋"), recipe("r2", "凉拌黄瓜")};
    keepsItsCardsUntilWhatItListsChanges<DietFoodLibraryView>(
        dashboard, [](DietDashboardV2& d) { d.food_items[1].name = QStringLiteral("脱脂牛奶"); }, QStringLiteral("脱脂牛奶"));
    keepsItsCardsUntilWhatItListsChanges<DietRecipeCookbookView>(
        dashboard, [](DietDashboardV2& d) { d.meal_templates[1].title = QStringLiteral("拍黄瓜"); }, QStringLiteral("拍黄瓜"));
    // Removing a recipe has to show as well: two become one, and the count in the rules card
    // follows.
    keepsItsCardsUntilWhatItListsChanges<DietRecipeCookbookView>(
        dashboard, [](DietDashboardV2& d) { d.meal_templates.pop_back(); },
        QStringLiteral("1 道自制菜种子数据，先用于明天参考和 UI 骨架验收。"));
}

TEST_F(DietWorkbenchView, BackendConfidenceBeyondRangeShowsTheNameAlone)
{
    DietDashboardV2 dashboard = DietV1Seed::dashboard(kDay);
    // As the backend sends it: the decoder keeps a finite 1e300.
    const DietFoodItem decoded = json::read<DietFoodItem>(json::parse(
        R"({"id":"same","name":"同名","aliases":[],"serving_desc":"1 份","source":"fsanz","confidence":-1e300,)"
        R"("status":"verified","per_serving":{"calories_kcal":1,"protein_g":1,"carb_g":1,"fat_g":1,"fiber_g":1,"sodium_mg":1}})"));
    // Establishes that the value survives decoding. If the decoder changed or refused it, the
    // badge below would be tested on something else.
    ASSERT_EQ(decoded.confidence, -1e300);
    // All three share id and name, so a view that merged foods by id would show fewer than three
    // badges.
    dashboard.food_items = {food("same", "同名"), decoded, food("same", "同名")};
    dashboard.food_items[0].confidence = 1e300;
    // Infinity, a huge positive and a huge negative value are all without an integer percentage,
    // so each badge shows the source's name alone.
    dashboard.food_items[2].confidence = -std::numeric_limits<double>::infinity();
    const auto view = shownWorkspace<DietFoodLibraryView>(dashboard);
    QStringList badges;
    for (DietSourceBadge* badge : view->findChildren<DietSourceBadge*>())
        badges << badge->text();
    EXPECT_EQ(badges, (QStringList{"FSANZ", "FSANZ", "FSANZ"}));
}

// ---- screenshots ----------------------------------------------------------------------------------

class DietWorkbenchScreenshots : public DietWorkbenchView {
protected:
    void TearDown() override
    {
        // The pictures end in the dark appearance, and the theme is shared, so it is set back
        // before the next test runs.
        Theme::shared().setOverride(Appearance::Light);
        DietWorkbenchView::TearDown();
    }

    template <class View>
    static void shoot(const QString& name, QSize size = {900, 900})
    {
        // Each appearance gets its own view, created after the theme is set, so nothing in the
        // picture was made under the other one.
        for (const bool dark : {false, true}) {
            Theme::shared().setOverride(dark ? Appearance::Dark : Appearance::Light);
            std::unique_ptr<QScrollArea> area(scrollingPage());
            // Owned by the scroll area once setWidget() has taken it, and destroyed with it at the
            // end of each round.
            auto* view = new View;
            view->setDashboard(DietV1Seed::dashboard(kDay));
            area->setWidget(view);
            fillWithWindowBackground(area.get());
            test::screenshot(area.get(), QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                             {dark, 1.0, size});
        }
    }
};

TEST_F(DietWorkbenchScreenshots, Workspaces)
{
    shoot<DietFoodLibraryView>(QStringLiteral("DietFoodLibraryView"));
    // At 420 the library has less than half the usual width, which shows how its rows and capsules
    // cope with little room.
    shoot<DietFoodLibraryView>(QStringLiteral("DietFoodLibraryView-narrow"), {420, 900});
    shoot<DietRecipeCookbookView>(QStringLiteral("DietRecipeCookbookView"));
    shoot<DietMealPlanView>(QStringLiteral("DietMealPlanView"));
    shoot<DietShoppingPlanView>(QStringLiteral("DietShoppingPlanView"));
    shoot<DietInventoryView>(QStringLiteral("DietInventoryView"));
    shoot<DietSignalSummaryView>(QStringLiteral("DietSignalSummaryView"));
}

} // namespace workbench_view_test
} // namespace kovalt
