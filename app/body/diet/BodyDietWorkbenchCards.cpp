// SPDX-License-Identifier: MIT
#include "app/body/diet/BodyDietWorkbenchCards.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kovalt {

using namespace DietWorkbench;

namespace DietCards {

// Hands out a reference to a shared DynamicColor, not a colour: callers call it, as badgeColors
// does, to get the value to paint with. The switch has no default, so a compiler can warn when a
// Tone is added without a case here.
const DynamicColor& toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Success:
        return DSColor::success;
    case Tone::Warning:
        return DSColor::warning;
    case Tone::Neutral:
        break;
    }
    return DSColor::gray500;
}

// The label has no parent yet; the layout it is added to gives it one.
KitLabel* textLine(const QString& text, int size, const DynamicColor& color, QFont::Weight weight)
{
    auto* label = uiLabel(text, size, color, nullptr, weight);
    // Wrapping makes a line's height depend on its width. That is why the lazy column below asks
    // its rows for heightForWidth before it falls back on a plain size hint.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (text.isEmpty())
        label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

QVBoxLayout* column(int spacing, QWidget* parent)
{
    // With a parent the layout installs itself on that widget. Without one it is a loose layout
    // that the caller has to add to another layout, which then owns it.
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace DietCards

namespace {

// Metrics these cards alone use.
constexpr double kBadgeOpacity = 0.11;  // a badge's fill: its colour at 11 %
constexpr double kMetricOpacity = 0.08; // a signal tile's fill: its accent at 8 %
constexpr int kNameGap = 3;             // a row's name over its detail line
constexpr int kMarkSide = 24;           // the fact row's symbol tile, the shopping mark's column
constexpr int kStockSide = 26;          // the inventory's status tile
constexpr int kMealColumn = 44;         // a plan row's meal label
constexpr int kMarkSize = 14;           // the symbols of shopping and inventory rows
constexpr int kComponentColumn = 156;   // the narrowest column of a recipe's components
constexpr int kMetricColumn = 136;      // the narrowest column of the signal tiles
// Estimated heights of a food row and a recipe card that are not built yet.
constexpr int kFoodRowEstimate = 150;
// The estimates decide where unbuilt rows are thought to lie and how long the page scrolls. Once a
// row is built its own height takes over, so a poor estimate shifts the rows below it but does not
// change how any row looks.
constexpr int kRecipeCardEstimate = 420;

using DietCards::column;
using DietCards::textLine;
using DietCards::toneColor;

//! The rounded gray50 surface of a list row, its parts side by side and aligned at the top.
TintedPanel* listRow(QHBoxLayout*& layout)
{
    auto* row = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
    // The layout belongs to the row and is passed out only so that the caller can fill it. The row
    // itself comes back without a parent and must be put into a layout by the caller.
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(ds::margins(ds::spacingSmall));
    layout->setSpacing(ds::spacing);
    layout->setAlignment(Qt::AlignTop);
    return row;
}

//! A name in 15 px medium over its detail lines in 11 px, `gap` apart.
QVBoxLayout* nameBlock(const QString& name, const QString& detail, int gap)
{
    // The block is returned open: DietInventoryView appends the expiry hint to it as a third line,
    // which then gets the same gap.
    auto* block = column(gap);
    block->addWidget(textLine(name, ds::fontCallout, DSColor::gray900, QFont::Medium));
    block->addWidget(textLine(detail, ds::fontCaption, DSColor::gray500));
    return block;
}

// Gives a function, not a finished pair, so the theme colour is looked up when the label asks for
// it. The first of the pair is the fill, the second the text. The tone is captured by value
// because the function outlives this call.
CapsuleLabel::Colors badgeColors(Tone tone)
{
    return [tone] {
        const QColor color = toneColor(tone)();
        return std::pair{withAlpha(color, kBadgeOpacity), color};
    };
}

QSize badgePadding()
{
    return {ds::spacingSmall, ds::spacingTight};
}

} // namespace

// ---- badges and rows ------------------------------------------------------------------------------

DietBadge::DietBadge(const QString& text, Tone tone, QWidget* parent)
    : CapsuleLabel(text, Fonts::ui(ds::fontCaption), badgePadding(), badgeColors(tone), parent), m_tone(tone)
{
}

// The confidence shows in the text alone; the tone depends only on the source.
DietSourceBadge::DietSourceBadge(DietNutritionSource source, double confidence, QWidget* parent)
    : DietBadge(sourceBadgeText(source, confidence), sourceTone(source), parent)
{
}

DietStatusBadge::DietStatusBadge(DietFactStatus status, QWidget* parent)
    : DietBadge(displayName(status), statusTone(status), parent)
{
}

DietFactRow::DietFactRow(const QString& label, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacing);
    auto* tile = new TintBadge(kMarkSide, ds::radiusSmall, DSColor::indigoSoft, 1.0, icon, ds::fontSmall);
    tile->setSymbolColor(DSColor::indigo);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = column(ds::spacingHairline);
    texts->addWidget(textLine(label, ds::fontCaption, DSColor::gray400));
    texts->addWidget(textLine(value, ds::fontSmall, DSColor::gray700));
    // The stretch gives the texts all the width beside the tile, so a long value wraps there
    // instead of widening the row.
    layout->addLayout(texts, 1);
}

// ---- macro capsules -------------------------------------------------------------------------------

namespace {

// Measures for both sizeHint and paintEvent, so the space reserved and the space painted agree. It
// is made afresh in each of them, which keeps no fonts between calls.
struct PillMetrics {
    QFont text = Fonts::ui(ds::fontCaption);
    QFont figures = Fonts::figures(ds::fontCaption);
    int label(const MacroPill& pill) const { return QFontMetrics(text).horizontalAdvance(pill.label); }
    int value(const MacroPill& pill) const { return QFontMetrics(figures).horizontalAdvance(pill.value); }
    int unit(const MacroPill& pill) const { return QFontMetrics(text).horizontalAdvance(pill.unit); }
    int width(const MacroPill& pill) const
    {
        // Padding at both ends, three texts and the two hairline gaps between them. With texts 20,
        // 24 and 8 px wide that is 52 px plus the padding and gaps. A change to how paintEvent
        // places its texts has to be repeated here, or pills get clipped or overlap.
        return 2 * ds::spacingList + label(pill) + value(pill) + unit(pill) + 2 * ds::spacingHairline;
    }
    int height() const { return std::max(QFontMetrics(text).height(), QFontMetrics(figures).height()) + 2 * ds::spacingTight; }
};

} // namespace

DietMacroCapsule::DietMacroCapsule(const NutritionTotals& totals, QWidget* parent)
    : QWidget(parent), m_pills(macroPills(totals))
{
    // The pills are painted at their measured size, so extra room would stay blank and less room
    // would cut them off.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
}

QSize DietMacroCapsule::sizeHint() const
{
    const PillMetrics metrics;
    // Four pills have three gaps. The array's size is fixed at four, so the unsigned subtraction
    // cannot wrap around.
    int width = ds::spacingCompact * int(m_pills.size() - 1);
    for (const MacroPill& pill : m_pills)
        width += metrics.width(pill);
    return {width, metrics.height()};
}

void DietMacroCapsule::paintEvent(QPaintEvent*)
{
    const PillMetrics metrics;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int height = metrics.height();
    double x = 0;
    for (const MacroPill& pill : m_pills) {
        const QRectF pillRect(x, 0, metrics.width(pill), height);
        const QPainterPath shape = capsulePath(pillRect);
        p.fillPath(shape, SystemColor::controlBackground());
        strokeInside(p, pillRect, height / 2.0, DSColor::gray200(), 1.0);
        double textX = x + ds::spacingList;
        // Each call moves textX past its text and one hairline gap, so the three calls below must
        // stay in reading order. The step after the unit has no effect, as textX starts anew for
        // the next pill.
        const auto draw = [&](const QString& text, const QFont& font, const QColor& color, int width) {
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(textX, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
            textX += width + ds::spacingHairline;
        };
        draw(pill.label, metrics.text, BodyPalette::of(pill.role)(), metrics.label(pill));
        draw(pill.value, metrics.figures, SystemColor::label(), metrics.value(pill));
        draw(pill.unit, metrics.text, DSColor::gray400(), metrics.unit(pill));
        // QRectF::right() is exactly left plus width, without the one-pixel offset of QRect. A
        // pill 80 px wide at 0 ends at 80, and the next one starts one compact gap after that.
        x = pillRect.right() + ds::spacingCompact;
    }
}

// ---- food fact row --------------------------------------------------------------------------------

DietFoodFactRow::DietFoodFactRow(const DietFoodItem& item, bool expanded, QWidget* parent)
    : TintedPanel(Look{DSColor::gray50, 1.0, 0, ds::radiusField}, parent)
{
    auto* layout = column(ds::spacingSmall, this);
    layout->setContentsMargins(ds::marginCard);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacing);
    auto* names = column(kNameGap);
    names->addWidget(textLine(item.name, ds::fontCallout, DSColor::gray900, QFont::Medium));
    names->addWidget(textLine(item.serving_desc, ds::fontCaption, DSColor::gray400));
    header->addLayout(names, 1);
    header->addSpacing(ds::spacingSmall);
    auto* badges = column(ds::spacingTight);
    badges->addWidget(new DietStatusBadge(item.status), 0, Qt::AlignRight);
    badges->addWidget(new DietSourceBadge(item.source, item.confidence), 0, Qt::AlignRight);
    header->addLayout(badges);
    // The alignment can be set only once both columns are in the header, because setAlignment
    // looks for them among its items. It keeps the badges and the names at the top when one side
    // is taller.
    header->setAlignment(badges, Qt::AlignTop);
    header->setAlignment(names, Qt::AlignTop);
    layout->addLayout(header);

    layout->addWidget(new DietMacroCapsule(item.per_serving), 0, Qt::AlignLeft);
    if (expanded) {
        // Missing details are skipped, not passed on as empty text, because textLine would keep a
        // blank line's height for them.
        if (item.health_summary)
            layout->addWidget(textLine(*item.health_summary, ds::fontCaption, DSColor::gray700));
        if (const std::optional<QString> meta = metaLine(item))
            layout->addWidget(textLine(*meta, ds::fontCaption, DSColor::gray400));
        if (const std::optional<QString> composition = compositionLine(item))
            layout->addWidget(textLine(*composition, ds::fontCaption, DSColor::gray500));
    }
    if (item.note)
        layout->addWidget(textLine(*item.note, ds::fontCaption, DSColor::gray500));
}

// ---- lazy column ----------------------------------------------------------------------------------

DietLazyColumn::DietLazyColumn(std::size_t count, int spacing, int estimate, Build build, QWidget* parent)
    : QWidget(parent), m_rows(count, nullptr), m_spacing(spacing), m_estimate(estimate), m_build(std::move(build))
{
    // Rows hold wrapped text, so the column's height follows from its width and the surrounding
    // layout has to ask heightForWidth.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::size_t DietLazyColumn::builtCount() const
{
    return std::size_t(std::count_if(m_rows.begin(), m_rows.end(), [](QWidget* row) { return row != nullptr; }));
}

// heightForWidth, arrange and buildNearView all take their heights from here. They have to agree,
// or rows would be placed outside the height the column asked for or be built for the wrong part
// of the view.
int DietLazyColumn::rowHeight(std::size_t index, int width) const
{
    QWidget* row = m_rows[index];
    if (!row)
        return m_estimate;
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

int DietLazyColumn::heightForWidth(int width) const
{
    int height = 0;
    // Spacing goes between rows only, so an empty column is 0 high. Three unbuilt foods, estimated
    // at 150 px and 8 px apart, give 3 × 150 + 2 × 8 = 466.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        height += rowHeight(i, width) + (i > 0 ? m_spacing : 0);
    return height;
}

QSize DietLazyColumn::sizeHint() const
{
    int width = 0;
    for (QWidget* row : m_rows)
        if (row)
            width = std::max(width, row->sizeHint().width());
    // The width comes from built rows alone and is 0 before the first one exists; the height still
    // counts the estimates of the others.
    return {width, heightForWidth(width)};
}

QSize DietLazyColumn::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* row : m_rows)
        if (row)
            width = std::max(width, row->minimumSizeHint().width());
    return {width, 0};
}

// The rows are in no layout, so this is what places them. Unbuilt rows still take up their
// estimated height, which keeps the built ones at the offsets that heightForWidth counts with. It
// has to run again whenever the width or a row's height changes.
void DietLazyColumn::arrange()
{
    int y = 0;
    const int w = width();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int height = rowHeight(i, w);
        if (m_rows[i])
            m_rows[i]->setGeometry(0, y, w, height);
        y += height + m_spacing;
    }
}

