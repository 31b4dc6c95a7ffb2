// SPDX-License-Identifier: MIT
// Running work that nobody waits for.
#pragma once

#include <QCoroTask>

namespace kovalt {

//! Lets `task` run to its end on its own. Whatever it throws is logged with `what`, never lost
//! silently and never rethrown.
void detach(QCoro::Task<void> task, const char* what);

} // namespace kovalt
