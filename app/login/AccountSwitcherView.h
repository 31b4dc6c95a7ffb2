// SPDX-License-Identifier: MIT
// The account sheet: every account stored on this device, switching, adding one by signing it
// in, removing the current one, and the way to the member relations sheet.
#pragma once

#include "app/login/AccountSwitcherModel.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class AppState;
class KitLabel;
class RelationManagementView;

namespace login {
class FilledButton;
class RowButton;
} // namespace login

class AccountSwitcherView : public QDialog {
    Q_OBJECT
public:
    //! Window-modal over `parent`.
    explicit AccountSwitcherView(AppState& app, QWidget* parent = nullptr);

    AccountSwitcherModel& model() const { return *m_model; }
    //! The add-account sheet (made on first use).
    QDialog* addUserSheet() const { return m_addSheet; }
    RelationManagementView* relationsSheet() const { return m_relations; }

private:
    void refresh();
    void rebuildList();
    void buildAddSheet();
    void syncSheets();
    login::RowButton* actionRow(const QString& symbol, const QString& title, const QString& subtitle, bool destructive);

    AppState& m_app;
    AccountSwitcherModel* m_model;
    KitLabel* m_headerLine;
    QVBoxLayout* m_list;
    QWidget* m_listHost;
    std::optional<std::vector<AccountSwitcherModel::Row>> m_shownRows;
    login::RowButton* m_relationsRow;
    login::RowButton* m_forgetRow;
    KitLabel* m_forgetSubtitle;
    KitLabel* m_actionError;

    QDialog* m_addSheet = nullptr;
    QLineEdit* m_addUsername = nullptr;
    QLineEdit* m_addPassword = nullptr;
    login::FilledButton* m_addButton = nullptr;
    KitLabel* m_addError = nullptr;
    RelationManagementView* m_relations = nullptr;
};

} // namespace kovalt
