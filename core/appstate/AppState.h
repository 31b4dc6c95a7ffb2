// SPDX-License-Identifier: MIT
// The one root state of the application: whether a backend token is available, who is signed
// in, which accounts this device keeps, one store per domain, and the navigation hand-over.
//
// Each field notifies through its own signal (and changed()) only when its value changes.
// Whenever the user changes (sign-in, switch, forgetting the current account, authentication
// failure) every store drops the previous user's data and shows the new user's snapshots; work
// still under way for the previous user is dropped when it ends.
#pragma once

#include "core/client/AuthModels.h"
#include "core/client/CancelToken.h"
#include "core/finance/AssetsStore.h"
#include "core/store/AuthFailure.h"
#include "core/store/StoreReply.h"
#include "core/body/BodyStore.h"
#include "core/finance/BudgetStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/finance/FinanceStore.h"
#include "core/mail/MailStore.h"
#include "core/records/NavIntent.h"
#include "core/appstate/TimePendingPromptMemory.h"
#include "core/finance/ReconcileStore.h"
#include "core/reports/ReportsStore.h"
#include "core/servers/ServersStore.h"
#include "core/time/TimeStore.h"
#include "core/zevazad/ZevazadStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace kovalt {

class AgentClient;
class BrellinClient;
class ConversationStore;
class KeychainStore;
class OrvaneAPIClient;
class SessionsStore;

//! What the application state is made with; the defaults are the shared instances.
struct AppStateOptions {
    OrvaneAPIClient* client = nullptr;     //!< OrvaneAPIClient::shared() when null
    KeychainStore* credentials = nullptr;  //!< KeychainStore::shared() when null
    const Clock* clock = nullptr;          //!< Clock::system() when null
    //! The relay client of the finance and time stores and the conversation. When null:
    //! BrellinClient::shared() if `client` is null too; a state made with its own REST client
    //! (a test) talks to no relay unless given one.
    BrellinClient* relay = nullptr;
    AgentClient* agent = nullptr;          //!< the chat stores' agent client; AgentClient::shared() when null
};

class AppState final : public QObject {
    Q_OBJECT
public:
    using NavIntent = appstate::NavIntent;
    using AnalysisRange = appstate::AnalysisRange;
    using Options = AppStateOptions;

    //! Builds every store; those with a snapshot show the signed-in account's at once. Sends
    //! nothing.
    explicit AppState(Options options = {}, QObject* parent = nullptr);

    // ---- fields --------------------------------------------------------------------------------

    //! A backend token is available; the login screen shows while it is false.
    bool hasToken() const { return m_hasToken; }
    void setHasToken(bool value);
    //! The signed-in user's profile (GET /auth/me).
    const std::optional<UserProfile>& currentUser() const { return m_currentUser; }
    void setCurrentUser(std::optional<UserProfile> value);
    //! The accounts stored on this device, in stored order.
    const QStringList& knownUsernames() const { return m_knownUsernames; }
    void setKnownUsernames(QStringList value);
    //! The display name stored on this device with an account, if any.
    std::optional<QString> storedDisplayName(const QString& username) const;

    //! The clock every store of this state reads.
    const Clock& clock() const { return *m_clock; }

    FinanceStore& finance() const { return *m_finance; }
    BudgetStore& budget() const { return *m_budget; }
    ReconcileStore& reconcile() const { return *m_reconcile; }
    TimeStore& time() const { return *m_time; }
    AssetsStore& assets() const { return *m_assets; }
    ServersStore& servers() const { return *m_servers; }
    ZevazadStore& zevazad() const { return *m_zevazad; }
    BodyStore& body() const { return *m_body; }
    ReportsStore& reports() const { return *m_reports; }
    DDLStore& ddl() const { return *m_ddl; }
    MailStore& mail() const { return *m_mail; }
    //! The question-and-answer conversation over the relay.
    ConversationStore& conversation() const { return *m_conversation; }
    //! The signed-in account's chat sessions; replaced by a new store whenever the user changes
    //! (sessionsChanged()), so hold it only until then.
    SessionsStore& sessions() const { return *m_sessions; }
    //! The signed-in account's pending-prompt memory; a new store whenever the user changes
    //! (sessionsChanged()), so hold it only until then.
    TimePendingPromptMemoryStore& promptMemory() { return m_promptMemory.store(); }

    //! When the backend last rejected the user; the login screen shows it.
    const std::optional<QDateTime>& authFailedAt() const { return m_authFailedAt; }
    void setAuthFailedAt(std::optional<QDateTime> value);
    //! A navigation request; the root view acts on it and clears it.
    const std::optional<NavIntent>& navIntent() const { return m_navIntent; }
    void setNavIntent(std::optional<NavIntent> value);
    //! The days handed to an analysis screen; that screen takes and clears it.
    const std::optional<AnalysisRange>& pendingAnalysisRange() const { return m_pendingAnalysisRange; }
    void setPendingAnalysisRange(std::optional<AnalysisRange> value);
    //! Where an analysis screen's back bar leads.
    const std::optional<NavIntent>& analysisReturn() const { return m_analysisReturn; }
    void setAnalysisReturn(std::optional<NavIntent> value);

    // ---- operations ----------------------------------------------------------------------------

