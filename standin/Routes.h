// SPDX-License-Identifier: MIT
// Each group of backend operations adds its routes to the router; the files are named after the group.
#pragma once

namespace kovalt::standin {

class Router;
struct Services;

void addAuthRoutes(Router& router, Services& services);
void addPendingRoutes(Router& router, Services& services);
void addLedgerRoutes(Router& router, Services& services);
void addReviewRoutes(Router& router, Services& services);
void addAccountRoutes(Router& router, Services& services);
void addAssetRoutes(Router& router, Services& services);
void addTimeRoutes(Router& router, Services& services);
void addAnalysisRoutes(Router& router, Services& services);
void addServerRoutes(Router& router, Services& services);
void addBodyRoutes(Router& router, Services& services);
void addDietRoutes(Router& router, Services& services);
void addDeadlineRoutes(Router& router, Services& services);
void addMailRoutes(Router& router, Services& services);
void addReportRoutes(Router& router, Services& services);
void addChatRoutes(Router& router, Services& services);
void addAgentRoutes(Router& router, Services& services);

//! The relay's own operations, on its own port.
void addRelayRoutes(Router& router, Services& services);

} // namespace kovalt::standin
