// SPDX-License-Identifier: MIT
// The session list on the device: its index, the chat stores, and the local operations.
#include "core/chat/SessionsStore.h"

#include "core/chat/ChatUserDefaults.h"
#include "core/chat/SessionJSONLWriter.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/UserFolder.h"
#include "core/store/WidgetCache.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace kovalt {

namespace {

const QString kIndexKey = QStringLiteral("sessions-index");

std::vector<ChatSession> sortedByActivity(std::vector<ChatSession> list)
{
    // Newest first. The sort is stable, so sessions with equal times keep their order in the list.
    std::stable_sort(list.begin(), list.end(),
                     [](const ChatSession& a, const ChatSession& b) { return a.lastActiveAt > b.lastActiveAt; });
    return list;
}

} // namespace

SessionsStore::SessionsStore(Options options, QObject* parent)
    : QObject(parent),
      m_client(options.client ? options.client : &OrvaneAPIClient::shared()),
      m_agent(options.agent),
      m_clock(options.clock ? options.clock : &Clock::system()),
      m_account(std::move(options.account)),
      m_accountStillCurrent(std::move(options.accountStillCurrent))
{
    // Loaded synchronously, so a usable list and an active id are there as soon as the constructor
    // returns.
    std::optional<SessionsIndex> index = WidgetCache::loadSync<SessionsIndex>(m_account, kIndexKey);
    if (index)
        // A session id that cannot name a file has no place on this device.
        std::erase_if(index->sessions,
                      [](const ChatSession& s) { return !SessionJSONLWriter::isValidSessionId(s.id); });
    if (index && !index->sessions.empty()) {
        m_sessions = std::move(index->sessions);
        // The stored active id may name a session that was just filtered out or was never in the
        // list; the first session then becomes active.
        const bool listed = index->activeSessionId &&
                            std::any_of(m_sessions.begin(), m_sessions.end(),
                                        [&](const ChatSession& s) { return s.id == *index->activeSessionId; });
        m_activeSessionId = listed ? *index->activeSessionId : m_sessions.front().id;
    } else {
        // An index whose sessions were all filtered out is treated like no index: the device
        // starts with one session named "default".
        m_sessions = {freshSession(QStringLiteral("default"), ChatModel::sonnet)};
        m_activeSessionId = QStringLiteral("default");
    }
    // Written back at once so that the filtered list, a corrected active id or the default session
    // is what the next start loads.
    save();
}

SessionsStore::~SessionsStore() = default;

void SessionsStore::retire()
{
    // From here on mayRequest() is false, so send() takes nothing new and its running loop
    // discards what is still queued.
    m_retired = true;
    for (auto& [id, store] : m_storeCache)
        if (store)
            store->retire();
}

void SessionsStore::setPendingNavSessionId(std::optional<QString> id)
{
    if (m_pendingNavSessionId == id)
        return;
    m_pendingNavSessionId = std::move(id);
    emit changed();
}

ChatSession SessionsStore::freshSession(QString id, ChatModel model) const
{
    // One clock reading fills both times, so they are equal in a new session.
    const QDateTime t = now();
    return ChatSession{std::move(id), QString(), model, t, t, false, false};
}

// The pointer goes into m_sessions and is invalid once a session is added or removed, so callers
// must not use it after such a change.
ChatSession* SessionsStore::find(const QString& id)
{
    const auto it = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const ChatSession& s) { return s.id == id; });
    return it == m_sessions.end() ? nullptr : &*it;
}

std::vector<ChatSession> SessionsStore::visibleSessions() const
{
    std::vector<ChatSession> pinned;
    std::vector<ChatSession> others;
    for (const ChatSession& s : m_sessions) {
        if (s.isArchived)
            continue;
        (s.isPinned ? pinned : others).push_back(s);
    }
    // The two groups are sorted apart, so a pinned session comes before a more recent one that is
    // not pinned: pinned at 9:00 and others at 11:00 and 10:00 give 9:00, 11:00, 10:00.
    std::vector<ChatSession> out = sortedByActivity(std::move(pinned));
    for (ChatSession& s : sortedByActivity(std::move(others)))
        out.push_back(std::move(s));
    return out;
}

std::vector<ChatSession> SessionsStore::archivedSessions() const
{
    std::vector<ChatSession> archived;
    std::copy_if(m_sessions.begin(), m_sessions.end(), std::back_inserter(archived),
                 [](const ChatSession& s) { return s.isArchived; });
    return sortedByActivity(std::move(archived));
}

ChatSession SessionsStore::activeSession() const
{
    for (const ChatSession& s : m_sessions)
        if (s.id == m_activeSessionId)
            return s;
    // The fallbacks keep the result usable when the active id is not in the list; the last one is
    // a temporary session that is not added to it.
    if (!m_sessions.empty())
        return m_sessions.front();
    return freshSession(m_activeSessionId, ChatModel::sonnet);
}

