// SPDX-License-Identifier: MIT
#include "app/body/diet/DietRecordsWorkspace.h"

#include "app/body/ActivityRingView.h"
#include "app/body/BodyPalette.h"
#include "app/body/BodySectionShell.h"
#include "app/body/BodyWidgets.h"
#include "app/body/MacroBarsCard.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

// Shows one day's food entries as a calorie card, macro bars and meal sections whose rows edit or
// delete an entry. Everything enters through showDay, which compares the request with what was
// last shown, then updates the existing cards, builds them, hides them or puts up the empty state.
// Each section keeps its entries, row buttons and row contents matched by index, and a row looks
// up its entry only when it is used. Edits and deletes go out through the caller's callbacks; the
// display changes when showDay is called again.
constexpr int kCalorieDot = 8;
constexpr int kCalorieLegendWidth = 160;
constexpr double kCalorieRingDiameter = 140;
constexpr double kCalorieRingLine = 15;
constexpr double kCalorieRingSpacing = 6;
constexpr int kMealTileSide = 30;
constexpr double kMealTileOpacity = 0.12;
constexpr int kMealSymbolSize = 14;
constexpr int kMealRowEstimate = 53; // a meal row not built yet: one with its detail line and divider

} // namespace

// ---- the calorie card ---------------------------------------------------------------------------

