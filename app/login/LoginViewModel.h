// SPDX-License-Identifier: MIT
// What the login screen shows and does: the two fields, the names stored on this device, the
// error line and the sign-in through the application state.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace kovalt {

class AppState;
class KeychainStore;

class LoginViewModel final : public QObject {
    Q_OBJECT
public:
    LoginViewModel(AppState& app, KeychainStore& credentials, QObject* parent = nullptr);

    const QString& username() const { return m_username; }
    void setUsername(const QString& value);
    const QString& password() const { return m_password; }
    void setPassword(const QString& value);
    const std::optional<QString>& loginError() const { return m_loginError; }
    bool isLoggingIn() const { return m_isLoggingIn; }
    //! The accounts stored on this device, as last loaded.
    const QStringList& knownUsernames() const { return m_knownUsernames; }

    //! A name that is not blank and a password that is not empty (blanks count as a password).
    bool canSubmit() const;
    //! The backend rejected the token of the signed-in user: "session 失效，请重新登录" shows.
    //! A sign-out the user chose never shows it, whatever fails after it.
    bool showsAuthWarning() const;

    //! Reads the stored names again; called each time the screen is shown.
    void loadKnownUsernames();
    //! Each appearance starts over: empty fields, no error line, the stored names read again.
    //! A sign-out must never leave the last password one click away from signing back in.
    void appear();
    //! A known-name button: fills in the name only.
    void pickKnownName(const QString& name);

    //! Signs in with the cleaned name and the password as typed. Does nothing unless canSubmit();
    //! deliberately not held back by a login already running (the second stores the same
    //! account). Never throws: a failure becomes the error line.
    QCoro::Task<void> login();

signals:
    void changed();
    //! A login from this screen succeeded.
    void signedIn();

private:
    QPointer<AppState> m_app;
    KeychainStore& m_credentials;
    QString m_username;
    QString m_password;
    std::optional<QString> m_loginError;
    bool m_sessionExpired = false;
    bool m_isLoggingIn = false;
    QStringList m_knownUsernames;
};

} // namespace kovalt