KovaltChatStore& SessionsStore::store(const QString& sessionId)
{
    QPointer<KovaltChatStore>& cached = m_storeCache[sessionId];
    // The cached pointer is also null when the store was destroyed elsewhere; a new one is then
    // made in the same slot, with this object as its parent.
    if (!cached) {
        ChatStoreOptions options;
        options.client = m_client;
        options.agent = m_agent;
        options.clock = m_clock;
        options.account = m_account;
        options.accountStillCurrent = m_accountStillCurrent;
        cached = new KovaltChatStore(sessionId, true, options, this);
        if (m_storeConfigurator)
            m_storeConfigurator(*cached);
    }
    // Done on each call, not just when the store is made, so an id that became known later still
    // reaches a cached store.
    const auto cli = m_serverCliSessionIds.find(sessionId);
    if (cli != m_serverCliSessionIds.end() && !cli->second.isEmpty())
        cached->seedResumeCliSessionId(cli->second);
    return *cached;
}

void SessionsStore::save()
{
    // List and active id are written together, so callers finish changing both before they save.
    WidgetCache::saveSync(m_account, kIndexKey, SessionsIndex{m_sessions, m_activeSessionId, 1});
}

QString SessionsStore::create(ChatModel model)
{
    // The id is 36 characters of hex digits and hyphens, which isValidSessionId accepts, so it can
    // name a log file.
    ChatSession session = freshSession(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), model);
    const QString id = session.id;
    m_sessions.push_back(session);
    m_activeSessionId = id;
    save();
    emit changed();
    // The session is already saved and announced by now; a request that fails does not take it
    // back.
    sendCreate(session);
    return id;
}

void SessionsStore::switchTo(const QString& id)
{
    // An unknown id must not become active. The choice stays on this device: no request is sent
    // for it.
    if (id == m_activeSessionId || !find(id))
        return;
    m_activeSessionId = id;
    save();
    emit changed();
}

void SessionsStore::rename(const QString& id, const QString& title)
{
    ChatSession* session = find(id);
    if (!session)
        return;
    session->title = title;
    save();
    emit changed();
    ChatSessionPatch patch;
    patch.title = title;
    patchServer(id, patch);
}

void SessionsStore::togglePin(const QString& id)
{
    ChatSession* session = find(id);
    if (!session)
        return;
    session->isPinned = !session->isPinned;
    // Filled before changed() is emitted: a slot may alter the list and leave the session pointer
    // dangling.
    ChatSessionPatch patch;
    patch.is_pinned = session->isPinned;
    save();
    emit changed();
    patchServer(id, patch);
}

void SessionsStore::archive(const QString& id, bool archived)
{
    ChatSession* session = find(id);
    if (!session)
        return;
    session->isArchived = archived;
    ChatSessionPatch patch;
    patch.is_archived = archived;
    if (archived && id == m_activeSessionId) {
        // The archived flag is already set, so the session being archived cannot be picked as its
        // own successor.
        const std::vector<ChatSession> visible = visibleSessions();
        if (visible.empty()) {
            // This adds to m_sessions and may move its elements, so the session pointer must not
            // be used afterwards. It also makes the new session active and emits changed().
            create(ChatModel::sonnet); // saves, with the new flag already in the list
            patchServer(id, patch);
            return;
        }
        m_activeSessionId = visible.front().id;
    }
    save();
    emit changed();
    patchServer(id, patch);
}

void SessionsStore::setModel(ChatModel model, const QString& id)
{
    ChatSession* session = find(id);
    if (!session)
        return;
    session->model = model;
    save();
    emit changed();
    ChatSessionPatch patch;
    patch.model = chatmodel::rawValue(model);
    patchServer(id, patch);
}

void SessionsStore::noteUserMessage(const QString& text, const QString& id)
{
    ChatSession* session = find(id);
    if (!session)
        return;
    session->lastActiveAt = now();
    ChatSessionPatch patch;
    // Sent in whole seconds, while the local value keeps the fraction the clock gave.
    patch.last_active_at = chatTimestamp(session->lastActiveAt);
    // Only a session without a title gets one from the message, so a name given by the user stays.
    // If nothing can be derived, the title stays empty and the next message tries again.
    if (session->title.isEmpty()) {
        session->title = ChatSession::deriveTitle(text);
        if (!session->title.isEmpty())
            patch.title = session->title;
    }
    save();
    emit changed();
    patchServer(id, patch);
}

void SessionsStore::deleteSession(const QString& id)
{
    // An id that is not in the list is not turned away: its local data is purged and the deletion
    // is sent all the same.
    purgeLocalSession(id);
    std::erase_if(m_sessions, [&](const ChatSession& s) { return s.id == id; });
    send([id](OrvaneAPIClient& client) -> QCoro::Task<void> {
        // Captures live in the closure, not in the coroutine's frame; the copy keeps the id in the
        // frame for as long as the call is awaited.
        const QString target = id;
        co_await client.chatDeleteSession(target);
    });
    // The successor is the first visible session, else an archived one, else a new one, so the
    // list never stays empty with the active id pointing at nothing.
    if (id == m_activeSessionId) {
        const std::vector<ChatSession> visible = visibleSessions();
        if (!visible.empty()) {
            m_activeSessionId = visible.front().id;
        } else if (!m_sessions.empty()) {
            m_activeSessionId = m_sessions.front().id;
        } else {
            // Not sent: the next refresh migrates it.
            ChatSession fresh = freshSession(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), ChatModel::sonnet);
            m_activeSessionId = fresh.id;
            m_sessions.push_back(std::move(fresh));
        }
    }
    save();
    emit changed();
}