DietCalorieLegendRow::DietCalorieLegendRow(const DynamicColor& color, const QString& label, const QString& value,
                                           const QString& unit, bool bold, QWidget* parent)
    : QWidget(parent), m_color(color)
{
    setObjectName(QStringLiteral("dietCalorieLegendRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new TintBadge(kCalorieDot, -1, color, 1.0), 0, Qt::AlignVCenter);
    m_label = uiLabel(label, ds::fontSmall, DSColor::gray500, this);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The stretch before this can shrink to nothing, so the fixed space keeps the label and the
    // figure apart in a narrow legend.
    row->addSpacing(ds::spacingTight);
    const DynamicColor& tone = bold ? DSColor::gray900 : DSColor::gray700;
    auto* figure = new QHBoxLayout;
    figure->setSpacing(ds::spacingNone);
    m_value = new KitLabel(value, bold ? Fonts::figures(ds::fontCallout, QFont::Medium) : Fonts::figures(ds::fontSmall),
                           tone, this);
    m_value->setObjectName(QStringLiteral("dietCalorieLegendValue"));
    figure->addWidget(m_value, 0, Qt::AlignBaseline);
    // The gap before the unit is the leading blank in its text, as the layout has no spacing.
    // Baseline alignment keeps the two font sizes on one line.
    m_unit = new KitLabel(QLatin1Char(' ') + unit, Fonts::ui(ds::fontCaption), tone, this);
    figure->addWidget(m_unit, 0, Qt::AlignBaseline);
    row->addLayout(figure);
}

const DynamicColor& DietCalorieCard::overColor()
{
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const DynamicColor color(colorFromHex(u"#FF375F"));
    return color;
}

DietCalorieCard::DietCalorieCard(const diet::CalorieFigures& f, QWidget* parent)
    : TitledCard(QStringLiteral("今日热量"), nullptr, parent)
{
    setObjectName(QStringLiteral("dietCalorieCard"));
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    row->setSpacing(ds::spacingColumn);
    // One accent serves both the ring and the dot of the eaten row, so an excess recolours them
    // together.
    const DynamicColor& accent = f.over ? overColor() : BodyPalette::intake();
    m_ring = new ActivityRingView({RingSpec{QUuid::createUuid(), f.progress, accent, QStringLiteral("fork.knife")}},
                                  f.centerValue, f.centerLabel, kCalorieRingDiameter, kCalorieRingLine, kCalorieRingSpacing, body);
    m_ring->setObjectName(QStringLiteral("dietCalorieRing"));
    row->addWidget(m_ring, 1);

    auto* legend = new QWidget(body);
    legend->setMaximumWidth(kCalorieLegendWidth);
    auto* column = new QVBoxLayout(legend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingLarge);
    const QString kcal = QStringLiteral("kcal");
    m_legend.push_back(new DietCalorieLegendRow(accent, QStringLiteral("已摄入"), f.consumedText, kcal, false, legend));
    m_legend.push_back(new DietCalorieLegendRow(DSColor::gray300, QStringLiteral("目标"), f.targetText, kcal, false, legend));
    // Label and text both come from the figures, so this one row serves a remainder as well as an
    // excess; only its dot colour is chosen here.
    m_legend.push_back(new DietCalorieLegendRow(f.over ? overColor() : DSColor::success, f.restLabel, f.restText, kcal,
                                                true, legend));
    column->addWidget(m_legend[0]);
    column->addWidget(m_legend[1]);
    column->addWidget(new Hairline(legend, DSColor::gray200));
    column->addWidget(m_legend[2]);
    row->addWidget(legend, 0, Qt::AlignVCenter);
    contentLayout()->addWidget(body);
}

// ---- a meal ------------------------------------------------------------------------------------

DietMealSectionView::DietMealSectionView(const diet::MealGroup& group, std::function<void(const DietEntry&)> onEdit,
                                         std::function<void(const DietEntry&)> onDelete, QWidget* parent)
    : Card(ds::spacingSection, ds::radiusCard, parent), m_meal(group.meal), m_onEdit(std::move(onEdit)),
      m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("dietMealSection-") + json::toText(group.meal));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(ds::spacingSmall);

    m_header = new QHBoxLayout;
    m_header->setSpacing(ds::spacingSmall);
    m_header->addWidget(new TintBadge(kMealTileSide, ds::radiusSmall, BodyPalette::intake(), kMealTileOpacity,
                                      systemImage(group.meal), kMealSymbolSize),
                        0, Qt::AlignVCenter);
    m_name = new KitLabel(displayName(group.meal), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray700);
    m_header->addWidget(m_name, 0, Qt::AlignVCenter);
    m_header->addStretch(1);
    column->addLayout(m_header);

    m_rowColumn = new QVBoxLayout;
    m_rowColumn->setSpacing(ds::spacingNone);
    // Starts with no rows, since the builder reads m_entries, which setGroup fills at the end of
    // this constructor.
    m_lazyRows = new LazyColumn(0, ds::spacingNone, kMealRowEstimate,
                                    [this](std::size_t i) { return buildRow(i); });
    // buildRow appends to m_rows, so a row's position there equals its entry's index only if rows
    // are built from the first onwards.
    m_lazyRows->buildInOrder();
    m_rowColumn->addWidget(m_lazyRows);
    column->addLayout(m_rowColumn);
    // Runs last because it uses the header, the row column and the lazy rows. The meal was taken
    // from the same group, so the check for another meal cannot fail here.
    setGroup(group);
}

