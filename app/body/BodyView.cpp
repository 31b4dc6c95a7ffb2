// SPDX-License-Identifier: MIT
#include "app/body/BodyView.h"

#include "app/body/diet/BodyDietView.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/overview/BodyOverviewView.h"
#include "core/appstate/AppState.h"

namespace kovalt {

QWidget* BodyView::makePage(BodyPage page, AppState& app, const BodyScreenContext& context)
{
    switch (page) {
    case BodyPage::overview: return new BodyOverviewView(app.body(), context);
    case BodyPage::metrics: return new BodyMetricsView(app.body(), context);
    case BodyPage::diet: return new BodyDietView(app.body(), context);
    case BodyPage::fitness: return new BodyFitnessView(app.body(), context);
    }
    Q_UNREACHABLE();
    return nullptr;
}

BodyView::BodyView(AppState& app, const QString& sub, BodyScreenContext context, QWidget* parent)
    : QStackedWidget(parent), m_app(app), m_context(std::move(context)), m_sub(sub), m_shown(bodyPageFor(sub))
{
    setObjectName(QStringLiteral("bodyView"));
    QWidget* page = makePage(m_shown, m_app, m_context);
    addWidget(page);
    setCurrentWidget(page);
}

void BodyView::setSub(const QString& sub)
{
    m_sub = sub;
    const BodyPage next = bodyPageFor(sub);
    if (next == m_shown && currentWidget())
        return;
    m_shown = next;
    QWidget* old = currentWidget();
    QWidget* page = makePage(next, m_app, m_context);
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

} // namespace kovalt
