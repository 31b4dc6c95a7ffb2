// SPDX-License-Identifier: MIT
#include "app/finance/FinanceSubScreenView.h"

#include "app/finance/accounts/FinanceAccountsView.h"
#include "app/finance/analysis/FinanceAnalysisView.h"
#include "app/finance/assets/FinanceAssetsView.h"
#include "app/finance/budget/FinanceBudgetView.h"
#include "app/finance/categories/FinanceCategoriesView.h"
#include "app/finance/reports/FinanceExportView.h"
#include "app/finance/import/FinanceImportView.h"
#include "app/finance/overview/FinanceOverviewView.h"
#include "app/finance/inbox/FinancePendingView.h"
#include "app/finance/reconcile/FinanceReconcileView.h"
#include "app/finance/inbox/FinanceReviewCardsWiring.h"
#include "app/finance/settings/FinanceSettingsView.h"
#include "app/finance/FinanceView.h"
#include "app/kit/Organ.h"
#include "app/kit/BasicWidgets.h"
#include "core/appstate/AppState.h"

namespace kovalt {
namespace {

//! The shell's empty page for a sub-screen that is not built yet.
QWidget* notBuiltYet(FinanceSubScreen screen)
{
    const QString key = rawValue(screen);
    QString icon = QStringLiteral("dollarsign.circle");
    QString name = key;
    for (const OrganSubScreen& entry : subScreens(OrganID::Finance)) {
        if (entry.id == key) {
            icon = entry.systemImage;
            name = entry.name;
        }
    }
    auto* page = new OrganPlaceholder(icon, name, QStringLiteral("这一页还在开发中。"));
    page->setProperty("sub", key);
    return page;
}

const Clock& clock(const FinanceScreenContext& context)
{
    return context.clock ? *context.clock : Clock::system();
}

} // namespace

QWidget* FinanceSubScreenView::makeScreen(FinanceSubScreen screen, AppState& app, const FinanceScreenContext& context)
{
    switch (screen) {
    case FinanceSubScreen::overview: return new FinanceOverviewView(app, context);
    case FinanceSubScreen::transactions: return new FinanceView(app, context);
    case FinanceSubScreen::accounts:
        return new FinanceAccountsView(app.finance(), [&app, &time = clock(context)] {
            return new FinanceReconcileView(app, nullptr, time);
        });
    case FinanceSubScreen::import: return new FinanceImportView(app, financeReviewCards(app, context.chat));
    case FinanceSubScreen::export_: return new FinanceExportView(app, nullptr, clock(context));
    case FinanceSubScreen::pending:
        // The inbox lists the chat's proposals beside the review rows, so it needs a chat.
        if (context.chat)
            return new FinancePendingView(app, *context.chat, financeReviewCards(app, context.chat), nullptr,
                                          clock(context));
        return notBuiltYet(screen);
    case FinanceSubScreen::categories: return new FinanceCategoriesView(app.finance());
    case FinanceSubScreen::settings: return new FinanceSettingsView(app);
    case FinanceSubScreen::budget: return new FinanceBudgetView(app, clock(context));
    // The screens of the other finance sections plug in here as they are built.
    case FinanceSubScreen::analysis: return new FinanceAnalysisView(app, clock(context));
    case FinanceSubScreen::assets: return new FinanceAssetsView(app.finance(), context.chat, clock(context));
    }
    return notBuiltYet(screen);
}

FinanceSubScreenView::FinanceSubScreenView(AppState& app, const QString& sub, FinanceScreenContext context, QWidget* parent)
    : QStackedWidget(parent), m_app(app), m_context(context), m_sub(sub), m_shown(financeSubScreenShown(sub))
{
    setObjectName(QStringLiteral("financeSubScreenView"));
    QWidget* page = makeScreen(m_shown, m_app, m_context);
    addWidget(page);
    setCurrentWidget(page);
}

void FinanceSubScreenView::setSub(const QString& sub)
{
    m_sub = sub;
    const FinanceSubScreen next = financeSubScreenShown(sub);
    if (next == m_shown && currentWidget())
        return;
    m_shown = next;
    QWidget* old = currentWidget();
    QWidget* page = makeScreen(next, m_app, m_context);
    addWidget(page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

} // namespace kovalt
