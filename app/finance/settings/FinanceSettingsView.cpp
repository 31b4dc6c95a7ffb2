// SPDX-License-Identifier: MIT
#include "app/finance/settings/FinanceSettingsView.h"

#include "app/finance/settings/FxRateSection.h"
#include "app/finance/settings/TursoConfigSection.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Paint.h"
#include "core/appstate/AppState.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

// Builds the scrolling settings page from two cards, each fed by its own model, and ties those
// models to the screen's life. Showing the screen starts an exchange-rate load, and hiding it
// empties the credentials. A change of user decides again whether the credentials card shows. The
// models are created before the sections, which keep references to them.
FinanceSettingsView::FinanceSettingsView(AppState& app, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_fx(new FinanceSettingsModel(app.finance(), this)),
      m_turso(new TursoConfigModel(app.finance(), this))
{
    setObjectName(QStringLiteral("financeSettingsView"));
    fillWithWindowBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scrollingPage(this);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("financeSettingsPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ds::spacingLarge, ds::spacingLarge, ds::spacingLarge, ds::spacingLarge);
    column->setSpacing(ds::spacingColumn);
    column->addWidget(new PageHeader(QStringLiteral("设置"), {}, page));
    auto* fxCard = new TitledCard(QStringLiteral("汇率设置（CNY → AUD）"), nullptr, page);
    fxCard->setObjectName(QStringLiteral("fxCard"));
    fxCard->contentLayout()->addWidget(new FxRateSection(*m_fx, fxCard));
    column->addWidget(fxCard);
    m_tursoCard = new TitledCard(QStringLiteral("Turso 数据库配置"), nullptr, page);
    m_tursoCard->setObjectName(QStringLiteral("tursoCard"));
    m_tursoCard->contentLayout()->addWidget(new TursoConfigSection(*m_turso, m_tursoCard));
    column->addWidget(m_tursoCard);
    column->addSpacing(48);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);

    connect(&app, &AppState::currentUserChanged, this, &FinanceSettingsView::followUser);
    followTheme(this);
    // The signal reports later changes only; this call settles the card for the user already
    // there. It needs m_tursoCard, so it comes after the cards are built.
    followUser();
}

TitledCard* FinanceSettingsView::tursoCard() const
{
    // isVisibleTo() answers for the card's own setting, so the result is right even before the
    // screen itself has been shown.
    return m_tursoCard->isVisibleTo(this) ? m_tursoCard : nullptr;
}

void FinanceSettingsView::followUser()
{
    // Only the owner may replace the ledger database; a member never sees the card.
    const bool owner = mayChangeLedgerDatabase(m_app.currentUser());
    // Texts typed by an owner must not stay in the model once somebody else is signed in.
    if (!owner)
        m_turso->forget();
    m_tursoCard->setVisible(owner);
}

void FinanceSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each show event, so returning to the screen asks the backend again.
    m_fx->appear();
}

void FinanceSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Credentials live only while the screen shows.
    m_turso->forget();
}

} // namespace kovalt