namespace {

//! Out of the layout and out of sight at once, deleted later: it may be the row whose action runs.
void dropLater(QBoxLayout* layout, QWidget* widget)
{
    // Lets setGroup drop the kcal label without first asking whether one was ever made.
    if (!widget)
        return;
    layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

} // namespace

bool DietMealSectionView::setGroup(const diet::MealGroup& group)
{
    if (group.meal != m_meal)
        return false;
    // Replaced before setCount below, because any row built from then on reads its entry from
    // here.
    m_entries = group.entries;

    const QString kcal = group.kcalText();
    if (kcal.isEmpty()) {
        dropLater(m_header, m_kcal);
        m_kcal = nullptr;
    } else if (m_kcal) {
        m_kcal->setText(kcal);
    } else {
        m_kcal = new KitLabel(kcal, Fonts::figures(ds::fontSmall), DSColor::gray400);
        m_kcal->setObjectName(QStringLiteral("dietMealKcal"));
        m_header->addWidget(m_kcal, 0, Qt::AlignVCenter);
    }

    // The rows there are show the new entries in turn; only the rows beyond them come or go.
    if (m_rows.size() > m_entries.size()) {
        // Cut before the lazy column gives up the surplus rows, so no pointer to a dropped row
        // stays listed. With 5 rows built and 3 entries left, the last two buttons are no longer
        // found by entryOf, and a late click on them does nothing.
        m_rows.resize(m_entries.size());
        m_foods.resize(m_entries.size());
    }
    m_lazyRows->setCount(m_entries.size());
    // Covers only the rows already built. With 8 entries and 3 rows built, three are refreshed
    // here and the other five read m_entries when their turn comes.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const DietEntry& entry = m_entries[i];
        m_rows[i]->setAccessibleName(entry.food_name);
        // True means the existing content took the entry. Otherwise a new content widget is made,
        // while the button, with its connections and its place in the tab order, stays.
        if (m_foods[i]->setEntry(entry))
            continue;
        auto* food = new DietFoodRow(entry);
        food->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_rows[i]->layout()->replaceWidget(m_foods[i], food);
        m_foods[i]->hide();
        m_foods[i]->deleteLater();
        m_foods[i] = food;
    }

    // Both branches also test m_empty, so repeated calls with the same kind of list neither add a
    // second label nor drop one twice.
    if (m_entries.empty() && !m_empty) {
        m_empty = new KitLabel(QStringLiteral("暂无记录"), Fonts::ui(ds::fontSmall), DSColor::gray400);
        m_empty->setContentsMargins(0, ds::spacingTight, 0, ds::spacingTight);
        m_rowColumn->addWidget(m_empty);
    } else if (!m_entries.empty() && m_empty) {
        dropLater(m_rowColumn, m_empty);
        m_empty = nullptr;
    }
    return true;
}

QWidget* DietMealSectionView::buildRow(std::size_t index)
{
    // Used only while the row is being built. The handlers below capture the button and not this
    // reference, which the next setGroup may leave dangling.
    const DietEntry& entry = m_entries[index];
    auto* row = new QWidget(m_lazyRows);
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingNone);
    // The divider belongs to the row beneath it, so it goes when that row goes and no line is left
    // under the last entry.
    if (index > 0)
        stack->addWidget(new Hairline(nullptr, DSColor::gray200));
    auto* button = new PlainRowButton;
    button->setObjectName(QStringLiteral("dietEntryRow"));
    button->setAccessibleName(entry.food_name);
    auto* inside = new QVBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    auto* food = new DietFoodRow(entry, button);
    // Mouse events pass through the content to the button, which therefore gets the clicks and
    // right clicks over its whole area.
    food->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(food);
    // A row shows whichever entry is at its place now.
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        // A copy: what the edit sets off may show other entries in this section at once.
        if (const DietEntry* shown = entryOf(button))
            m_onEdit(DietEntry(*shown));
    });
    // Has to stay the button's first action: the Delete key triggers whichever action is at the
    // front of the list.
    auto* remove = new QAction(QStringLiteral("删除"), button);
    remove->setObjectName(QStringLiteral("dietEntryDelete"));
    connect(remove, &QAction::triggered, this, [this, button] {
        if (const DietEntry* shown = entryOf(button))
            m_onDelete(DietEntry(*shown));
    });
    button->addAction(remove);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this,
            [this, button](const QPoint& at) { showRowMenu(button, at); });
    // A focused button receives key presses itself, so the section has to filter them to see the
    // Delete key.
    button->installEventFilter(this);
    stack->addWidget(button);
    // Tab goes from row to row in the order shown, whenever each was built.
    if (!m_rows.empty())
        setTabOrder(m_rows.back(), button);
    // Appended only after the tab order above has used the previous last row. Both vectors grow
    // together, so one index finds a button and its content.
    m_rows.push_back(button);
    m_foods.push_back(food);
    return row;
}

const DietEntry* DietMealSectionView::entryOf(const QAbstractButton* row) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), row);
    // The pointer leads into m_entries and holds only until setGroup replaces them, which is why
    // the callers pass on a copy.
    return found == m_rows.end() ? nullptr : &m_entries[std::size_t(found - m_rows.begin())];
}