void DietLazyColumn::buildNearView()
{
    // Cleared before anything can return. If it stayed set after a pass on a hidden column,
    // scheduleBuild would refuse every later request, and so would the call at the end of this
    // method.
    m_scheduled = false;
    // Nothing is built while hidden; showEvent schedules a new pass.
    if (!isVisible())
        return;
    // The scroll area's view, in this column's coordinates and widened by its height both ways;
    // without a scroll area every row is near.
    QRect near(0, 0, width(), std::numeric_limits<int>::max() / 2);
    if (m_viewport) {
        // mapFrom turns the viewport's corner into this column's coordinates. With a view 600 px
        // high whose top lies 1000 px down the column, view covers 1000 to 1599 and near covers
        // 400 to 2199.
        const QRect view(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
        near = view.adjusted(0, -view.height(), 0, view.height());
    }
    bool built = false;
    int y = 0;
    const int w = width();
    // Rows are visited from the top because each offset is the sum of the heights before it. The
    // loop ends at the first row that starts below the near range.
    for (std::size_t i = 0; i < m_rows.size() && y <= near.bottom(); ++i) {
        // A row counts as near when its estimated bottom reaches the range. With near starting at
        // 400 and food rows of 150 px every 158 px, row 1 ends at 308 and is passed over, while
        // row 2 runs from 316 to 466 and is built.
        if (!m_rows[i] && y + m_estimate >= near.top()) {
            QWidget* row = m_build(i);
            // Makes the column the row's owner. A child added to a parent that is already visible
            // stays hidden until show() is called. A filled slot is not emptied again, so a row is
            // built at most once and remains after it scrolls away.
            row->setParent(this);
            m_rows[i] = row;
            row->show();
            built = true;
        }
        // A row built just now already counts with its real height, so the rest of the pass works
        // with the corrected offset. Rows that were passed over count with their estimate.
        y += rowHeight(i, w) + m_spacing;
    }
    // A pass that builds nothing ends the chain. Each pass that goes on has filled at least one
    // empty slot, so the chain cannot run forever.
    if (built) {
        arrange();
        updateGeometry();
        // The real heights move the rows below: look again once the layouts have settled.
        scheduleBuild();
    }
}

void DietLazyColumn::scheduleBuild()
{
    // Scrolling, moving and resizing can ask many times before the event loop runs; they share one
    // pass.
    if (m_scheduled)
        return;
    m_scheduled = true;
    // With this column as the timer's context the pending call is dropped if the column is deleted
    // first, which happens when a workspace clears its cards.
    QTimer::singleShot(0, this, &DietLazyColumn::buildNearView);
}

bool DietLazyColumn::event(QEvent* event)
{
    // The column has no layout of its own, so Qt reports a row's changed size hint to it as a
    // LayoutRequest. The rows are placed again and the new height is passed on to the layout
    // above.
    if (event->type() == QEvent::LayoutRequest) {
        arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

void DietLazyColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The nearest scroll area is looked up on show, when the column already sits in its page, and
    // is then kept. The column must therefore stay in that area. If none is found, the next show
    // looks again.
    if (!m_viewport) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                m_viewport = area->viewport();
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &DietLazyColumn::scheduleBuild);
                break;
            }
        }
    }
    // After the layouts have placed this column: before that every column seems to be at the top.
    scheduleBuild();
}

void DietLazyColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the texts differently and so moves the rows, which can also bring others
    // near the view.
    arrange();
    scheduleBuild();
}

// The column moves inside the page when cards above it grow or shrink. Scrolling moves the page
// and not the column, which is why showEvent also listens to the scroll bar.
void DietLazyColumn::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleBuild();
}

// ---- workspaces -----------------------------------------------------------------------------------

DietWorkspaceColumn::DietWorkspaceColumn(QWidget* parent) : QWidget(parent), m_column(column(ds::spacingColumn, this))
{
    // Cards keep their own heights when the page is taller than they are.
    m_column->setAlignment(Qt::AlignTop);
}

void DietWorkspaceColumn::clear()
{
    // Deleted at once: lazily built rows point into the dashboard the workspace is replacing.
    clearLayout(m_column, {WidgetDeletion::Now});
}

void DietWorkspaceColumn::addCard(QWidget* card)
{
    m_column->addWidget(card);
}

QVBoxLayout* DietWorkspaceColumn::factsCard(const QString& title, const std::vector<Fact>& facts)
{
    auto* card = new TitledCard(title);
    auto* rows = column(ds::spacingSmall);
    for (const Fact& fact : facts)
        rows->addWidget(new DietFactRow(fact));
    card->contentLayout()->addLayout(rows);
    addCard(card);
    // The rows stay part of the card; DietShoppingPlanView uses them to put its items below the
    // facts.
    return rows;
}

