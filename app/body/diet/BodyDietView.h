// SPDX-License-Identifier: MIT
// The health organ's diet page: the day with its two stepping buttons, the workbench switcher and
// the selected workspace (the records of the day, or a workbench view over the merged dashboard).
// The toolbar's "+" and the empty state open the entry editor for the viewed day; a row opens it
// on its entry.
#pragma once

#include "app/body/diet/BodyDietModel.h"
#include "app/kit/buttons/DateStepper.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kovalt {

class BodySectionShell;
class DSButton;
class DietEntryEditor;
class DietRecordsWorkspace;
class DietTodayExecutionView;
class DietWorkspaceSwitcher;
class PageHeader;

//! A workbench workspace as the page holds it: its view, and how the merged dashboard of the
//! viewed day reaches that view (again whenever it changes). A view that keeps what it shows for
//! the answer on its way is given the dashboard of a running reload through showUntilAnswered,
//! and hears through settled when no answer is on its way any more.
struct DietWorkspacePane {
    QWidget* widget = nullptr;
    std::function<void(const DietDashboardV2&)> setDashboard;
    std::function<void(const DietDashboardV2&)> showUntilAnswered;
    std::function<void()> settled;
};
using DietWorkspaceFactory = std::function<DietWorkspacePane(QWidget* parent)>;

//! The pane of a workbench view built with a parent and fed through its setDashboard.
template <class View>
DietWorkspacePane workspacePane(QWidget* parent)
{
    auto* view = new View(parent);
    return {view, [view](const DietDashboardV2& dashboard) { view->setDashboard(dashboard); }};
}

class BodyDietView : public QWidget {
    Q_OBJECT
public:
    explicit BodyDietView(BodyStore& store, BodyScreenContext context = {}, QWidget* parent = nullptr);

    BodyDietModel& model() { return m_model; }
    BodySectionShell* shell() const { return m_shell; }
    PageHeader* header() const { return m_header; }
    DSButton* addButton() const { return m_add; }
    QAbstractButton* previousButton() const { return m_days->previousButton(); }
    QAbstractButton* nextButton() const { return m_days->nextButton(); }
    DietWorkspaceSwitcher* switcher() const { return m_switcher; }
    DietRecordsWorkspace* records() const { return m_records; }
    //! The view of the workbench workspace shown; null on the records workspace.
    QWidget* workbenchPane() const { return m_pane.widget; }
    //! The today workspace while it is shown (selected through the model, on today only).
    DietTodayExecutionView* todayWorkspace() const;
    //! The entry editor while it is open.
    DietEntryEditor* editor() const;

    //! Opens the editor for a new entry of the viewed day, or on `entry`.
    void openEditor(const std::optional<DietEntry>& entry);
    //! Opens the editor on what it held when the backend refused its save; false while one is open.
    bool openUnsaved(const UnsavedEntry& entry);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void placeWorkspace(DietWorkspace workspace);
    void track(DietEntryEditor* editor);

    BodyDietModel m_model;
    BodyScreenContext m_context;
    BodySectionShell* m_shell;
    PageHeader* m_header;
    DSButton* m_add;
    DateStepper* m_days;
    DietWorkspaceSwitcher* m_switcher;
    DietRecordsWorkspace* m_records;
    //! The workspace whose view is placed; records until another is chosen.
    DietWorkspace m_placed = DietWorkspace::Records;
    DietWorkspacePane m_pane;
    //! The revision of the dashboard the pane was last given.
    std::optional<std::uint64_t> m_paneRevision;
    QPointer<DietEntryEditor> m_editor;
};

} // namespace kovalt
