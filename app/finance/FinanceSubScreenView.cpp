// SPDX-License-Identifier: MIT
#include "app/finance/FinanceSubScreenView.h"

#include "app/finance/FinanceOverviewView.h"
#include "app/finance/FinanceView.h"
#include "app/shell/Organ.h"
#include "app/shell/ShellWidgets.h"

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

} // namespace

QWidget* FinanceSubScreenView::makeScreen(FinanceSubScreen screen, AppState& app, const FinanceScreenContext& context)
{
    switch (screen) {
    case FinanceSubScreen::overview: return new FinanceOverviewView(app, context);
    case FinanceSubScreen::transactions: return new FinanceView(app, context);
    // The screens of the other finance sections plug in here as they are built.
    case FinanceSubScreen::analysis:
    case FinanceSubScreen::accounts:
    case FinanceSubScreen::assets:
    case FinanceSubScreen::pending:
    case FinanceSubScreen::budget:
    case FinanceSubScreen::categories:
    case FinanceSubScreen::import:
    case FinanceSubScreen::export_:
    case FinanceSubScreen::settings: return notBuiltYet(screen);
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
