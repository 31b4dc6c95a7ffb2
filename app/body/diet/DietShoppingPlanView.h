// SPDX-License-Identifier: MIT
// The diet workbench's shopping: the shopping lists of the dashboard after the explanation card.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"

namespace kovalt {

//! The shopping lists of the dashboard after the explanation card.
class DietShoppingPlanView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietShoppingPlanView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
};

} // namespace kovalt
