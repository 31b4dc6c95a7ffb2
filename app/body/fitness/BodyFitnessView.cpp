// SPDX-License-Identifier: MIT
#include "app/body/fitness/BodyFitnessView.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodySectionShell.h"
#include "app/body/WorkoutRow.h"
#include "app/body/fitness/FitnessCards.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/buttons/DateStepper.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

// Builds the page's fixed widgets once and keeps them in step with the model: each change signal
// runs sync(), which refreshes the header and the two cards, then the workouts by day if the date
// or the store's list differs. That list is refilled in place while its rows are idle and made
// again otherwise. User actions go the other way, from buttons, rows, menus and keys to the model
// or to the single editor form. The page state kept between runs is the cards by day, the two keys
// they were last made from, and the open form.
constexpr int kWeekNameWidth = 44;

} // namespace

// Creates the widgets first, connects the model next and calls sync() last, because sync() writes
// to nearly all of them. No list exists yet at that point: both list keys are empty, so the first
// sync() builds one even without workouts, which then holds the empty state.
BodyFitnessView::BodyFitnessView(BodyStore& store, BodyScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(store, std::move(context))
{
    setObjectName(QStringLiteral("bodyFitnessView"));
    m_add = DSButton::primary(QStringLiteral("记录训练"), ControlSize::Small);
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setObjectName(QStringLiteral("fitnessAddButton"));
    m_add->setAccessibleName(QStringLiteral("记录训练"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt); });

    m_shell = new BodySectionShell([this] { m_model.retry(); });
    // The callback's result is openUnsaved()'s own: false while a form is open or when the draft
    // is not a workout form.
    m_shell->addBanner(new UnsavedEntryBanner(m_model.store(), {kUnsavedWorkout},
                                              [this](const UnsavedEntry& entry) { return openUnsaved(entry); },
                                              SectionStatusLook::time()));
    placeBodyPage(this, m_add, m_shell);

    m_weekName = new KitLabel(m_model.weekName(), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700);
    m_weekName->setObjectName(QStringLiteral("fitnessWeekName"));
    // Names that fit this width take the same room, so the arrows beside them stay put from week
    // to week; a longer name can still widen the label.
    m_weekName->setMinimumWidth(kWeekNameWidth);
    m_weekName->setAlignment(Qt::AlignCenter);
    DateStepper::Options weeks;
    weeks.previousName = QStringLiteral("上一周");
    weeks.nextName = QStringLiteral("下一周");
    weeks.symbolSize = ds::fontSmall;
    weeks.centre = m_weekName;
    m_weeks = new DateStepper(weeks);
    m_weeks->previousButton()->setObjectName(QStringLiteral("fitnessPreviousWeek"));
    m_weeks->nextButton()->setObjectName(QStringLiteral("fitnessNextWeek"));
    // The model is the context object, so the connection ends with it. Members are destroyed
    // before QWidget deletes the child widgets, and the stepper outlives the model by that moment.
    connect(m_weeks, &DateStepper::stepped, &m_model, [this](int direction) {
        if (direction < 0)
            m_model.previousWeek();
        else
            m_model.nextWeek();
    });

    m_header = new PageHeader(QStringLiteral("健身"), PageHeaderOptions{m_model.subtitle(), {}, {}, {}, m_weeks});
    m_header->setObjectName(QStringLiteral("fitnessHeader"));
    m_shell->addContent(m_header);
    m_volume = new FitnessVolumeCard;
    m_shell->addContent(m_volume);
    m_streak = new FitnessStreakCard;
    m_shell->addContent(m_streak);

    // A QShortcut works window-wide by default, so F5 needs no focus on this page's own widgets.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, &m_model, &BodyFitnessModel::retry);
    connect(&m_model, &BodyFitnessModel::changed, this, &BodyFitnessView::sync);
    sync();
}

FitnessEntryEditor* BodyFitnessView::editor() const
{
    return m_editor;
}