QString SessionsStore::resetActiveToNewSession()
{
    // A copy, because create() overwrites m_activeSessionId.
    const QString previous = m_activeSessionId;
    // Created first, so the old session is no longer active when it is deleted and deleteSession()
    // has no successor to choose.
    const QString id = create(ChatModel::sonnet);
    deleteSession(previous);
    return id;
}

std::optional<QString> SessionsStore::serverCliSessionId(const QString& id) const
{
    const auto it = m_serverCliSessionIds.find(id);
    if (it == m_serverCliSessionIds.end())
        return std::nullopt;
    return it->second;
}

void SessionsStore::purgeLocalSession(const QString& id)
{
    if (const auto it = m_storeCache.find(id); it != m_storeCache.end()) {
        // Deleted from the event loop, since the store may still be on the call stack. Its map
        // entry goes at once, so the next store() call makes a new one.
        if (it->second)
            it->second->deleteLater();
        m_storeCache.erase(it);
    }
    m_serverCliSessionIds.erase(id);
    // Without an account or a valid id there is no log to move; only the state in memory has been
    // dropped.
    if (!SessionJSONLWriter::isValidSessionId(id) || !m_account)
        return;
    if (const std::optional<QString> folder = userFolder(*m_account)) {
        // Moved aside rather than deleted: a purge follows what another device did. On the log's
        // own worker, after the rows its store still had queued.
        SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(m_account), id);
        // The stamp has no colons: 04:05:06 UTC on 1 March 2026 becomes "20260301T040506Z". The
        // job copies what it needs, so the temporary writer may go right after this.
        log.moveToTrash(*folder + QStringLiteral("/trash"), now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
    }
    chatUserDefaults(m_account)->remove(QStringLiteral("_agentCliSessionId_") + id);
}

bool SessionsStore::mayRequest() const
{
    // Without an accountStillCurrent callback only retirement stops requests.
    return !m_retired && (!m_accountStillCurrent || m_accountStillCurrent());
}

void SessionsStore::send(Request request)
{
    // Checked here and again before each queued request, because the account can change while
    // earlier ones are awaited.
    if (!mayRequest())
        return;
    m_outbox->requests.push_back(std::move(request));
    if (m_outbox->sending)
        return;
    // Set before the loop starts, so a request added meanwhile just joins the queue. One loop at a
    // time keeps the order: a session's creation goes out before its patches.
    m_outbox->sending = true;
    // The lambda captures nothing: its arguments are copied into the coroutine's frame, while
    // captures would die with the closure. The shared outbox outlives the store, and the QPointers
    // turn null when their objects go.
    detach(
        [](QPointer<SessionsStore> self, std::shared_ptr<Outbox> outbox, QPointer<OrvaneAPIClient> client,
           std::shared_ptr<int> work) -> QCoro::Task<void> {
            const Busy busy(std::move(work));
            while (!outbox->requests.empty()) {
                const Request run = std::move(outbox->requests.front());
                outbox->requests.pop_front();
                // A retired store, or one whose account is no longer signed in, sends nothing more.
                if (!client || !self || !self->mayRequest())
                    continue;
                // An exception leaving the loop would keep `sending` true, and no later request
                // would start.
                try {
                    co_await run(*client);
                } catch (...) {
                    // Lost: the next refresh gives the session the server's values.
                }
            }
            outbox->sending = false;
        }(QPointer<SessionsStore>(this), m_outbox, QPointer<OrvaneAPIClient>(m_client), m_work),
        "chat session changes");
}

void SessionsStore::sendCreate(const ChatSession& session)
{
    // The server gets the id chosen on the device, so later patches and the deletion can name the
    // session without waiting for a reply.
    ChatSessionCreate body{session.id, std::nullopt, chatmodel::rawValue(session.model)};
    send([body](OrvaneAPIClient& client) -> QCoro::Task<void> {
        const ChatSessionCreate request = body;
        co_await client.chatCreateSession(request);
    });
}

void SessionsStore::patchServer(const QString& id, const ChatSessionPatch& patch)
{
    // Id and patch are captured by value because the request may run long after the caller's
    // variables are gone.
    send([id, patch](OrvaneAPIClient& client) -> QCoro::Task<void> {
        const QString target = id;
        const ChatSessionPatch body = patch;
        co_await client.chatUpdateSession(target, body);
    });
}

} // namespace kovalt
