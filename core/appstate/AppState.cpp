// SPDX-License-Identifier: MIT
#include "core/appstate/AppState.h"

#include "core/chat/BrellinClient.h"
#include "core/appstate/ChatStoreWiring.h"
#include "core/chat/ConversationStore.h"
#include "core/chat/SessionsStore.h"
#include "core/client/CredentialFiles.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/StoreLog.h"
#include "core/time/TimeCache.h"

#include <QPointer>

namespace kovalt {

AppState::AppState(Options options, QObject* parent)
    : QObject(parent),
      m_client(options.client ? options.client : &OrvaneAPIClient::shared()),
      m_credentials(options.credentials ? options.credentials : &KeychainStore::shared()),
      m_clock(options.clock ? options.clock : &Clock::system()),
      m_relay(options.relay ? options.relay : (options.client ? nullptr : &BrellinClient::shared())),
      m_agent(options.agent)
{
    // The snapshots shown before the first load are those of the account that requests will
    // run as; knowing it takes a look at the credential files, nothing more.
    const StoreContext context = storeContext();
    m_reconcile = new ReconcileStore(context, this);
    m_finance = new FinanceStore(context, this);
    m_budget = new BudgetStore(context, this);
    m_time = new TimeStore(context, this);
    // The shared day cache asks through the shared client: with a client of the caller's own, the
    // time store's day cache asks through that one too.
    if (options.client)
        m_time->setCache(new TimeCache(m_client, m_clock, this));
    m_assets = new AssetsStore(context, this);
    m_servers = new ServersStore(context, this);
    m_zevazad = new ZevazadStore(context, this);
    m_body = new BodyStore(context, this);
    m_reports = new ReportsStore(context, this);
    m_ddl = new DDLStore(context, this);
    m_mail = new MailStore(context, this);

    // Held weakly: a store that outlives this object reports to nobody.
    const AuthFailureHandler onAuthFailure = [self = QPointer<AppState>(this)](const AuthFailure& failure) {
        if (self)
            self->handleAuthFailure(failure);
    };
    for (StoreBase* store : stores())
        store->setOnAuthFailure(onAuthFailure);

    if (m_relay) {
        // Not owned: the relay client outlives the stores (shared instance, or the test's own).
        m_finance->setRelay(std::shared_ptr<FinanceRelay>(std::shared_ptr<void>(), m_relay));
        m_time->setRelay(m_relay->timeRelay());
    }
    m_conversation = new ConversationStore(m_relay, m_clock, this);
    // A rejected relay token says nothing about the backend sign-in, which stays as it is; the
    // relay client already forgot the token, so one saved since is used next time.
    m_conversation->onAuthFailure = [] { qCInfo(lcStore) << "the relay rejected its token"; };
    m_promptMemory.setAccount(context.user.account);
    rebuildSessions(context.user.account);
    connect(m_client, &OrvaneAPIClient::backendAnswered, this, &AppState::onBackendAnswered);
}

void AppState::rebuildSessions(const std::optional<QString>& account)
{
    if (m_sessions) {
        // Deleted later: the change of user may come from inside one of its chat stores.
        m_sessions->retire();
        m_sessions->deleteLater();
    }
    SessionsStoreOptions options;
    options.client = m_client;
    options.agent = m_agent;
    options.clock = m_clock;
    options.account = account;
    options.accountStillCurrent = [self = QPointer<AppState>(this), account] {
        return self && self->requestAccount() == account;
    };
    m_sessions = new SessionsStore(options, this);
    m_sessions->setStoreConfigurator([self = QPointer<AppState>(this)](KovaltChatStore& store) {
        if (self)
            installAppCallbacks(store, *self);
    });
    emit sessionsChanged();
}

// ---- fields --------------------------------------------------------------------------------------

template <class T>
void AppState::update(T& field, T value, void (AppState::*signal)())
{
    if (field == value)
        return;
    field = std::move(value);
    emit(this->*signal)();
    emit changed();
}

void AppState::setHasToken(bool value)
{
    update(m_hasToken, value, &AppState::hasTokenChanged);
}

void AppState::setCurrentUser(std::optional<UserProfile> value)
{
    update(m_currentUser, std::move(value), &AppState::currentUserChanged);
}

void AppState::setKnownUsernames(QStringList value)
{
    update(m_knownUsernames, std::move(value), &AppState::knownUsernamesChanged);
}

void AppState::setAuthFailedAt(std::optional<QDateTime> value)
{
    update(m_authFailedAt, std::move(value), &AppState::authFailedAtChanged);
}

void AppState::setNavIntent(std::optional<NavIntent> value)
{
    update(m_navIntent, std::move(value), &AppState::navIntentChanged);
}

void AppState::setPendingAnalysisRange(std::optional<AnalysisRange> value)
{
    update(m_pendingAnalysisRange, std::move(value), &AppState::pendingAnalysisRangeChanged);
}

void AppState::setAnalysisReturn(std::optional<NavIntent> value)
{
    update(m_analysisReturn, std::move(value), &AppState::analysisReturnChanged);
}

void AppState::requestNav(QString organRaw, QString sub, std::optional<AnalysisRange> range,
                          std::optional<NavIntent> returnTo)
{
    setPendingAnalysisRange(std::move(range));
    setAnalysisReturn(std::move(returnTo));
    setNavIntent(NavIntent{std::move(organRaw), std::move(sub)});
}

// ---- the user --------------------------------------------------------------------------------------

std::optional<QString> AppState::requestAccount() const
{
    if (credentials::environmentToken("K_AGENT_BEARER"))
        return std::nullopt;
    std::optional<QString> name = m_credentials->currentUsername();
    if (!name)
        return std::nullopt;
    try {
        m_credentials->readUserToken(*name);
    } catch (const KeychainStore::KeychainError&) {
        return std::nullopt; // requests fall back to the legacy token
    }
    return name;
}

StoreContext AppState::storeContext() const
{
    return StoreContext{m_client, m_clock, UserScope{requestAccount(), m_generation}};
}

std::array<StoreBase*, 11> AppState::stores() const
{
    return {m_finance, m_budget, m_reconcile, m_time, m_assets, m_servers, m_zevazad, m_body, m_reports, m_ddl, m_mail};
}

void AppState::beginUser(std::optional<QString> account)
{
    ++m_generation;
    const UserScope user{std::move(account), m_generation};
    for (StoreBase* store : stores())
        store->resetForUser(user);
    m_conversation->resetForUser();
    m_promptMemory.setAccount(user.account);
    rebuildSessions(user.account);
}

// ---- start-up ------------------------------------------------------------------------------------

QCoro::Task<void> AppState::bootstrap()
{
    QPointer<AppState> self(this);
    const std::uint64_t generation = m_generation;
    setHasToken(m_credentials->hasToken());
    if (!m_hasToken)
        co_return;
    setKnownUsernames(m_credentials->listKnownUsernames());

    if (!m_currentUser) {
        std::optional<UserProfile> profile = co_await fetchProfile();
        // A sign-in or switch meanwhile runs its own bootstrap.
        if (!self || generation != m_generation)
            co_return;
        setCurrentUser(std::move(profile));
    }

    const QString month = m_finance->currentMonth();
    auto ledger = m_finance->refreshAll();
    auto accountModel = m_finance->refreshAccountModel(month, false);
    auto time = m_time->refresh();
    auto assets = m_assets->refresh();
    auto servers = m_servers->refresh();
    auto zevazad = m_zevazad->refresh();
    auto body = m_body->refresh(std::nullopt);
    auto ddl = m_ddl->refresh();
    co_await std::move(ledger);
    co_await std::move(accountModel);
    co_await std::move(time);
    co_await std::move(assets);
    co_await std::move(servers);
    co_await std::move(zevazad);
    co_await std::move(body);
    co_await std::move(ddl);
}

// ---- authentication failure ----------------------------------------------------------------------

void AppState::handleAuthFailure(const AuthFailure& failure)
{
    if (!failure.tokenMissing && failure.account != requestAccount()) {
        // An answer to a request sent with a token that is no longer in use.
        qCInfo(lcStore) << "ignoring an authentication failure of a token no longer in use";
        return;
    }
    setAuthFailedAt(m_clock->now());
    setHasToken(false);
    setCurrentUser(std::nullopt);
    // Signed out: nothing of the user shows any more, and their loads under way are dropped.
    beginUser(std::nullopt);
    if (failure.account)
        detach(removeRejectedAccount(*failure.account), "[AppState] keychain clear");
    else if (failure.legacyToken)
        detach(m_credentials->removeLegacyToken(*failure.legacyToken), "[AppState] legacy token removal");
}

QCoro::Task<std::optional<UserProfile>> AppState::fetchProfile(bool again)
{
    QPointer<AppState> self(this);
    const std::uint64_t generation = m_generation;
    OrvaneAPIClient* client = m_client;
    try {
        UserProfile profile = co_await client->me();
        co_return profile;
    } catch (const OrvaneAPIError& e) {
        // A server error the second time, while other requests are answered, is no passing outage.
        const bool unreached = e.kind() == OrvaneAPIError::Kind::Transport || e.kind() == OrvaneAPIError::Kind::Timeout;
        if (self && (unreached || (!again && e.isRetryable())))
            m_profileMissedFor = generation;
    } catch (...) {
    }
    co_return std::nullopt;
}

void AppState::onBackendAnswered()
{
    // Started without the backend (or while it failed): its first answer since brings the profile.
    if (m_profileMissedFor != m_generation)
        return;
    m_profileMissedFor.reset();
    if (m_currentUser || !m_hasToken)
        return;
    detach(fetchMissedProfile(), "[AppState] profile");
}

QCoro::Task<void> AppState::fetchMissedProfile()
{
    QPointer<AppState> self(this);
    const std::uint64_t generation = m_generation;
    std::optional<UserProfile> profile = co_await fetchProfile(true);
    // Another user by now, or the profile came meanwhile (a sign-in, the relations sheet).
    if (!self || generation != m_generation || !profile || m_currentUser)
        co_return;
    setCurrentUser(std::move(profile));
}

QCoro::Task<void> AppState::removeRejectedAccount(QString account)
{
    QPointer<AppState> self(this);
    co_await m_credentials->removeUser(account);
    if (self)
        setKnownUsernames(m_credentials->listKnownUsernames());
}

} // namespace kovalt