void BodyFitnessView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Just a show made by the application itself reloads.
    if (!event->spontaneous())
        m_model.reload();
}

// Leaves early in two places: when neither the date nor the store's list has changed, and when
// regrouping gives the same labels and workouts. Whatever must follow every model change therefore
// belongs above the first return.
void BodyFitnessView::sync()
{
    m_shell->setState(m_model.isBusy(), m_model.errorText());
    if (KitLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_model.subtitle());
    m_weekName->setText(m_model.weekName());
    m_weeks->setCanStepForward(m_model.canGoNext());
    // Made once for both cards, so the chart's bars and the count of workout days come from the
    // same seven days.
    const std::vector<FitnessChartDay> days = m_model.chartDays();
    m_volume->setWeek(fitness::volumeFigures(m_model.summary()), days);
    m_streak->setStreak(m_model.streakCount(), fitness::workoutDays(m_model.store().fitness(), days));

    // The groups follow from the store's list and today alone (the zone is the page's own): most
    // changes touch neither, and regrouping copies and sorts the whole week.
    const QDate today = m_model.now().toTimeZone(m_model.zone()).date();
    const std::vector<FitnessEntry>& entries = m_model.store().fitness();
    if (m_groupedFrom && m_groupedFrom->first == today && m_groupedFrom->second == entries)
        return;
    // Stores a copy of the list. `entries` refers to the store's own, and keeping a reference
    // would compare that list with itself next time.
    m_groupedFrom.emplace(today, entries);
    const std::vector<FitnessEntryGroup> groups = m_model.groups();
    // The second key catches changes that leave the page as it was. With no workouts, for example,
    // a new date gets past the check above, but the key is still two empty lists and the empty
    // state stays.
    std::pair<QStringList, std::vector<FitnessEntry>> key;
    for (const FitnessEntryGroup& group : groups) {
        key.first << group.label;
        key.second.insert(key.second.end(), group.entries.begin(), group.entries.end());
    }
    if (m_listed == key)
        return;
    m_listed = std::move(key);
    rebuildList(groups);
}

// Refilling needs day cards on both sides, as a list holds either cards or the empty state. Going
// from no workouts to some, or back, therefore makes a new list, and so does a row in use.
void BodyFitnessView::rebuildList(const std::vector<FitnessEntryGroup>& groups)
{
    // A week step or a change of a few workouts keeps most of the list's shape: refilled, its
    // cards and rows are neither made, shown and laid out nor deleted again.
    if (m_list && !m_groups.empty() && !groups.empty() && rowsAreIdle()) {
        refillList(groups);
        return;
    }
    if (m_list) {
        // Hidden at once so that the old and new lists are not seen together, but deleted later:
        // one of its rows may own the action whose signal is still being handled.
        m_list->hide();
        m_list->deleteLater();
    }
    // These pointers lead into the dropped list. Clearing them also restarts the index that
    // addGroupCard() takes from the size of m_groups.
    m_groups.clear();
    m_empty = nullptr;
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("fitnessRecords"));
    // addGroupCard() reaches this layout through m_list->layout(), so it must be set before the
    // loop below.
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingColumn);
    if (groups.empty()) {
        m_empty = new BodyEmptyState(QStringLiteral("figure.run"), QStringLiteral("还没有训练记录"),
                                     QStringLiteral("点右上角 + 记录一次训练，连续天数开始计算"), BodyPalette::exercise(),
                                     false, BodyEmptyState::Action{QStringLiteral("记录一次训练"), [this] {
                                                                      openEditor(std::nullopt);
                                                                  }});
        m_empty->setObjectName(QStringLiteral("fitnessEmpty"));
        column->addWidget(m_empty);
    }
    for (const FitnessEntryGroup& group : groups)
        addGroupCard(group);
    m_shell->addContent(m_list);
    // On a page in sight, the rows in view come with the list, in the paint already asked for.
    if (isVisible())
        LazyColumn::showWithRows(m_list);
}

