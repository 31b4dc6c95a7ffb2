// SPDX-License-Identifier: MIT
// The chat sessions of the signed-in account: the list, the active one, one chat store per
// session, and the sync of the list with the server. A main-thread QObject; every change emits
// changed().
//
// Everything it keeps belongs to one account (architecture §5): the index in the account's
// widget cache, the logs in its sessions folder, the sync keys in its settings group. The
// application state builds a new store when the user changes, so nothing of one account is
// uploaded to, migrated into or purged by another. Server session ids that cannot name a file are
// ignored; a purged log goes to the account's trash folder.
#pragma once

#include "core/Clock.h"
#include "core/chat/ChatSessionModels.h"
#include "core/chat/KovaltChatStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kovalt {

class AgentClient;
class OrvaneAPIClient;
struct ChatSessionDTO;
struct ChatSessionPatch;

struct SessionsStoreOptions {
    OrvaneAPIClient* client = nullptr; //!< OrvaneAPIClient::shared() when null
    AgentClient* agent = nullptr;      //!< AgentClient::shared() when null
    const Clock* clock = nullptr;      //!< Clock::system() when null
    //! The signed-in account. None keeps nothing on disk.
    std::optional<QString> account;
    //! Whether requests still carry `account`'s token; checked before each request, so that
    //! nothing is sent for this account once the credentials name another one.
    std::function<bool()> accountStillCurrent;
};

class SessionsStore final : public QObject {
    Q_OBJECT
public:
    using Options = SessionsStoreOptions;
    using Configurator = std::function<void(KovaltChatStore&)>;

    //! Reads the account's index (the default session when there is none) and saves it at once.
    explicit SessionsStore(Options options = {}, QObject* parent = nullptr);
    ~SessionsStore() override;

    // ---- state -----------------------------------------------------------------------------------
    //! Every session, archived ones too, in stored order.
    const std::vector<ChatSession>& sessions() const { return m_sessions; }
    const QString& activeSessionId() const { return m_activeSessionId; }
    const std::optional<QString>& pendingNavSessionId() const { return m_pendingNavSessionId; }
    void setPendingNavSessionId(std::optional<QString> id);
    const std::optional<QString>& account() const { return m_account; }

    //! Not archived; pinned first, then by last activity, latest first (stable).
    std::vector<ChatSession> visibleSessions() const;
    //! Archived, by last activity, latest first (stable).
    std::vector<ChatSession> archivedSessions() const;
    //! The active session, else the first; with no sessions one made on the spot (not listed).
    ChatSession activeSession() const;
    KovaltChatStore& activeStore() { return store(m_activeSessionId); }

    // ---- operations ------------------------------------------------------------------------------
    //! The session's chat store, made (with replay, then the configurator) on first use.
    KovaltChatStore& store(const QString& sessionId);
    //! Applied to every chat store made from now on.
    void setStoreConfigurator(Configurator configurator) { m_storeConfigurator = std::move(configurator); }

    QString create(ChatModel model);
    void switchTo(const QString& id);
    void rename(const QString& id, const QString& title);
    void togglePin(const QString& id);
    void archive(const QString& id, bool archived);
    void setModel(ChatModel model, const QString& id);
    //! Marks the session active now and titles an untitled one after the message.
    void noteUserMessage(const QString& text, const QString& id);
    //! Purges the session's local traces, removes it and tells the server.
    void deleteSession(const QString& id);
    //! Starts a new session and deletes the one that was active; returns the new id.
    QString resetActiveToNewSession();
    std::optional<QString> serverCliSessionId(const QString& id) const;

    //! Merges the server's list, purges sessions deleted elsewhere and migrates local-only ones
    //! with their history. A refresh that finds another one running is skipped.
    QCoro::Task<void> refreshFromServer();

    //! The account changed: turns stop, nothing more is sent, refreshes and migrations end.
    void retire();
    bool retired() const { return m_retired; }

    //! Requests the store started are still running.
    bool hasBackgroundWork() const { return *m_work > 0; }

signals:
    void changed();

private:
    struct Busy {
        explicit Busy(std::shared_ptr<int> count) : n(std::move(count)) { ++*n; }
        ~Busy() { --*n; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        std::shared_ptr<int> n;
    };

    using Request = std::function<QCoro::Task<void>(OrvaneAPIClient&)>;
    //! Session changes waiting for the server, sent one after another: a rename must not reach
    //! the server before the creation of its session.
    struct Outbox {
        std::deque<Request> requests;
        bool sending = false;
    };

    ChatSession* find(const QString& id);
    ChatSession freshSession(QString id, ChatModel model) const;
    void save();
    void purgeLocalSession(const QString& id);
    void send(Request request);
    void sendCreate(const ChatSession& session);
    void patchServer(const QString& id, const ChatSessionPatch& patch);
    ChatSession applyServer(const ChatSessionDTO& record, ChatSession local) const;
    ChatSession makeSession(const ChatSessionDTO& record) const;
    QCoro::Task<void> migrateLocalOnlySessions(std::set<QString> serverIds);
    QCoro::Task<bool> pushLocalHistory(QString id);
    std::set<QString> readIdSet(const QString& key) const;
    void writeIdSet(const QString& key, const std::set<QString>& ids);
    QDateTime now() const { return m_clock->now(); }
    //! Not retired, and requests still go out as this store's account.
    bool mayRequest() const;

    OrvaneAPIClient* m_client;
    AgentClient* m_agent;
    const Clock* m_clock;
    std::optional<QString> m_account;
    std::function<bool()> m_accountStillCurrent;

    std::vector<ChatSession> m_sessions;
    QString m_activeSessionId = QStringLiteral("default");
    std::optional<QString> m_pendingNavSessionId;
    std::map<QString, QPointer<KovaltChatStore>> m_storeCache;
    Configurator m_storeConfigurator;
    std::map<QString, QString> m_serverCliSessionIds;
    //! The sync keys when there is no account to keep them for.
    std::map<QString, std::set<QString>> m_unsavedIdSets;
    bool m_refreshing = false;
    bool m_retired = false;
    std::shared_ptr<int> m_work = std::make_shared<int>(0);
    std::shared_ptr<Outbox> m_outbox = std::make_shared<Outbox>();
};

} // namespace kovalt
