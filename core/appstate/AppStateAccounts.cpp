// SPDX-License-Identifier: MIT
// Signing in, switching and forgetting the accounts stored on this device.
#include "core/appstate/AppState.h"

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/store/StoreLog.h"
#include "core/store/UserFolder.h"
#include "core/time/TimePendingPromptMemoryStore.h"

#include <QPointer>
#include <QSettings>

namespace kovalt {

namespace {

// Makes `previous` current again after a sign-in failed half way (no account current when there
// was none). Judged by the mirror file requests read, so a secret-store failure on the way does
// not hide what actually changed.
QCoro::Task<void> restoreCurrentAccount(KeychainStore& credentials, std::optional<QString> previous)
{
    if (credentials.currentUsername() == previous)
        co_return; // nothing changed, or the same account signed in again
    if (previous) {
        try {
            co_await credentials.setCurrentUsername(*previous);
        } catch (const KeychainStore::KeychainError& e) {
            qCInfo(lcStore) << "making the previous account current again:" << e.what();
        }
        if (credentials.currentUsername() == previous)
            co_return;
    }
    // No other account to return to: keep the new one stored, but not as the current one.
    try {
        co_await credentials.clearCurrentUsername();
    } catch (const KeychainStore::KeychainError& e) {
        qCWarning(lcStore) << "could not undo a half-finished sign-in:" << e.what();
    }
}

} // namespace

QCoro::Task<void> AppState::login(QString username, QString password)
{
    QPointer<AppState> self(this);
    KeychainStore& credentials = *m_credentials;
    OrvaneAPIClient& client = *m_client;
    // Built before the co_await: GCC 12 destroys a temporary of the awaited expression twice.
    LoginRequest signIn{std::move(username), std::move(password)};
    LoginResponse response = co_await client.login(std::move(signIn));
    const std::optional<QString> previous = credentials.currentUsername();

    // Half signed in is not signed in: when storing or the profile fails, requests go on as
    // before and no later start-up signs this account in silently. What was stored stays for the
    // next attempt.
    std::exception_ptr failure;
    try {
        // Stored under the name the server returned, not the one typed.
        co_await credentials.storeUser(response.username, response.token, response.display_name, true);
    } catch (...) {
        failure = std::current_exception();
    }
    std::optional<UserProfile> profile;
    if (!failure) {
        try {
            UserProfile value = co_await client.me();
            profile = std::move(value);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        co_await restoreCurrentAccount(credentials, previous);
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    beginUser(requestAccount());
    setCurrentUser(std::move(profile));
    setKnownUsernames(m_credentials->listKnownUsernames());
    setHasToken(true);
    setAuthFailedAt(std::nullopt);
    co_await bootstrap();
}

QCoro::Task<void> AppState::switchUser(QString username)
{
    QPointer<AppState> self(this);
    KeychainStore& credentials = *m_credentials;
    const std::optional<QString> before = credentials.currentUsername();
    std::exception_ptr failure;
    try {
        // Refuses a name that is not stored, before anything changes.
        co_await credentials.setCurrentUsername(username);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (credentials.currentUsername() == before)
            std::rethrow_exception(failure); // nothing changed
        // The mirror file, which requests read, already names the new account; only the secret
        // store's copy failed. Half switched would send one account's token under the other's
        // screens, so the switch goes through.
        qCWarning(lcStore) << "switching accounts despite a credential-store failure";
    }
    if (!self)
        co_return;
    beginUser(requestAccount());
    const std::uint64_t generation = m_generation;

    // No profile on failure: the previous user's must not stay on screen.
    std::optional<UserProfile> profile = co_await fetchProfile();
    if (!self || generation != m_generation)
        co_return;
    setCurrentUser(std::move(profile));
    co_await bootstrap();
}

QCoro::Task<void> AppState::forgetUser(QString username)
{
    QPointer<AppState> self(this);
    const bool wasCurrent = m_credentials->currentUsername() == username;
    co_await m_credentials->removeUser(username);
    removeUserFolder(username);
    QSettings settings;
    TimePendingPromptMemoryStore::forgetAccount(&settings, username);
    if (!self)
        co_return;
    setKnownUsernames(m_credentials->listKnownUsernames());
    if (!wasCurrent)
        co_return;
    beginUser(requestAccount());
    setCurrentUser(std::nullopt);
    setHasToken(false);
}

QCoro::Task<void> AppState::saveToken(QString token)
{
    QPointer<AppState> self(this);
    co_await m_credentials->store(std::move(token));
    if (!self)
        co_return;
    beginUser(requestAccount());
    setHasToken(true);
    setAuthFailedAt(std::nullopt);
    co_await bootstrap();
}

} // namespace kovalt