std::vector<TitledCard*> BodyFitnessView::groupCards() const
{
    std::vector<TitledCard*> cards;
    cards.reserve(m_groups.size());
    for (const DayGroup& group : m_groups)
        cards.push_back(group.card);
    return cards;
}

std::vector<WorkoutRow*> BodyFitnessView::rows() const
{
    std::vector<WorkoutRow*> built;
    for (const DayGroup& group : m_groups) {
        // rowAt() gives null for a row not built yet, so the result can be shorter than the number
        // of workouts. The cast holds because makeRow() is what builds the rows of these columns.
        for (std::size_t i = 0; i < group.rows->count(); ++i)
            if (QWidget* row = group.rows->rowAt(i))
                built.push_back(static_cast<WorkoutRow*>(row));
    }
    return built;
}

// Needs m_list to be set; rebuildList() tests that first.
bool BodyFitnessView::rowsAreIdle() const
{
    // The application has no focus widget while another program is active, but the window still
    // remembers the one that gets the focus back. Both are checked, so a row waiting for its focus
    // is not given another workout.
    for (const QWidget* focused : {QApplication::focusWidget(), m_list->window()->focusWidget()}) {
        if (focused && m_list->isAncestorOf(focused))
            return false;
    }
    // showRowMenu() makes the row the menu's parent, which is why a search below the list finds
    // it. A closed menu can linger until its deferred deletion, hence the test for visibility.
    const auto menus = m_list->findChildren<QMenu*>();
    const std::vector<WorkoutRow*> built = rows();
    return std::none_of(built.begin(), built.end(), [](const WorkoutRow* row) { return row->isDown(); })
           && std::none_of(menus.begin(), menus.end(), [](const QMenu* menu) { return menu->isVisible(); });
}

// Matches cards to groups by position, not by day. With three cards and five groups, three are
// refilled and two added; with five cards and three groups, the last two are dropped.
void BodyFitnessView::refillList(const std::vector<FitnessEntryGroup>& groups)
{
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const FitnessEntryGroup& group = groups[g];
        if (g >= m_groups.size()) {
            addGroupCard(group);
            if (isVisible())
                LazyColumn::showWithRows(m_groups.back().card);
            continue;
        }
        DayGroup& day = m_groups[g];
        day.card->titleLabel()->setText(group.label);
        day.entries = group.entries;
        // The rows built show the new workouts in turn; those beyond the new count go, and the
        // ones missing are built as they come near.
        for (std::size_t i = 0; i < day.entries.size() && i < day.rows->count(); ++i) {
            // The opener holds its own copy of a workout, so it is replaced along with the entry;
            // otherwise a click would open the former one. The delete action reads row->entry()
            // when triggered and needs no change.
            if (auto* row = static_cast<WorkoutRow*>(day.rows->rowAt(i)))
                row->setEntry(day.entries[i], opener(day.entries[i]));
        }
        // Comes after day.entries is replaced, because the column's builder reads that vector by
        // index for the rows it still has to make.
        day.rows->setCount(day.entries.size());
    }
    // Dropped cards may hold the sender of what led here (a row's delete action): deleted later.
    for (std::size_t g = groups.size(); g < m_groups.size(); ++g) {
        m_list->layout()->removeWidget(m_groups[g].card);
        m_groups[g].card->hide();
        m_groups[g].card->deleteLater();
    }
    // Only the tail is erased, so the index held by each remaining column's builder still leads to
    // its own day.
    if (m_groups.size() > groups.size())
        m_groups.erase(m_groups.begin() + std::ptrdiff_t(groups.size()), m_groups.end());
}

