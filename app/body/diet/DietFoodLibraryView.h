// SPDX-License-Identifier: MIT
// The diet workbench's food library: the foods of the dashboard grouped by type, each a fact row
// built as it comes near the view.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/cards/TintedPanel.h"

#include <vector>

namespace kovalt {

//! One food of the library: name, serving, badges and capsules; when expanded also its summary,
//! meta line and composition; its note in any case.
class DietFoodFactRow : public TintedPanel {
    Q_OBJECT
public:
    DietFoodFactRow(const DietFoodItem& item, bool expanded, QWidget* parent = nullptr);
};

//! The foods of the dashboard grouped by type, one card per group, after the library's rules.
class DietFoodLibraryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietFoodLibraryView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;

private:
    std::vector<DietFoodItem> m_foods; //!< what the shown groups point into
    bool m_filled = false;
};

} // namespace kovalt