template <std::size_t N>
std::vector<Fact> factList(const std::array<Fact, N>& facts)
{
    return {facts.begin(), facts.end()};
}

// ---- library --------------------------------------------------------------------------------------

DietFoodLibraryView::DietFoodLibraryView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietFoodLibraryView::setDashboard(const DietDashboardV2& dashboard)
{
    // Another day's dashboard mostly lists the same foods: then the cards and their built rows stay.
    if (m_filled && dashboard.food_items == m_foods)
        return;
    m_filled = true;
    // The order is binding: the old rows go first, since their build functions hold pointers into
    // m_foods, and only then is m_foods replaced. The groups below are taken from this copy, not
    // from the dashboard, so their pointers stay valid after the call.
    clear();
    m_foods = dashboard.food_items;
    factsCard(QStringLiteral("大食物库规则"), factList(libraryRules()));
    for (FoodGroup& group : groupedItems(m_foods)) {
        auto* card = new TitledCard(group.title);
        std::vector<const DietFoodItem*> items = std::move(group.items);
        // Read before the items move into the build function. Arguments are evaluated in no fixed
        // order, so calling size() within the same call could see an emptied vector.
        const std::size_t count = items.size();
        card->contentLayout()->addWidget(new DietLazyColumn(count, ds::spacingSmall, kFoodRowEstimate,
                                                            [items = std::move(items)](std::size_t i) -> QWidget* {
                                                                return new DietFoodFactRow(*items[i], true);
                                                            }));
        addCard(card);
    }
}

