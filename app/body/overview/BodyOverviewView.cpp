// SPDX-License-Identifier: MIT
#include "app/body/overview/BodyOverviewView.h"

#include "app/body/BodyComponents.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/records/BodyFormat.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// The rings of the energy card and of the meals card: diameter, line width, spacing.
struct RingSize {
    double diameter;
    double lineWidth;
    double spacing;
};
constexpr RingSize kEnergyRings{140, 9, 4};
constexpr RingSize kMealsRing{108, 12, 6};
constexpr int kLegendWidth = 150;
constexpr int kLegendDot = 9;
constexpr int kTileMinimum = 130;
constexpr int kTileMaximum = 220;
constexpr int kTrendHeight = 160;

// Wraps a metric type's own colour, so that both arms of the tile colour choice in
// keyMetricsSection() have the same type.
DynamicColor fixedColor(RgbColor rgb)
{
    return DynamicColor(QColor(rgb.red, rgb.green, rgb.blue));
}

const DynamicColor& roleColor(BodyRole role)
{
    return BodyPalette::of(role);
}

//! A dot, the label, and the value at the end.
QWidget* energyLegendRow(const EnergyLegendRow& row, KitLabel** value)
{
    // The row starts without a parent; it gets one when the caller's layout, installed on a
    // widget, takes it in. The value label is handed back through `value` so the view can keep a
    // pointer to it.
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("bodyEnergyLegendRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    // The layout is already installed on the row, so addWidget() also gives the badge its parent.
    layout->addWidget(new TintBadge(kLegendDot, -1, roleColor(row.role), 1.0), 0, Qt::AlignVCenter);
    layout->addWidget(uiLabel(row.label, ds::fontSmall, DSColor::gray500, widget));
    layout->addStretch(1);
    *value = new KitLabel(row.value, Fonts::figures(ds::fontCallout, QFont::Medium), DSColor::gray900, widget);
    (*value)->setObjectName(QStringLiteral("bodyEnergyLegendValue"));
    layout->addWidget(*value);
    return widget;
}

//! The label, and the value in its colour at the end.
QWidget* summaryRow(const QString& label, const QString& value, const DynamicColor& color, KitLabel** valueLabel)
{
    // Parentless until the caller's layout takes it over, like the legend row, and with the same
    // way of handing back the value label.
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("bodyMealsRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(uiLabel(label, ds::fontSmall, DSColor::gray500, widget));
    layout->addStretch(1);
    *valueLabel = new KitLabel(value, Fonts::figures(ds::fontCallout, QFont::Medium), color, widget);
    (*valueLabel)->setObjectName(QStringLiteral("bodyMealsValue"));
    layout->addWidget(*valueLabel);
    return widget;
}

// Keeps the order of `rings` and passes the progress on uncapped: 2500 kcal eaten against a target
// of 2000 arrives as 1.25.
std::vector<RingSpec> ringSpecs(const std::array<EnergyRing, 3>& rings)
{
    std::vector<RingSpec> specs;
    for (const EnergyRing& ring : rings) {
        RingSpec spec;
        spec.progress = ring.progress;
        spec.color = roleColor(ring.role);
        spec.icon = ring.icon;
        specs.push_back(spec);
    }
    return specs;
}

} // namespace

// The shell, header and refresh pointers have no initialisers and are filled in the body. sync()
// uses the shell and the header, so both must exist before it is connected or called.
BodyOverviewView::BodyOverviewView(BodyStore& store, BodyScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(store, std::move(context))
{
    setObjectName(QStringLiteral("bodyOverviewView"));
    m_refresh = DSButton::secondary(QStringLiteral("刷新"), ControlSize::Small);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setObjectName(QStringLiteral("bodyOverviewRefresh"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    // clicked() carries a bool that reload() does not take; Qt drops the surplus argument.
    connect(m_refresh, &QAbstractButton::clicked, &m_model, &BodyOverviewModel::reload);

    m_shell = new BodySectionShell([this] { m_model.reload(); });
    placeBodyPage(this, m_refresh, m_shell);
    // The header is created once and stays through every rebuild; sync() only renews its subtitle.
    m_header = new PageHeader(QStringLiteral("身体管理"), PageHeaderOptions{m_model.subtitle(), {}, {}, {}, nullptr});
    m_header->setObjectName(QStringLiteral("bodyOverviewHeader"));
    m_shell->addContent(m_header);

    // The shortcut has Qt's default window context, so F5 does not depend on which child widget
    // has the focus.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, &m_model, &BodyOverviewModel::reload);
    connect(&m_model, &BodyOverviewModel::changed, this, &BodyOverviewView::sync);
    // Nothing has been emitted yet, so the first state is drawn by hand. Without an overview in
    // the store this is the empty page, because no reload is running until the view is shown.
    sync();
}

void BodyOverviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only shows made by the application, such as switching to this page, start a
    // reload.
    if (!event->spontaneous())
        m_model.reload();
}

// Runs on every changed(). The shell state and subtitle are renewed each time, while the blocks
// are replaced only when what they show has changed.
void BodyOverviewView::sync()
{
    m_shell->setState(m_model.isBusy(), m_model.errorText());
    // Since this happens on every sync, the date moves on with the first change after midnight,
    // even if the blocks stay as they are.
    if (KitLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_model.subtitle());
    // A held overview wins over a running reload, so refreshing does not blank the page. Without
    // one, a running load shows no blocks, and the empty state appears once it has ended.
    const Shown shown = m_model.overview() ? Shown::Overview : m_model.isBusy() ? Shown::Nothing : Shown::Empty;
    // The kind is part of the key because Nothing and Empty both come with no overview and would
    // otherwise compare equal, leaving the page blank after a first load that found nothing.
    std::pair<Shown, std::optional<BodyOverview>> key{shown, m_model.overview()};
    // A refresh that brings equal data stops here, so the existing widgets and the pointers handed
    // out by the accessors remain valid.
    if (m_built == key)
        return;
    m_built = std::move(key);
    rebuild(shown);
}

// Takes down the old blocks and resets every pointer, list and count that describes them. A new
// member that points into the blocks must be reset here as well.
void BodyOverviewView::clearBlocks()
{
    if (m_blocks) {
        // deleteLater() keeps the widget alive until control returns to the event loop; hiding it
        // first stops old and new blocks from showing together.
        m_blocks->hide();
        m_blocks->deleteLater();
        m_blocks = nullptr;
    }
    // These all point to widgets inside the old blocks, so they are dropped now and not when the
    // deletion happens.
    m_energyRings = nullptr;
    m_legendValues.clear();
    m_tiles.clear();
    m_trend = nullptr;
    m_goal = nullptr;
    m_mealsRing = nullptr;
    m_mealsValues.clear();
    m_mealsEmpty = nullptr;
    m_workoutRows.clear();
    // workoutsPreview() counts upwards from whatever is here, so the count has to start from 0 for
    // each build.
    m_workoutDividers = 0;
    m_workoutsEmpty = nullptr;
    m_pageEmpty = nullptr;
}

// Builds the blocks from scratch for one kind of page. The card builders below rely on
// clearBlocks() having run: they append to the lists and leave the pointers of absent parts
// untouched.
void BodyOverviewView::rebuild(Shown shown)
{
    clearBlocks();
    // Leaves m_blocks null, so during a first load the page holds only the header and whatever the
    // shell shows for its busy state.
    if (shown == Shown::Nothing)
        return;
    m_blocks = new QWidget;
    m_blocks->setObjectName(QStringLiteral("bodyOverviewBlocks"));
    auto* column = new QVBoxLayout(m_blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingColumn);
    if (shown == Shown::Empty) {
        m_pageEmpty = new BodyEmptyState(QStringLiteral("heart.text.square"), QStringLiteral("还没有今日数据"),
                                         QStringLiteral("连接 Apple 健康或记录一餐 / 一次训练后，这里就会亮起来"),
                                         BodyPalette::move(), false);
        m_pageEmpty->setObjectName(QStringLiteral("bodyOverviewEmpty"));
        column->addWidget(m_pageEmpty);
    } else {
        // The dereference holds because sync() chooses Shown::Overview only when the model has an
        // overview. The reference goes into the store, so it is used for this build only and not
        // kept.
        const BodyOverview& overview = *m_model.overview();
        // The order of these calls is the order of the cards on the page.
        column->addWidget(energyCard(overview));
        column->addWidget(keyMetricsSection(overview));
        column->addWidget(weightTrendCard(overview));
        column->addWidget(new MacroBarsCard(overview.diet_totals, overview.targets, QStringLiteral("宏量营养")));
        column->addWidget(mealsPreview(overview));
        column->addWidget(workoutsPreview(overview));
    }
    // Attached only once the column is filled, so the shell receives the finished blocks in one
    // step.
    m_shell->addContent(m_blocks);
}

// Builds the rings and the legend side by side. The net balance stands with the rings, while the
// legend repeats intake and exercise as amounts and adds the energy spent.
QWidget* BodyOverviewView::energyCard(const BodyOverview& overview)
{
    auto* card = new TitledCard(QStringLiteral("能量"));
    card->setObjectName(QStringLiteral("bodyEnergyCard"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    row->setSpacing(ds::spacingColumn);
    m_energyRings = new ActivityRingView(ringSpecs(energyRings(overview)), netLabel(overview.energy_balance.net_kcal),
                                         QStringLiteral("净 kcal"), kEnergyRings.diameter, kEnergyRings.lineWidth,
                                         kEnergyRings.spacing);
    m_energyRings->setObjectName(QStringLiteral("bodyEnergyRings"));
    // The rings take all the stretch and the legend none, so extra width goes to the rings' side.
    row->addWidget(m_energyRings, 1, Qt::AlignCenter);
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("bodyEnergyLegend"));
    legend->setMaximumWidth(kLegendWidth);
    auto* rows = new QVBoxLayout(legend);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ds::spacing);
    // The values are stored in the order of energyLegend(), which energyLegendValues() promises to
    // its callers.
    for (const EnergyLegendRow& entry : energyLegend(overview)) {
        KitLabel* value = nullptr;
        rows->addWidget(energyLegendRow(entry, &value));
        m_legendValues.push_back(value);
    }
    row->addWidget(legend, 0, Qt::AlignVCenter | Qt::AlignLeft);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* BodyOverviewView::keyMetricsSection(const BodyOverview& overview)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("bodyKeyMetrics"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacing);
    column->addWidget(uiLabel(QStringLiteral("今日关键指标"), ds::fontHeadline, DSColor::gray700, section, QFont::DemiBold));
    auto* holder = new QWidget(section);
    auto* grid = new TimeActionGrid(kTileMinimum, ds::spacing, holder);
    grid->setMaximumColumnWidth(kTileMaximum);
    // One tile is made for each metric, with or without a reading, so the grid keeps its shape on
    // a day without data.
    for (const KeyTile& tile : keyTiles(overview.today_metrics)) {
        const TileText text = tileText(tile);
        // A key without a body role falls back to the metric type's own colour in the next
        // statement.
        const std::optional<BodyRole> role = tileRole(tile.type.key);
        auto* widget = new MetricTile(tile.type.systemImage, tile.type.displayName, text.value, text.unit,
                                      role ? roleColor(*role) : fixedColor(tile.type.color()));
        widget->setObjectName(QStringLiteral("bodyKeyTile"));
        // All tiles share one object name; this property is what tells them apart, for example
        // "weight_kg" from "steps".
        widget->setProperty("metricKey", tile.id());
        grid->addWidget(widget);
        m_tiles.push_back(widget);
    }
    column->addWidget(holder);
    return section;
}

QWidget* BodyOverviewView::weightTrendCard(const BodyOverview& overview)
{
    // The goal label has to exist before the chart card, which takes it as a constructor argument.
    // Without a goal m_goal is still null from clearBlocks(), and the card is given that null.
    if (const std::optional<QString> goal = weightGoalLabel(overview.targets)) {
        m_goal = new KitLabel(*goal, Fonts::figures(ds::fontCaption), DSColor::gray400);
        m_goal->setObjectName(QStringLiteral("bodyWeightGoal"));
    }
    m_trend = new TrendChartCard(QStringLiteral("体重趋势 · 近14天"), overview.weight_series, BodyPalette::weight(),
                                 QStringLiteral("kg"), m_goal, kTrendHeight);
    m_trend->setObjectName(QStringLiteral("bodyWeightTrend"));
    return m_trend;
}

QWidget* BodyOverviewView::mealsPreview(const BodyOverview& overview)
{
    auto* card = new TitledCard(QStringLiteral("今日餐食"));
    card->setObjectName(QStringLiteral("bodyMealsCard"));
    const std::optional<MealsFigures> figures = mealsFigures(overview);
    // Returning early leaves the meals ring null and the value list empty, so either the empty
    // state or the figures are set, not both.
    if (!figures) {
        m_mealsEmpty = new BodyEmptyState(QStringLiteral("fork.knife"), QStringLiteral("今天还没记录吃的"),
                                          QStringLiteral("去「饮食」记一餐，或对 Kovalt 说一句"), BodyPalette::intake(), true);
        card->contentLayout()->addWidget(m_mealsEmpty);
        return card;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingColumn);
    RingSpec ring;
    // This progress is already capped by mealsFigures(), unlike that of the energy rings: 2400
    // kcal of 2000 fills the ring to 1, not 1.2.
    ring.progress = figures->progress;
    ring.color = BodyPalette::intake();
    ring.icon = QStringLiteral("flame.fill");
    m_mealsRing = new ActivityRingView({ring}, BodyFormat::grouped(figures->kcal, 0), QStringLiteral("kcal"),
                                       kMealsRing.diameter, kMealsRing.lineWidth, kMealsRing.spacing);
    m_mealsRing->setObjectName(QStringLiteral("bodyMealsRing"));
    row->addWidget(m_mealsRing, 0, Qt::AlignVCenter);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(ds::spacingSmall);
    // One table keeps label, figure and colour together and fixes the order of mealsValues(). With
    // a target of 2000 and 500 eaten the rows carry 2000, 500 and 1500.
    const struct {
        QString label;
        double value;
        const DynamicColor& color;
    } lines[] = {{QStringLiteral("目标"), figures->target, DSColor::gray500},
                 {QStringLiteral("已摄入"), figures->kcal, BodyPalette::intake()},
                 {QStringLiteral("剩余"), figures->remainder, DSColor::success}};
    for (const auto& line : lines) {
        KitLabel* value = nullptr;
        rows->addWidget(summaryRow(line.label, kcalText(line.value), line.color, &value));
        m_mealsValues.push_back(value);
    }
    row->addLayout(rows, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* BodyOverviewView::workoutsPreview(const BodyOverview& overview)
{
    auto* card = new TitledCard(QStringLiteral("今日训练"));
    card->setObjectName(QStringLiteral("bodyWorkoutsCard"));
    if (overview.today_fitness.empty()) {
        m_workoutsEmpty = new BodyEmptyState(QStringLiteral("figure.run"), QStringLiteral("今天还没训练"),
                                             QStringLiteral("去「健身」记一次训练"), BodyPalette::exercise(), true);
        card->contentLayout()->addWidget(m_workoutsEmpty);
        return card;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(ds::spacingNone);
    // Holds one flag for each workout in the same order, so index i below is valid for both lists.
    const std::vector<bool> dividers = workoutDividers(overview.today_fitness);
    for (std::size_t i = 0; i < overview.today_fitness.size(); ++i) {
        auto* row = new WorkoutRow(overview.today_fitness[i]);
        m_workoutRows.push_back(row);
        rows->addWidget(row);
        // The last row gets no line beneath it: three workouts with different ids make two
        // dividers, a single one makes none.
        if (dividers[i]) {
            auto* line = new Hairline;
            line->setObjectName(QStringLiteral("bodyWorkoutDivider"));
            rows->addWidget(line);
            ++m_workoutDividers;
        }
    }
    card->contentLayout()->addLayout(rows);
    return card;
}

} // namespace kovalt