void DietMealSectionView::showRowMenu(QAbstractButton* row, const QPoint& at)
{
    auto* menu = new QMenu(row);
    menu->setObjectName(QStringLiteral("dietEntryMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu borrows the row's own actions. They belong to the button, so they outlive the menu
    // when it deletes itself on closing.
    menu->addActions(row->actions());
    // popup returns at once instead of waiting for a choice, so this function is finished before
    // any action runs. The point arrives in the row's coordinates and is mapped to the screen.
    menu->popup(row->mapToGlobal(at));
}

bool DietMealSectionView::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        auto* row = qobject_cast<QAbstractButton*>(watched);
        if (row && !row->actions().isEmpty()) {
            // Takes the same path as the menu item, including the lookup of the current entry.
            // Returning true keeps the key from the button.
            row->actions().front()->trigger();
            return true;
        }
    }
    return Card::eventFilter(watched, event);
}

// ---- the workspace ------------------------------------------------------------------------------

bool DietRecordsWorkspace::Shown::operator==(const Shown& other) const
{
    if (loading != other.loading || !(targets == other.targets) || day.has_value() != other.day.has_value())
        return false;
    // Two missing days are equal at this point. Otherwise only the date, entries and totals count,
    // so any other part of a day that is to reach the screen must be compared here too.
    return !day || (day->date == other.day->date && day->entries == other.day->entries && day->totals == other.day->totals);
}

DietRecordsWorkspace::DietRecordsWorkspace(Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("dietRecordsWorkspace"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(ds::spacingNone);
}

void DietRecordsWorkspace::showDay(const DietDay* day, const BodyTargets& targets, bool loading)
{
    // Holds a copy of the day, so the caller's pointer is needed only during this call and later
    // comparisons do not depend on it.
    Shown next{day ? std::optional<DietDay>(*day) : std::nullopt, targets, loading};
    // While a day is shown, whether a reload runs changes nothing on screen.
    if (next.day)
        next.loading = false;
    // m_shown is empty before the first call and then equals nothing, so the first call always
    // goes on to show something.
    if (m_shown == next)
        return;
    m_shown = std::move(next);
    if (m_shown->day) {
        dropEmpty();
        // Updating in place needs cards from an earlier day. Without them, or when showInPlace
        // refuses, the whole day is built.
        if (!(m_dayContent && showInPlace()))
            buildDay();
        // The rows in sight come with the day, not a turn of the event loop after it.
        LazyColumn::showWithRows(m_dayContent);
        // The cards outlive the day they showed, so this flag, and not the card pointers, tells
        // the accessors whether a day is on screen.
        m_dayShown = true;
        return;
    }
    // Between days (a step waits for its day) the day's cards only hide: the next day shows in them.
    if (m_dayContent)
        m_dayContent->hide();
    m_dayShown = false;
    // While loading, the workspace stays blank. Once loading ends without a day, the empty state
    // is built, unless it is already there.
    if (m_shown->loading)
        dropEmpty();
    else if (!m_emptyContent)
        buildEmpty();
}

const std::vector<DietMealSectionView*>& DietRecordsWorkspace::sections() const
{
    // The function returns a reference, so the "nothing shown" answer needs a lasting vector. The
    // hidden sections stay in m_sections for reuse.
    static const std::vector<DietMealSectionView*> none;
    return m_dayShown ? m_sections : none;
}

bool DietRecordsWorkspace::showInPlace()
{
    const DietDay& day = *m_shown->day;
    const std::array<diet::MealGroup, 4> groups = diet::mealGroups(day.entries);
    // Count and order of the meals are checked before anything is changed, so returning false
    // leaves the cards untouched for buildDay to replace.
    if (groups.size() != m_sections.size())
        return false;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].meal != m_sections[i]->meal())
            return false;
    // The cards of the totals are few and made again when the totals or targets change; the
    // meals keep their rows, which a day of many entries would otherwise build all over again
    // at each step.
    for (std::size_t i = 0; i < groups.size(); ++i)
        m_sections[i]->setGroup(groups[i]);
    std::pair<NutritionTotals, BodyTargets> totals{day.totals, m_shown->targets};
    // When an edit leaves totals and targets the same, such as a changed food name, the calorie
    // and macro cards stay and only the meals are updated.
    if (m_totalsShown == totals)
        return true;
    m_totalsShown = std::move(totals);
    auto* calorie = new DietCalorieCard(diet::calorieFigures(day.totals, m_shown->targets));
    auto* macros = new MacroBarsCard(day.totals, m_shown->targets, QStringLiteral("宏量营养"));
    QLayout* column = m_dayContent->layout();
    for (auto [old, replacement] : {std::pair<QWidget*, QWidget*>{m_calorie, calorie}, {m_macros, macros}}) {
        // replaceWidget hands back the layout item of the old card, which the caller then owns.
        // Deleting it frees the item alone; the card itself is hidden and deleted later.
        delete column->replaceWidget(old, replacement);
        old->hide();
        old->deleteLater();
    }
    // Set after the loop, which still needs the members to point at the old cards.
    m_calorie = calorie;
    m_macros = macros;
    return true;
}

