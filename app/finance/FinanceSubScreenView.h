// SPDX-License-Identifier: MIT
// The finance section: shows the one sub-screen its key names, and is the only place that
// creates the finance sub-screens.
#pragma once

#include "app/finance/FinanceSubScreen.h"
#include "app/finance/FinanceViewModel.h"
#include "app/kit/page/SectionPages.h"

namespace kovalt {

class AppState;

class FinanceSubScreenView : public SectionPages<FinanceSubScreen> {
    Q_OBJECT
public:
    FinanceSubScreenView(AppState& app, const QString& sub, FinanceScreenContext context = {}, QWidget* parent = nullptr);
};

} // namespace kovalt
