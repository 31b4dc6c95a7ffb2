// SPDX-License-Identifier: MIT
// The time organ's content: shows the one time page its sub-page name selects, built in its
// initial state. It holds no data of its own; each page brings its own section frame.
#pragma once

#include "app/kit/page/SectionPages.h"
#include "app/time/TimeViewModel.h"

namespace kovalt {

class AppState;

class TimeView : public SectionPages<TimePage> {
    Q_OBJECT
public:
    TimeView(AppState& app, const QString& sub, TimeScreenContext context = {}, QWidget* parent = nullptr);
};

} // namespace kovalt