// ---- recipes --------------------------------------------------------------------------------------

DietTemplateCard::DietTemplateCard(const DietMealTemplate& meal, QWidget* parent)
    : TitledCard(meal.title, new DietStatusBadge(meal.precision_status), parent)
{
    auto* content = column(ds::spacing);
    content->addWidget(textLine(meal.subtitle, ds::fontSmall, DSColor::gray500));

    auto* grid = new QWidget;
    // Kept so that componentGrid() can give it out; the widget made above is what goes into the
    // card.
    m_grid = new TimeActionGrid(kComponentColumn, ds::spacingSmall, grid);
    for (const DietMealComponent& component : meal.components) {
        auto* tile = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* texts = column(ds::spacingTight, tile);
        texts->setContentsMargins(ds::margins(ds::spacingSmall));
        texts->addWidget(textLine(component.role, ds::fontCaption, DSColor::gray400));
        texts->addWidget(new LineLimitedLabel(component.name, Fonts::ui(ds::fontSmall, QFont::DemiBold), DSColor::gray900, 1));
        texts->addWidget(textLine(component.amount_desc, ds::fontCaption, DSColor::gray500));
        m_grid->addWidget(tile);
    }
    content->addWidget(grid);

    content->addWidget(new DietMacroCapsule(meal.nutrition), 0, Qt::AlignLeft);

    auto* cooking = column(ds::spacingTight);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(ds::spacingCompact);
    heading->addWidget(new SymbolLabel(QStringLiteral("timer"), ds::fontSmall, DSColor::gray700));
    heading->addWidget(uiLabel(QStringLiteral("Cook mode"), ds::fontSmall, DSColor::gray700, nullptr, QFont::DemiBold));
    heading->addStretch(1);
    cooking->addLayout(heading);
    for (const QString& step : meal.cook_steps)
        cooking->addWidget(textLine(cookStepLine(step), ds::fontSmall, DSColor::gray500));
    content->addLayout(cooking);

    if (const std::optional<QString> rules = substitutionLine(meal.substitution_rules))
        content->addWidget(textLine(*rules, ds::fontCaption, DSColor::gray500));
    contentLayout()->addLayout(content);
}