    //! Restores the stored sign-in and loads the stores: without a token it only clears
    //! hasToken; otherwise it lists the accounts, fetches the profile when none is known and
    //! runs the eight store refreshes at once. Never fails.
    QCoro::Task<void> bootstrap();

    //! The backend rejected a token, or none could be found. Only a failure of the token now in
    //! use counts: it signs the user out (the stores drop the user's data) and removes that
    //! account's token; other stored accounts stay. A rejected token of an account that is no
    //! longer current changes nothing.
    void handleAuthFailure(const AuthFailure& failure);

    //! Signs in and stores the account under the name the server returned, fetches its profile
    //! with its own token while the previous account stays current, then switches to it as
    //! switchUser does and bootstraps. Throws the client's or the credential store's error; when
    //! the profile cannot be fetched the account stays stored, not current, and nothing else
    //! changes.
    QCoro::Task<void> login(QString username, QString password);
    //! Makes another stored account current and bootstraps as that user. A name that is not
    //! stored is refused (the credential store's error) and nothing changes.
    QCoro::Task<void> switchUser(QString username);
    //! Removes a stored account, its files and its settings group on this device; forgetting the
    //! current one signs out. Throws the credential store's error.
    QCoro::Task<void> forgetUser(QString username);
    //! Stores a single token that names no account, then bootstraps.
    QCoro::Task<void> saveToken(QString token);

    // ---- the signed-in user's relations (the member relations sheet) -----------------------------
    // Each answers as a store's ask does: the reply or the failure's message, a rejected token
    // signing out; neither once another user signed in, or when called off. They leave
    // currentUser alone: the sheet sets it after its load.

    //! GET /auth/me.
    QCoro::Task<StoreReply<UserProfile>> loadProfile(CancelToken cancel = {});
    QCoro::Task<StoreReply<AnyDict>> addRelation(AddRelationRequest request);
    QCoro::Task<StoreReply<AnyDict>> transferOwner(TransferOwnerRequest request);
    QCoro::Task<StoreReply<GenericOK>> removeRelation(std::int64_t memberID);

    //! Writes range, return target, then the request, so both are in place when the root view
    //! acts on the request.
    void requestNav(QString organRaw, QString sub, std::optional<AnalysisRange> range = std::nullopt,
                    std::optional<NavIntent> returnTo = std::nullopt);

signals:
    void hasTokenChanged();
    void currentUserChanged();
    void knownUsernamesChanged();
    void authFailedAtChanged();
    void navIntentChanged();
    void pendingAnalysisRangeChanged();
    void analysisReturnChanged();
    //! sessions() is a new store, of the user now signed in.
    void sessionsChanged();
    //! After every change of any field above.
    void changed();

private:
    template <class T>
    void update(T& field, T value, void (AppState::*signal)());

    //! The account whose token requests carry now (see UserScope).
    std::optional<QString> requestAccount() const;
    std::array<StoreBase*, 11> stores() const;
    //! Retires the chat sessions of the previous user and builds those of `account`.
    void rebuildSessions(const std::optional<QString>& account);
    //! A new user: every store drops what it holds and shows `account`'s snapshots.
    void beginUser(std::optional<QString> account);
    //! Makes a stored account the one requests run as. Throws the credential store's error when
    //! nothing changed; a failure after the mirror file changed is logged and goes through.
    QCoro::Task<void> makeCurrent(QString username);
    StoreContext storeContext() const;
    QCoro::Task<void> removeRejectedAccount(QString account);
    //! GET /auth/me, or nothing when it fails; the stores' own loads report a rejected token.
    //! A profile the backend could not give at that moment (not reached, or a server error) is
    //! asked for once more when a request of the same user next gets an answer; after that
    //! second ask, only when the backend was not reached again. `again`: that second ask.
    QCoro::Task<std::optional<UserProfile>> fetchProfile(bool again = false);
    //! The second ask, for the user of now.
    QCoro::Task<void> fetchMissedProfile();
    void onBackendAnswered();

    OrvaneAPIClient* m_client;
    KeychainStore* m_credentials;
    const Clock* m_clock;
    std::uint64_t m_generation = 0;

    bool m_hasToken = false;
    std::optional<UserProfile> m_currentUser;
    //! The user (by generation) whose profile waits for the backend to answer again.
    std::optional<std::uint64_t> m_profileMissedFor;
    QStringList m_knownUsernames;
    ReconcileStore* m_reconcile = nullptr;
    FinanceStore* m_finance = nullptr;
    BudgetStore* m_budget = nullptr;
    TimeStore* m_time = nullptr;
    AssetsStore* m_assets = nullptr;
    ServersStore* m_servers = nullptr;
    ZevazadStore* m_zevazad = nullptr;
    BodyStore* m_body = nullptr;
    ReportsStore* m_reports = nullptr;
    DDLStore* m_ddl = nullptr;
    MailStore* m_mail = nullptr;
    BrellinClient* m_relay = nullptr;
    AgentClient* m_agent = nullptr;
    ConversationStore* m_conversation = nullptr;
    SessionsStore* m_sessions = nullptr;
    TimePendingPromptMemory m_promptMemory;
    std::optional<QDateTime> m_authFailedAt;
    std::optional<NavIntent> m_navIntent;
    std::optional<AnalysisRange> m_pendingAnalysisRange;
    std::optional<NavIntent> m_analysisReturn;
};

} // namespace kovalt
