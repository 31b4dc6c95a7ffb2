// SPDX-License-Identifier: MIT
// The health organ's content: shows the one body page its sub-page name selects, built in its
// initial state, with nothing around it.
#pragma once

#include "app/body/BodyViewModel.h"
#include "app/kit/page/SectionPages.h"

namespace kovalt {

class AppState;

class BodyView : public SectionPages<BodyPage> {
    Q_OBJECT
public:
    BodyView(AppState& app, const QString& sub, BodyScreenContext context = {}, QWidget* parent = nullptr);
};

} // namespace kovalt