DietRecipeCookbookView::DietRecipeCookbookView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietRecipeCookbookView::setDashboard(const DietDashboardV2& dashboard)
{
    // The recipes are copied out of the dashboard. The copies can be compared by value with those
    // shown and are still there when a card is built later, on scrolling.
    std::vector<DietMealTemplate> shown;
    for (const DietMealTemplate* recipe : recipes(dashboard.meal_templates))
        shown.push_back(*recipe);
    // The same recipes keep their cards.
    if (m_filled && shown == m_recipes)
        return;
    m_filled = true;
    // Cards go before m_recipes changes, because the lazy column reads m_recipes by index whenever
    // it builds one. The rules card comes after the assignment, as it needs the new count.
    clear();
    m_recipes = std::move(shown);
    factsCard(QStringLiteral("食谱库"), factList(recipeRules(m_recipes.size())));
    if (m_recipes.empty())
        return;
    // The whole list is one entry of the workspace. Its inner spacing is the workspace's own, so
    // the recipes look like separately added cards.
    addCard(new DietLazyColumn(m_recipes.size(), ds::spacingColumn, kRecipeCardEstimate,
                               [this](std::size_t i) -> QWidget* { return new DietTemplateCard(m_recipes[i]); }));
}

// ---- day plans ------------------------------------------------------------------------------------

DietDayPlanCard::DietDayPlanCard(const DietDayPlan& plan, QWidget* parent)
    : TitledCard(plan.title,
                 new CapsuleLabel(plan.status, Fonts::ui(ds::fontCaption), badgePadding(),
                                  [] { return std::pair{DSColor::indigoSoft(), DSColor::indigo()}; }),
                 parent)
{
    auto* content = column(ds::spacing);
    content->addWidget(textLine(plan.goal, ds::fontSmall, DSColor::gray500));
    for (const DietMealPlanItem& item : plan.meals) {
        QHBoxLayout* layout = nullptr;
        TintedPanel* row = listRow(layout);
        auto* meal = uiLabel(mealTitle(item.meal), ds::fontCaption, DSColor::indigo, nullptr, QFont::DemiBold);
        // A fixed width lines up the titles of all meals, however long the labels are.
        meal->setFixedWidth(kMealColumn);
        meal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(meal, 0, Qt::AlignTop);
        layout->addLayout(nameBlock(item.title, mealPlanDetail(item), ds::spacingHairline), 1);
        content->addWidget(row);
    }
    content->addWidget(new DietMacroCapsule(plan.nutrition), 0, Qt::AlignLeft);
    contentLayout()->addLayout(content);
}

DietMealPlanView::DietMealPlanView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietMealPlanView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    factsCard(QStringLiteral("食谱计划"), factList(planRules()));
    // A missing list is treated as an empty one. value_or returns a copy that lives until the loop
    // ends.
    for (const DietDayPlan& plan : dashboard.meal_plans.value_or(std::vector<DietDayPlan>{}))
        addCard(new DietDayPlanCard(plan));
}

// ---- shopping -------------------------------------------------------------------------------------

DietShoppingPlanView::DietShoppingPlanView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietShoppingPlanView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    factsCard(QStringLiteral("采购计划"), factList(shoppingRules()));
    // Without any plans the page consists of the rules card alone.
    if (!dashboard.shopping_plans)
        return;
    for (const DietShoppingPlan& plan : *dashboard.shopping_plans) {
        QVBoxLayout* rows = factsCard(plan.title, {Fact{QStringLiteral("周期"), plan.period, QStringLiteral("calendar")},
                                                   Fact{QStringLiteral("来源"), sourcePlansText(plan.source_plan_ids),
                                                        QStringLiteral("link")}});
        for (const DietShoppingItem& item : plan.items) {
            QHBoxLayout* layout = nullptr;
            TintedPanel* row = listRow(layout);
            auto* mark = new SymbolLabel(shoppingMark(item), kMarkSize, toneColor(stockTone(item.isInStock())));
            // The fixed column keeps the item names aligned although the symbols may differ in
            // width.
            mark->setFixedWidth(kMarkSide);
            layout->addWidget(mark, 0, Qt::AlignTop);
            layout->addLayout(nameBlock(item.name, shoppingDetail(item), ds::spacingHairline), 1);
            rows->addWidget(row);
        }
    }
}

// ---- inventory ------------------------------------------------------------------------------------

