// SPDX-License-Identifier: MIT
// The application's icon, drawn from the build's own copy of data/org.kovalt.Kovalt.svg.
#pragma once

#include <QIcon>

namespace kovalt {

//! The launcher icon at the sizes a window manager and a task list ask for; for every window of
//! the application (QApplication::setWindowIcon).
QIcon applicationIcon();

} // namespace kovalt
