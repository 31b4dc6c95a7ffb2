// SPDX-License-Identifier: MIT
// The diet workbench's inventory: the explanation card and the pantry's items.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"

namespace kovalt {

//! The explanation card and the pantry's items, in stock or needing attention.
class DietInventoryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietInventoryView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
};

} // namespace kovalt
