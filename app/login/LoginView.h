// SPDX-License-Identifier: MIT
// The screen the main window shows while no backend token is available: user name, password,
// the names already stored on this device, and the warning after a rejected token.
//
// The root view shows it while AppState::hasToken() is false; a successful login makes the
// application state mark the token as present, so the screen never navigates by itself.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace kovalt {

class AppState;
class KeychainStore;
class KitLabel;
class LoginViewModel;

namespace login {
class FilledButton;
}

class LoginView : public QWidget {
    Q_OBJECT
public:
    //! `credentials` lists the names stored on this device (the shared store by default).
    explicit LoginView(AppState& app, QWidget* parent = nullptr);
    LoginView(AppState& app, KeychainStore& credentials, QWidget* parent = nullptr);

    LoginViewModel& model() const { return *m_model; }

signals:
    //! A login started on this screen succeeded (after the application state has loaded).
    void signedIn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildKnownNames();
    void startLogin();

    LoginViewModel* m_model;
    QWidget* m_authWarning;
    QWidget* m_knownBlock;
    QHBoxLayout* m_knownRow;
    QStringList m_shownNames;
    QLineEdit* m_username;
    QLineEdit* m_password;
    login::FilledButton* m_loginButton;
    KitLabel* m_error;
};

} // namespace kovalt
