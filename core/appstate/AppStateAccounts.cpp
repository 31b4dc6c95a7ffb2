// SPDX-License-Identifier: MIT
// Signing in, switching and forgetting the accounts stored on this device.
#include "core/appstate/AppState.h"

#include "core/chat/ChatUserDefaults.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/store/StoreLog.h"
#include "core/store/UserFolder.h"

#include <QPointer>

namespace kovalt {

std::optional<QString> AppState::storedDisplayName(const QString& username) const
{
    try {
        return m_credentials->readUserDisplayName(username);
    } catch (const KeychainStore::KeychainError&) {
        return std::nullopt;
    }
}

QCoro::Task<void> AppState::makeCurrent(QString username)
{
    KeychainStore& credentials = *m_credentials;
    const std::optional<QString> before = credentials.currentUsername();
    std::exception_ptr failure;
    try {
        // Refuses a name that is not stored, before anything changes.
        co_await credentials.setCurrentUsername(username);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (credentials.currentUsername() == before)
        std::rethrow_exception(failure); // nothing changed
    // The mirror file, which requests read, already names the new account; only the secret
    // store's copy failed. Half switched would send one account's token under the other's
    // screens, so the switch goes through.
    qCWarning(lcStore) << "switching accounts despite a credential-store failure";
}

QCoro::Task<void> AppState::login(QString username, QString password)
{
    QPointer<AppState> self(this);
    KeychainStore& credentials = *m_credentials;
    OrvaneAPIClient& client = *m_client;
    // Built before the co_await: GCC 12 destroys a temporary of the awaited expression twice.
    LoginRequest signIn{std::move(username), std::move(password)};
    LoginResponse response = co_await client.login(std::move(signIn));

    // Stored, under the name the server returned, but not made current: until the profile is in,
    // requests go on as the account on screen, whose screens and chats they feed. A failure from
    // here on leaves the account stored for the next attempt and nothing else changed.
    const QString account = response.username;
    co_await credentials.storeUser(account, response.token, response.display_name, false);
    UserProfile profile = co_await client.meAs(account);
    if (!self)
        co_return;
    co_await makeCurrent(account);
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
    co_await makeCurrent(std::move(username));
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
    // Signed out from here on: a request that finds the token gone while it is removed is no
    // expired session.
    if (wasCurrent)
        setHasToken(false);
    co_await m_credentials->removeUser(username);
    removeUserFolder(username);
    forgetUserDefaults(username);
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