DietInventoryView::DietInventoryView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietInventoryView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    factsCard(QStringLiteral("库存入口"), factList(inventoryRules()));
    // Added even when there are no items, so the inventory page has both of its cards in any case.
    auto* card = new TitledCard(QStringLiteral("当前库存"));
    auto* rows = column(ds::spacingSmall);
    for (const DietInventoryItem& item : dashboard.inventory_items.value_or(std::vector<DietInventoryItem>{})) {
        QHBoxLayout* layout = nullptr;
        TintedPanel* row = listRow(layout);
        auto* tile = new TintBadge(kStockSide, ds::radiusSmall, DSColor::gray50, 1.0, inventoryMark(item), kMarkSize);
        tile->setSymbolColor(toneColor(stockTone(item.isInStock())));
        layout->addWidget(tile, 0, Qt::AlignTop);
        QVBoxLayout* texts = nameBlock(item.name, inventoryDetail(item), kNameGap);
        if (item.expiry_hint)
            texts->addWidget(textLine(*item.expiry_hint, ds::fontCaption, DSColor::gray400));
        layout->addLayout(texts, 1);
        rows->addWidget(row);
    }
    card->contentLayout()->addLayout(rows);
    addCard(card);
}

// ---- signals --------------------------------------------------------------------------------------

DietSignalMetric::DietSignalMetric(const QString& label, const QString& value, const QString& unit, const DynamicColor& accent,
                                   QWidget* parent)
    : TintedPanel(Look{accent, kMetricOpacity, 0, ds::radiusField}, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = column(ds::spacingTight, this);
    layout->setContentsMargins(ds::marginCard);
    layout->addWidget(uiLabel(label, ds::fontCaption, DSColor::gray400, nullptr));
    auto* figure = new QHBoxLayout;
    figure->setSpacing(kNameGap);
    figure->addWidget(new KitLabel(value, Fonts::figures(ds::fontHeadline, QFont::DemiBold), DSColor::gray900), 0, Qt::AlignBottom);
    figure->addWidget(uiLabel(unit, ds::fontCaption, DSColor::gray400, nullptr), 0, Qt::AlignBottom);
    // Takes up the spare width, so the unit stays next to its figure.
    figure->addStretch(1);
    layout->addLayout(figure);
}

DietFlagRow::DietFlagRow(bool active, const QString& label, QWidget* parent) : QWidget(parent), m_active(active)
{
    const DynamicColor& color = toneColor(active ? Tone::Warning : Tone::Success);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingCompact);
    layout->addWidget(new SymbolLabel(flagSymbol(active), ds::fontSmall, color));
    layout->addWidget(uiLabel(label, ds::fontSmall, color, nullptr), 1);
}

DietSignalSummaryView::DietSignalSummaryView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietSignalSummaryView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    // clear() has just deleted the grid this pointed to. Without a summary none replaces it, and
    // metricGrid() has to give null, not a dangling pointer.
    m_grid = nullptr;
    if (const std::optional<DietSignalSummary>& summary = dashboard.signal_summary) {
        auto* card = new TitledCard(QStringLiteral("饮食信号摘要"));
        auto* content = column(ds::spacing);
        auto* grid = new QWidget;
        m_grid = new TimeActionGrid(kMetricColumn, ds::spacingSmall, grid);
        for (const SignalMetric& metric : signalMetrics(*summary)) {
            using A = SignalMetric::Accent;
            // An accent with no branch of its own ends up indigo, so a new Accent value needs one
            // here to look different.
            const DynamicColor& accent = metric.accent == A::Intake    ? BodyPalette::intake()
                                         : metric.accent == A::Protein ? BodyPalette::protein()
                                         : metric.accent == A::Warning ? DSColor::warning
                                                                       : DSColor::indigo;
            m_grid->addWidget(new DietSignalMetric(metric.label, metric.value, metric.unit, accent));
        }
        content->addWidget(grid);
        for (const SignalFlag& flag : signalFlags(*summary))
            content->addWidget(new DietFlagRow(flag.active, flag.label));
        for (const QString& note : summary->notes)
            content->addWidget(textLine(note, ds::fontSmall, DSColor::gray700));
        card->contentLayout()->addLayout(content);
        addCard(card);
    }
    // Stands outside the condition, so it is shown without a summary too; here the explanation
    // comes last, below the figures.
    factsCard(QStringLiteral("给其他模块调用"), factList(signalRules()));
}

} // namespace kovalt
