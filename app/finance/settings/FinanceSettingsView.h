// SPDX-License-Identifier: MIT
// The finance section's "settings" sub-screen: the exchange-rate card, and for the household's
// owner the database-credentials card.
#pragma once

#include "app/finance/settings/FinanceSettingsModel.h"
#include "app/finance/settings/TursoConfigModel.h"

#include <QWidget>

namespace kovalt {

class AppState;
class TitledCard;

class FinanceSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit FinanceSettingsView(AppState& app, QWidget* parent = nullptr);

    FinanceSettingsModel& fxModel() const { return *m_fx; }
    TursoConfigModel& tursoModel() const { return *m_turso; }
    //! Null while the signed-in user may not change the ledger database.
    TitledCard* tursoCard() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followUser();

    AppState& m_app;
    FinanceSettingsModel* m_fx;
    TursoConfigModel* m_turso;
    TitledCard* m_tursoCard;
};

} // namespace kovalt
