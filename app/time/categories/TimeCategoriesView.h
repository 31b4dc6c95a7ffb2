// SPDX-License-Identifier: MIT
// The time section's "categories" page: the time store's categories grouped by value dimension,
// created and edited in the kit's category editor. A row's context menu, its hover button and the
// Delete key delete it at once, without asking.
#pragma once

#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/time/categories/TimeCategoriesModel.h"
#include "app/time/TimeViewModel.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class AppState;
class EmptyStateCard;
class KitLabel;
class TimeSectionShell;
class TimeStatusBanner;

class TimeCategoriesView : public QWidget {
    Q_OBJECT
public:
    explicit TimeCategoriesView(AppState& app, TimeScreenContext context = {}, QWidget* parent = nullptr);

    TimeCategoriesModel& model() const { return *m_model; }
    TimeSectionShell* shell() const { return m_shell; }
    //! The open create or edit sheet, or null.
    CategoryEditorSheet* editorSheet() const { return m_sheet; }

    void openCreate();
    void openEdit(const TimeCategory& category);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildHeader();
    QWidget* buildAddRow();
    QWidget* buildGroup(const TimeCategoryGroup& group);
    QWidget* categoryRow(const TimeCategoryGroup& group, const TimeCategory& category);
    void refresh();
    void rebuildGroups();

    TimeCategoriesModel* m_model;
    TimeSectionShell* m_shell = nullptr;
    KitLabel* m_count = nullptr;
    TimeStatusBanner* m_status = nullptr;
    QWidget* m_groupsBox = nullptr;
    QVBoxLayout* m_groups = nullptr;
    EmptyStateCard* m_empty = nullptr;
    std::vector<TimeCategoryGroup> m_shown;
    bool m_built = false;
    QPointer<CategoryEditorSheet> m_sheet;
};

} // namespace kovalt
