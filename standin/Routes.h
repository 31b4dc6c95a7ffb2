// SPDX-License-Identifier: MIT
// Each group of backend operations adds its routes to the router; the files are named after the group.
#pragma once

namespace kovalt::standin {

class Router;
struct Services;

void addAuthRoutes(Router& router, Services& services);
void addPendingRoutes(Router& router, Services& services);

//! The relay's own operations, on its own port.
void addRelayRoutes(Router& router, Services& services);

} // namespace kovalt::standin
