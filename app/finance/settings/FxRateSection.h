// SPDX-License-Identifier: MIT
// The content of the finance settings' exchange-rate card: the rate in force, the mode with its
// editor, the loading row, the banners and the refresh button.
#pragma once

#include "app/finance/settings/FinanceSettingsModel.h"

#include <QWidget>

class QLineEdit;

namespace kovalt {

class BannerPair;
class DSButton;
class KitLabel;
class Spinner;
class SymbolLabel;

class FxRateSection : public QWidget {
    Q_OBJECT
public:
    explicit FxRateSection(FinanceSettingsModel& model, QWidget* parent = nullptr);

private:
    QWidget* makeCurrentRow();
    QWidget* makeModeRow();
    QWidget* makeEditor();
    void sync();

    FinanceSettingsModel& m_model;
    QWidget* m_current = nullptr;
    KitLabel* m_currentRate = nullptr;
    KitLabel* m_currentSource = nullptr;
    QWidget* m_mode = nullptr;
    SymbolLabel* m_modeIcon = nullptr;
    KitLabel* m_modeText = nullptr;
    DSButton* m_edit = nullptr;
    QWidget* m_editor = nullptr;
    QLineEdit* m_rateField = nullptr;
    Spinner* m_saving = nullptr;
    DSButton* m_restore = nullptr;
    DSButton* m_save = nullptr;
    QWidget* m_loading = nullptr;
    BannerPair* m_banners = nullptr;
    DSButton* m_refresh = nullptr;
};

} // namespace kovalt
