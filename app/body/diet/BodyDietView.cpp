// SPDX-License-Identifier: MIT
#include "app/body/diet/BodyDietView.h"

#include "app/body/BodySectionShell.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/diet/DietFoodLibraryView.h"
#include "app/body/diet/DietInventoryView.h"
#include "app/body/diet/DietMealPlanView.h"
#include "app/body/diet/DietRecipeCookbookView.h"
#include "app/body/diet/DietRecordsWorkspace.h"
#include "app/body/diet/DietShoppingPlanView.h"
#include "app/kit/page/UnsavedEntryBanner.h"
#include "app/body/diet/DietSignalSummaryView.h"
#include "app/body/diet/DietTodayExecutionView.h"
#include "app/body/diet/DietWorkspaceSwitcher.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/buttons/DateStepper.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Paint.h"

#include <QHideEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <map>

namespace kovalt {

namespace {

// Builds the diet page and keeps it in step with its model. Steps, workspace picks, retries and
// deletions go to the model, which emits changed(), and sync() then pushes the model's state into
// the shell, header, switcher and current workspace. The records workspace lives as long as the
// page, while the others are built when selected and dropped when left. Adding and editing go
// through one tracked editor dialog, whose result comes back through the store and the model.
constexpr int kDayStepButton = 32;

//! The workbench's views, one line per workspace; a workspace without one shows its empty state.
const std::map<DietWorkspace, DietWorkspaceFactory>& workbenchViews()
{
    // Today and Records have no line because placeWorkspace() handles both before it asks
    // paneFor().
    static const std::map<DietWorkspace, DietWorkspaceFactory> views{
        {DietWorkspace::Library,
         [](QWidget* parent) {
             DietWorkspacePane pane = workspacePane<DietFoodLibraryView>(parent);
             auto* library = static_cast<DietFoodLibraryView*>(pane.widget);
             // The callbacks hold a bare pointer to the library, so they must not outlive it:
             // placeWorkspace() clears the pane in the same call that schedules the widget's
             // deletion.
             pane.showUntilAnswered = [library](const DietDashboardV2& dashboard) {
                 library->showUntilAnswered(dashboard);
             };
             pane.settled = [library] { library->settled(); };
             return pane;
         }},
        {DietWorkspace::Recipes, workspacePane<DietRecipeCookbookView>},
        {DietWorkspace::Plan, workspacePane<DietMealPlanView>},
        {DietWorkspace::Shopping, workspacePane<DietShoppingPlanView>},
        {DietWorkspace::Inventory, workspacePane<DietInventoryView>},
        {DietWorkspace::Signals, workspacePane<DietSignalSummaryView>},
    };
    return views;
}

DietWorkspacePane paneFor(DietWorkspace workspace, QWidget* parent)
{
    const auto& views = workbenchViews();
    if (const auto found = views.find(workspace); found != views.end())
        return found->second(parent);
    auto* empty = new EmptyStateCard(diet::systemImage(workspace), diet::title(workspace), diet::subtitle(workspace),
                                     std::nullopt, parent);
    empty->setObjectName(QStringLiteral("dietWorkspaceEmpty"));
    // Without a setDashboard callback, sync() stops before it asks for the dashboard, so an empty
    // state never causes the seed to be merged.
    return {empty, {}};
}

} // namespace

BodyDietView::BodyDietView(BodyStore& store, BodyScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(store, context), m_context(context)
{
    setObjectName(QStringLiteral("bodyDietView"));
    m_add = DSButton::icon(QStringLiteral("plus"), kDayStepButton);
    m_add->setSymbolSize(ds::fontCallout);
    m_add->setObjectName(QStringLiteral("dietAddButton"));
    m_add->setAccessibleName(QStringLiteral("记录饮食"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt); });

    // Every day step loads: the status row and the scroll bar keep their room, so that the
    // stepper stays under the pointer for the next click.
    m_shell = new BodySectionShell([this] { m_model.retry(); }, BodySectionShell::Room::Kept);
    m_shell->addBanner(new UnsavedEntryBanner(m_model.store(), {dieteditor::kUnsavedSheet},
                                              [this](const UnsavedEntry& entry) { return openUnsaved(entry); },
                                              SectionStatusLook::time()));
    placeBodyPage(this, m_add, m_shell);

    DateStepper::Options days;
    days.previousName = QStringLiteral("前一天");
    days.nextName = QStringLiteral("后一天");
    days.symbolSize = ds::fontSmall;
    m_days = new DateStepper(days);
    m_days->previousButton()->setObjectName(QStringLiteral("dietPreviousDay"));
    m_days->nextButton()->setObjectName(QStringLiteral("dietNextDay"));
    // nextDay() compares with today again at the press, so a button state that has gone stale
    // cannot step past today.
    connect(m_days, &DateStepper::stepped, &m_model, [this](int direction) {
        if (direction < 0)
            m_model.previousDay();
        else
            m_model.nextDay();
    });

    m_header = new PageHeader(QStringLiteral("饮食"), PageHeaderOptions{m_model.pageSubtitle(), {}, {}, {}, m_days});
    m_header->setObjectName(QStringLiteral("dietHeader"));
    m_shell->addContent(m_header);
    m_switcher = new DietWorkspaceSwitcher(diet::availableWorkspaces());
    connect(m_switcher, &DietWorkspaceSwitcher::picked, &m_model, &BodyDietModel::select);
    m_shell->addContent(m_switcher);
    m_records = new DietRecordsWorkspace(DietRecordsWorkspace::Actions{
        [this] { openEditor(std::nullopt); }, [this](const DietEntry& entry) { openEditor(entry); },
        [this](const DietEntry& entry) { m_model.remove(entry); }});
    m_shell->addContent(m_records);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, &m_model, &BodyDietModel::retry);
    connect(&m_model, &BodyDietModel::changed, this, &BodyDietView::sync);
    // The model may already hold a refusal taken in its constructor, before changed() was
    // connected, so the first state is pulled by hand. It has to come last, since sync() uses the
    // widgets made above.
    sync();
}