void BodyFitnessView::addGroupCard(const FitnessEntryGroup& group)
{
    auto* card = new TitledCard(group.label);
    card->setObjectName(QStringLiteral("fitnessDayGroup"));
    card->contentLayout()->setSpacing(ds::spacingNone);
    // The builder below captures this index, not a reference to the group: m_groups can move its
    // elements as it grows, and refillList() replaces the entries behind the index.
    const std::size_t index = m_groups.size();
    m_groups.push_back(DayGroup{card, nullptr, group.entries});
    auto* rows = new LazyColumn(group.entries.size(), ds::spacingNone, WorkoutRow::rowHeight(),
                                [this, index](std::size_t i) { return makeRow(m_groups[index].entries[i]); });
    rows->setDivider(DSColor::gray200, ds::spacingHairline);
    rows->buildInOrder();
    connect(rows, &LazyColumn::rowsBuilt, this, &BodyFitnessView::chainRows);
    card->contentLayout()->addWidget(rows);
    m_groups.back().rows = rows;
    m_list->layout()->addWidget(card);
}

void BodyFitnessView::chainRows()
{
    // Links the rows across card borders: a, b and c give the pairs a–b and b–c. With fewer than
    // two rows there is nothing to link.
    const std::vector<WorkoutRow*> built = rows();
    for (std::size_t i = 1; i < built.size(); ++i)
        QWidget::setTabOrder(built[i - 1], built[i]);
}

// The handlers capture the row and ask it for its entry when they run, since refillList() may have
// given it another workout by then.
WorkoutRow* BodyFitnessView::makeRow(const FitnessEntry& entry)
{
    auto* row = new WorkoutRow(entry, opener(entry));
    row->setObjectName(QStringLiteral("fitnessRow"));
    row->setFocusPolicy(Qt::StrongFocus);
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint& at) { showRowMenu(row, at); });
    // The context menu and the Delete key share this action. The key triggers the row's first
    // action, so one added before it would run instead.
    auto* remove = new QAction(QStringLiteral("删除"), row);
    connect(remove, &QAction::triggered, this, [this, row] { m_model.remove(row->entry()); });
    row->addAction(remove);
    row->installEventFilter(this);
    return row;
}

std::function<void()> BodyFitnessView::opener(const FitnessEntry& entry)
{
    return [this, entry] { openEditor(entry); };
}

bool BodyFitnessView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        auto* row = qobject_cast<WorkoutRow*>(watched);
        if (row && !row->actions().isEmpty()) {
            row->actions().front()->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// `at` is in the row's coordinates. The menu borrows the row's actions without owning them, and
// popup() returns at once.
void BodyFitnessView::showRowMenu(WorkoutRow* row, const QPoint& at)
{
    auto* menu = new QMenu(row);
    menu->setObjectName(QStringLiteral("fitnessRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(row->actions());
    menu->popup(row->mapToGlobal(at));
}

void BodyFitnessView::openEditor(std::optional<FitnessEntry> entry)
{
    if (m_editor)
        return;
    // Today is taken in the page's time zone, which can be on another date than the system's.
    const QDate today = m_model.now().toTimeZone(m_model.zone()).date();
    present(new FitnessEntryEditor(today, std::move(entry), this));
}

bool BodyFitnessView::openUnsaved(const UnsavedEntry& entry)
{
    // The pointer form of any_cast gives null for a draft of another type instead of throwing.
    const auto* form = std::any_cast<FitnessEntryEditorModel>(&entry.draft);
    if (m_editor || !form)
        return false;
    present(new FitnessEntryEditor(*form, this));
    return true;
}

void BodyFitnessView::present(FitnessEntryEditor* editor)
{
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    // The page decides what a save does and closes the form after it, whatever the store answers.
    connect(editor, &FitnessEntryEditor::saved, this, [this, editor](const CreateFitnessRequest& request) {
        // The form is read before close(), which sets off the editor's deletion.
        m_model.save(editor->form(), request);
        editor->close();
    });
    connect(editor, &FitnessEntryEditor::cancelled, editor, &QWidget::close);
    // However it closes, the form is gone for the page at once (its deletion follows later).
    connect(editor, &QDialog::finished, this, [this] { m_editor = nullptr; });
    // open() returns at once, so the outcome arrives solely through the signals connected above.
    editor->open();
}

} // namespace kovalt
