// SPDX-License-Identifier: MIT
// The member relations sheet: the accounts bound to the signed-in user, binding a member,
// handing the admin role over and removing a member.
#pragma once

#include "app/login/RelationManagementModel.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kovalt {

class AppState;
class KitLabel;
class Spinner;

namespace login {
class FilledButton;
}

class RelationManagementView : public QDialog {
    Q_OBJECT
public:
    //! Window-modal over `parent`; loads the profile each time it is shown.
    explicit RelationManagementView(AppState& app, QWidget* parent = nullptr);

    RelationManagementModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildList();
    QWidget* relationRow(const UserProfile::Relation& relation, QWidget* parent);

    RelationManagementModel* m_model;
    QStackedLayout* m_area;
    QWidget* m_loading;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    std::optional<std::vector<UserProfile::Relation>> m_shown;
    QLineEdit* m_bindField;
    login::FilledButton* m_bindButton;
    Spinner* m_bindSpinner;
    KitLabel* m_error;
};

} // namespace kovalt