DietTodayExecutionView* BodyDietView::todayWorkspace() const
{
    return m_placed == DietWorkspace::Today ? qobject_cast<DietTodayExecutionView*>(m_pane.widget) : nullptr;
}

DietEntryEditor* BodyDietView::editor() const
{
    return m_editor;
}

void BodyDietView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.setShown(true);
    // A spontaneous show comes from the window system, such as a restored window: it restarts the
    // check of today but loads nothing.
    if (!event->spontaneous())
        m_model.appear();
}

void BodyDietView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // No timer runs while the page is hidden; a midnight missed meanwhile is caught by
    // setShown(true), which reads today before restarting it.
    m_model.setShown(false);
}

// Runs on every change of the model, several times within one reload, so each step must bear
// repeating. The workspace is placed before it is fed.
void BodyDietView::sync()
{
    m_shell->setState(m_model.isBusy(), m_model.errorText());
    if (KitLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_model.pageSubtitle());
    m_days->setCanStepForward(m_model.canGoNext());
    m_switcher->setSelection(m_model.selectedWorkspace());
    // No control offers the today workspace; selected through the model it shows on today only,
    // and the records in its place on any other day (also once a page left open passes midnight).
    const bool todayViewed = m_model.viewingDate() == m_model.today();
    const DietWorkspace selected = m_model.selectedWorkspace() == DietWorkspace::Today && !todayViewed
                                       ? DietWorkspace::Records
                                       : m_model.selectedWorkspace();
    // Placing only on a difference keeps the pane, and whatever the user has open in it, through
    // the many syncs of one load.
    if (selected != m_placed)
        placeWorkspace(selected);
    // Records need only the store's day, so returning here also spares building the merged
    // dashboard.
    if (selected == DietWorkspace::Records) {
        m_records->showDay(m_model.viewedDay(), m_model.store().targets(), m_model.loading());
        return;
    }
    if (DietTodayExecutionView* today = todayWorkspace())
        today->setDay(m_model.viewingDateString(), m_model.viewedDay(), m_model.store().targets());
    if (!m_pane.setDashboard)
        return;
    // A fresh pane has no revision, so it is always fed once. The revision is noted even when the
    // dashboard was only shown provisionally: if the answer then merges to an equal dashboard, the
    // revision stays, setDashboard is not called, and settled() alone tells the pane that loading
    // is over.
    if (const std::uint64_t revision = m_model.dashboardRevision(); m_paneRevision != revision) {
        if (m_model.loading() && m_pane.showUntilAnswered)
            m_pane.showUntilAnswered(m_model.dashboard());
        else
            m_pane.setDashboard(m_model.dashboard());
        m_paneRevision = revision;
    }
    // Called on each sync outside a load, not once per load, so a pane's settled() must tolerate
    // repeats.
    if (!m_model.loading() && m_pane.settled)
        m_pane.settled();
}

void BodyDietView::placeWorkspace(DietWorkspace workspace)
{
    m_placed = workspace;
    if (m_pane.widget) {
        // Deletion waits for the event loop, so the old pane is hidden now to keep it from showing
        // beside the new one.
        m_pane.widget->hide();
        m_pane.widget->deleteLater();
    }
    m_pane = {};
    // Revisions belong to the model, not to a pane: keeping the old one would leave the new pane
    // unfed while the dashboard is unchanged.
    m_paneRevision.reset();
    m_records->setVisible(workspace == DietWorkspace::Records);
    if (workspace == DietWorkspace::Records)
        return;
    if (workspace == DietWorkspace::Today) {
        auto* today = new DietTodayExecutionView(m_model.store(), m_context, [this] { openEditor(std::nullopt); });
        m_pane = {today, [today](const DietDashboardV2& dashboard) { today->setDashboard(dashboard); }};
    } else {
        m_pane = paneFor(workspace, nullptr);
    }
    m_shell->addContent(m_pane.widget);
    // Shown only after it is added to the shell, because a widget without a parent would open as a
    // window of its own.
    m_pane.widget->show();
}

void BodyDietView::openEditor(const std::optional<DietEntry>& entry)
{
    if (m_editor)
        return;
    m_model.userActed();
    // A new entry belongs to the day viewed, not to today: after one step back from 4 March it is
    // logged on 3 March.
    const DietEditorMode mode = entry ? DietEditorMode::edit(*entry) : DietEditorMode::add(m_model.viewingDateString());
    track(DietEntryEditor::present(m_model.store(), mode, this, m_context));
}

bool BodyDietView::openUnsaved(const UnsavedEntry& entry)
{
    // The pointer form of any_cast yields null for a draft of another type instead of throwing.
    // False tells the caller that no editor was opened.
    const auto* draft = std::any_cast<DietEditorDraft>(&entry.draft);
    if (m_editor || !draft)
        return false;
    m_model.userActed();
    track(DietEntryEditor::present(m_model.store(), *draft, this, m_context));
    return true;
}

// Both ways of opening an editor end here, so the m_editor check in each keeps a second one from
// opening over the first.
void BodyDietView::track(DietEntryEditor* editor)
{
    m_editor = editor;
    // However it closes, the editor is gone for the page at once (its deletion follows later).
    connect(editor, &QDialog::finished, this, [this] { m_editor = nullptr; });
}

} // namespace kovalt
