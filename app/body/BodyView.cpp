// SPDX-License-Identifier: MIT
#include "app/body/BodyView.h"

#include "app/body/diet/BodyDietView.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/overview/BodyOverviewView.h"
#include "core/appstate/AppState.h"

namespace kovalt {

namespace {

//! The widget of one page, made afresh.
QWidget* makePage(BodyPage page, AppState& app, const BodyScreenContext& context)
{
    // There is no default case, so a compiler that checks enum switches can report a BodyPage
    // added without a widget. The page is created without a parent, so the caller has to take
    // ownership.
    switch (page) {
    case BodyPage::overview: return new BodyOverviewView(app.body(), context);
    case BodyPage::metrics: return new BodyMetricsView(app.body(), context);
    case BodyPage::diet: return new BodyDietView(app.body(), context);
    case BodyPage::fitness: return new BodyFitnessView(app.body(), context);
    }
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace

// The page factory holds app by reference, so app must outlive the factory's calls; context is
// captured by value and may be a temporary.
BodyView::BodyView(AppState& app, const QString& sub, BodyScreenContext context, QWidget* parent)
    : SectionPages(sub, bodyPageFor, [&app, context](BodyPage page) { return makePage(page, app, context); }, parent)
{
    setObjectName(QStringLiteral("bodyView"));
}

} // namespace kovalt
