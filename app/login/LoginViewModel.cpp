// SPDX-License-Identifier: MIT
#include "app/login/LoginViewModel.h"

#include "app/login/AccountText.h"
#include "core/client/CancelToken.h"
#include "core/client/KeychainStore.h"
#include "core/appstate/AppState.h"

namespace kovalt {

// Holds the state behind the login form and runs the sign-in as a coroutine on the application
// state. Edits, loads and login steps end in changed(), after which a listener reads the getters
// again. The expired-session flag starts from the application's recorded failure and then follows
// authFailedAtChanged.
LoginViewModel::LoginViewModel(AppState& app, KeychainStore& credentials, QObject* parent)
    : QObject(parent), m_app(&app), m_credentials(credentials), m_sessionExpired(app.authFailedAt().has_value())
{
    connect(&app, &AppState::authFailedAtChanged, this, [this] {
        // The application records a failure before it signs out; a failure that arrives once the
        // user has signed out themselves (a request still under way, a poll without a token) is
        // no expired session.
        m_sessionExpired = m_app->authFailedAt() && (m_sessionExpired || m_app->hasToken());
        emit changed();
    });
}

void LoginViewModel::setUsername(const QString& value)
{
    if (value == m_username)
        return;
    m_username = value;
    emit changed();
}

void LoginViewModel::setPassword(const QString& value)
{
    if (value == m_password)
        return;
    m_password = value;
    emit changed();
}

bool LoginViewModel::canSubmit() const
{
    return !login::trimBlanks(m_username).isEmpty() && !m_password.isEmpty();
}

bool LoginViewModel::showsAuthWarning() const
{
    return m_app && m_sessionExpired;
}

void LoginViewModel::loadKnownUsernames()
{
    m_knownUsernames = m_credentials.listKnownUsernames();
    emit changed();
}

void LoginViewModel::appear()
{
    // Cleared directly, not through the setters, so that listeners get one changed(), sent by
    // loadKnownUsernames() once the names are in.
    m_username.clear();
    m_password.clear();
    m_loginError.reset();
    loadKnownUsernames();
}

void LoginViewModel::pickKnownName(const QString& name)
{
    setUsername(name);
}

QCoro::Task<void> LoginViewModel::login()
{
    if (!canSubmit() || !m_app)
        co_return;
    QPointer<LoginViewModel> self(this);
    m_isLoggingIn = true;
    m_loginError.reset();
    emit changed();

    // Both fields are copied before the wait, because appear() or further typing may change them
    // while the request runs.
    const QString username = login::cleanUsername(m_username);
    const QString password = m_password;
    std::optional<QString> failure;
    try {
        co_await m_app->login(username, password);
    } catch (const Cancelled&) {
    } catch (...) {
        failure = login::loginFailureText(std::current_exception());
    }
    // The model may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    m_loginError = std::move(failure);
    m_isLoggingIn = false;
    emit changed();
    // A cancelled login also arrives here without an error, so the token decides whether it counts
    // as a success.
    if (!m_loginError && m_app && m_app->hasToken())
        emit signedIn();
}

} // namespace kovalt
