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
#include "core/appstate/AppState.h"
#include "core/chat/SessionsStore.h"

namespace kovalt {
namespace {

// Builds the finance section's pages for SectionPages, which gets a reader for the raw key and a
// factory for the widgets. financeSubScreenShown turns the key into a sub-screen, so an unknown
// key ends at the overview, and makeScreen creates the matching widget from the shared application
// state and the screen context. A context without a clock falls back to the system clock.
const Clock& clock(const FinanceScreenContext& context)
{
    return context.clock ? *context.clock : Clock::system();
}

//! The widget of one sub-screen, made afresh.
QWidget* makeScreen(FinanceSubScreen screen, AppState& app, const FinanceScreenContext& context)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // sub-screen that has no widget here.
    switch (screen) {
    case FinanceSubScreen::overview: return new FinanceOverviewView(app, context);
    case FinanceSubScreen::transactions: return new FinanceView(app, context);
    case FinanceSubScreen::accounts:
        // The factory for the reconcile view holds a reference to the clock itself, not to the
        // context, so it does not depend on this call's arguments staying alive.
        return new FinanceAccountsView(app.finance(), [&app, &time = clock(context)] {
            return new FinanceReconcileView(app, nullptr, time);
        });
    case FinanceSubScreen::import: return new FinanceImportView(app, financeReviewCards(app, context.chat));
    case FinanceSubScreen::export_: return new FinanceExportView(app, nullptr, clock(context));
    case FinanceSubScreen::pending: {
        // The inbox lists a chat's proposals beside the review rows: the shell's, else the active session's.
        KovaltChatStore& chat = context.chat ? *context.chat : app.sessions().activeStore();
        // The inbox and its review cards get the same chat store, so both work on one conversation
        // even when the shell supplied none.
        return new FinancePendingView(app, chat, financeReviewCards(app, &chat), nullptr, clock(context));
    }
    case FinanceSubScreen::categories: return new FinanceCategoriesView(app.finance());
    case FinanceSubScreen::settings: return new FinanceSettingsView(app);
    case FinanceSubScreen::budget: return new FinanceBudgetView(app, clock(context));
    case FinanceSubScreen::analysis: return new FinanceAnalysisView(app, clock(context));
    case FinanceSubScreen::assets: return new FinanceAssetsView(app.finance(), context.chat, clock(context));
    }
    // Each enumerator returns above; this point needs a value outside the enum.
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace

// The factory keeps its own copy of the context, because it can be called after the constructor's
// argument is gone. The application state is held by reference and must outlive this widget.
FinanceSubScreenView::FinanceSubScreenView(AppState& app, const QString& sub, FinanceScreenContext context, QWidget* parent)
    : SectionPages(sub, financeSubScreenShown,
                   [&app, context](FinanceSubScreen screen) { return makeScreen(screen, app, context); }, parent)
{
    setObjectName(QStringLiteral("financeSubScreenView"));
}

} // namespace kovalt
