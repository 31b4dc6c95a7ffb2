// SPDX-License-Identifier: MIT
// The servers page's "资源·容量" tab: its titles and cards go straight into the page's column.
#pragma once

#include "core/records/ServersModels.h"

class QVBoxLayout;
class QWidget;

namespace kovalt::servers {

//! Adds the tab of `overview` to `column` (children of `parent`): the "暂无数据" card without an
//! overview, else the cost card, the water levels, the Oracle quotas, the paid machines and the
//! suggestions that the overview has.
void addResourceCapacityTab(QVBoxLayout* column, QWidget* parent, const std::optional<ServerOverview>& overview);

} // namespace kovalt::servers
