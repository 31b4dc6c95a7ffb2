// SPDX-License-Identifier: MIT
// Signing in, switching and forgetting the accounts stored on this device.
#include "core/state/AppState.h"

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/state/StoreLog.h"
#include "core/state/UserFolder.h"

#include <QPointer>

namespace kovalt {

namespace {

// Undoes making `response`'s account current after its sign-in failed half way.
QCoro::Task<void> restoreCurrentAccount(KeychainStore& credentials, std::optional<QString> previous,
                                        LoginResponse response)
{
    bool restored = false;
    if (previous && *previous != response.username) {
        try {
            co_await credentials.setCurrentUsername(*previous);
            restored = true;
        } catch (const KeychainStore::KeychainError& e) {
            qCInfo(lcStore) << "the previous account cannot be made current again:" << e.what();
        }
    }
    if (restored)
        co_return;
    // No other account to return to: keep the new one, but not as the current one. The store
    // has no way to drop only the current name, so the account is stored again without it.
    try {
        co_await credentials.removeUser(response.username);
        co_await credentials.storeUser(response.username, response.token, response.display_name, false);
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
    LoginRequest request{std::move(username), std::move(password)};
    LoginResponse response = co_await client.login(request);
    const std::optional<QString> previous = credentials.currentUsername();
    // Stored under the name the server returned, not the one typed.
    co_await credentials.storeUser(response.username, response.token, response.display_name, true);

    std::optional<UserProfile> profile;
    std::exception_ptr failure;
    try {
        UserProfile value = co_await client.me();
        profile = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Half signed in is not signed in: requests go on as before and no later start-up signs
        // this account in silently. The account stays stored for the next attempt.
        co_await restoreCurrentAccount(credentials, previous, std::move(response));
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
    // Refuses a name that is not stored, before anything changes.
    co_await m_credentials->setCurrentUsername(username);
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