void DietRecordsWorkspace::buildDay()
{
    if (m_dayContent) {
        m_dayContent->hide();
        // Deleted later rather than now, because a click on one of its rows may be what led here.
        m_dayContent->deleteLater();
    }
    // These sections belong to the content just given up, so their pointers must go before the new
    // ones are listed.
    m_sections.clear();
    const DietDay& day = *m_shown->day;
    m_dayContent = new QWidget(this);
    auto* column = new QVBoxLayout(m_dayContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingColumn);
    m_calorie = new DietCalorieCard(diet::calorieFigures(day.totals, m_shown->targets));
    column->addWidget(m_calorie);
    m_macros = new MacroBarsCard(day.totals, m_shown->targets, QStringLiteral("宏量营养"));
    column->addWidget(m_macros);
    // Records what the two new cards show, so the next showInPlace can tell whether they have to
    // be replaced.
    m_totalsShown = std::pair{day.totals, m_shown->targets};
    auto* meals = new QVBoxLayout;
    meals->setSpacing(ds::spacing);
    for (const diet::MealGroup& group : diet::mealGroups(day.entries)) {
        auto* section = new DietMealSectionView(group, m_actions.edit, m_actions.remove);
        meals->addWidget(section);
        m_sections.push_back(section);
    }
    column->addLayout(meals);
    m_column->addWidget(m_dayContent);
}

void DietRecordsWorkspace::buildEmpty()
{
    m_emptyContent = new QWidget(this);
    auto* column = new QVBoxLayout(m_emptyContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingColumn);
    m_empty = new BodyEmptyState(QStringLiteral("fork.knife"), QStringLiteral("还没有饮食记录"),
                                 QStringLiteral("点击右上角「+」记录今天吃了什么"), BodyPalette::intake(), false,
                                 BodyEmptyState::Action{QStringLiteral("记录第一餐"), m_actions.add});
    m_empty->setObjectName(QStringLiteral("dietRecordsEmpty"));
    column->addWidget(m_empty);
    m_column->addWidget(m_emptyContent);
    // A child added to a layout whose parent is already visible would otherwise appear only after
    // a turn of the event loop.
    m_emptyContent->show();
}

void DietRecordsWorkspace::dropEmpty()
{
    if (!m_emptyContent)
        return;
    // Its button may be the one whose click runs.
    m_emptyContent->hide();
    m_emptyContent->deleteLater();
    // Cleared at once although the widget is deleted later: emptyState() must return null from now
    // on, and showDay builds a new empty state only when this is null.
    m_emptyContent = nullptr;
    m_empty = nullptr;
}

} // namespace kovalt
