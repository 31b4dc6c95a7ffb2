// SPDX-License-Identifier: MIT
// The session list and the server: merge the server's list, purge what was deleted elsewhere,
// migrate local-only sessions with their history.
#include "core/chat/SessionsStore.h"

#include "core/chat/ChatSyncEncoding.h"
#include "core/chat/ChatUserDefaults.h"
#include "core/chat/SessionJSONLWriter.h"
#include "core/client/OrvaneAPIClient.h"

#include <algorithm>

namespace kovalt {

namespace {

// Brings the local session list in line with the server's, then uploads the sessions the server
// doesn't have. refreshFromServer runs the whole pass: it waits for the listing, edits a copy of
// the list, stores and saves it, and then hands over to the migration, which creates a session and
// posts its log line by line. Two saved id sets steer this: the ids of the last non-empty listing
// and the ids whose history was uploaded. The store may be gone or retired after a wait, so the
// coroutines check a QPointer before they touch it again.
const QString kKnownKey = QStringLiteral("_chatSyncServerKnownSessions");
const QString kMigratedKey = QStringLiteral("_chatSyncMigratedSessions");

} // namespace

std::set<QString> SessionsStore::readIdSet(const QString& key) const
{
    // Without an account the sets live in memory only and end with the store.
    if (!m_account) {
        const auto it = m_unsavedIdSets.find(key);
        return it == m_unsavedIdSets.end() ? std::set<QString>() : it->second;
    }
    const QStringList ids = chatUserDefaults(m_account)->value(key).toStringList();
    return {ids.begin(), ids.end()};
}

void SessionsStore::writeIdSet(const QString& key, const std::set<QString>& ids)
{
    if (!m_account) {
        m_unsavedIdSets[key] = ids;
        return;
    }
    chatUserDefaults(m_account)->setValue(key, QStringList(ids.begin(), ids.end()));
}

// Works on its own copy of the session. A missing title, an unknown model or an unreadable time
// leaves the local value in place, while the pinned and archived flags are overwritten by the
// server's.
ChatSession SessionsStore::applyServer(const ChatSessionDTO& record, ChatSession local) const
{
    if (record.title)
        local.title = *record.title;
    if (record.model)
        if (const auto model = chatmodel::fromRawValue(*record.model))
            local.model = *model;
    local.isPinned = record.is_pinned;
    local.isArchived = record.is_archived;
    if (record.created_at)
        if (const auto t = chatsync::parseTimestamp(*record.created_at))
            local.createdAt = *t;
    if (record.last_active_at)
        if (const auto t = chatsync::parseTimestamp(*record.last_active_at))
            local.lastActiveAt = *t;
    return local;
}

ChatSession SessionsStore::makeSession(const ChatSessionDTO& record) const
{
    ChatSession s;
    s.id = record.id;
    s.title = record.title.value_or(QString());
    s.model = record.model ? chatmodel::fromRawValue(*record.model).value_or(ChatModel::sonnet) : ChatModel::sonnet;
    // One reading of the clock serves both times, so a record with neither gets equal values.
    const QDateTime t = now();
    s.createdAt = record.created_at ? chatsync::parseTimestamp(*record.created_at).value_or(t) : t;
    s.lastActiveAt = record.last_active_at ? chatsync::parseTimestamp(*record.last_active_at).value_or(t) : t;
    s.isPinned = record.is_pinned;
    s.isArchived = record.is_archived;
    return s;
}

QCoro::Task<void> SessionsStore::refreshFromServer()
{
    // Two refreshes at once would migrate a session twice.
    if (m_refreshing || !mayRequest())
        co_return;
    // Stays true until the migration below has ended, so each early return has to clear it, or
    // later refreshes would stop at the check above.
    m_refreshing = true;
    // Shares ownership of the counter, so the count can still be lowered if the store is destroyed
    // during a wait.
    const Busy busy(m_work);
    QPointer<SessionsStore> self(this);
    OrvaneAPIClient* client = m_client;
    std::vector<ChatSessionDTO> listed;
    try {
        std::vector<ChatSessionDTO> reply = co_await client->chatSessions();
        listed = std::move(reply);
    } catch (...) {
        if (self)
            m_refreshing = false;
        co_return;
    }
    // A listing that may have gone out under another account's token is not merged.
    if (!self || !mayRequest()) {
        if (self)
            m_refreshing = false;
        co_return;
    }

    // Copied after the wait, so changes made to the list meanwhile are included. Nothing suspends
    // between here and the assignment back.
    std::vector<ChatSession> working = m_sessions;
    std::set<QString> serverIds;
    for (const ChatSessionDTO& record : listed) {
        // An id that cannot name a file is not taken in.
        if (!SessionJSONLWriter::isValidSessionId(record.id))
            continue;
        serverIds.insert(record.id);
        if (record.cli_session_id && !record.cli_session_id->isEmpty())
            m_serverCliSessionIds[record.id] = *record.cli_session_id;
        const auto it =
            std::find_if(working.begin(), working.end(), [&](const ChatSession& s) { return s.id == record.id; });
        if (it != working.end())
            *it = applyServer(record, *it);
        else
            working.push_back(makeSession(record));
    }
    // An empty listing purges nothing and leaves the known ids as they were. Example: the server
    // lists A and B, known holds A and C, and the local list is A, C, D. C is purged, D was never
    // on the server and stays for the migration, and known becomes A and B.
    if (!serverIds.empty()) {
        std::set<QString> known = readIdSet(kKnownKey);
        known.insert(serverIds.begin(), serverIds.end());
        // A session this device uploaded counts as known too: gone from the list, it was deleted elsewhere.
        const std::set<QString> migrated = readIdSet(kMigratedKey);
        // Collected first, because erasing from working inside the loop over it would invalidate
        // its iterators.
        std::vector<QString> deletedElsewhere;
        for (const ChatSession& s : working)
            if (!serverIds.contains(s.id) && (known.contains(s.id) || migrated.contains(s.id)))
                deletedElsewhere.push_back(s.id);
        for (const QString& id : deletedElsewhere) {
            purgeLocalSession(id);
            std::erase_if(working, [&](const ChatSession& s) { return s.id == id; });
        }
        writeIdSet(kKnownKey, serverIds);
    }
    const bool changedList = working != m_sessions;
    m_sessions = std::move(working);
    const bool activeListed = std::any_of(m_sessions.begin(), m_sessions.end(),
                                          [&](const ChatSession& s) { return s.id == m_activeSessionId; });
    const QString activeBefore = m_activeSessionId;
    // The active session may just have been purged. The replacement is the first visible one, or
    // the first stored one if all are archived; visibleSessions reads m_sessions, so the merged
    // list must already be in place.
    if (!activeListed && !m_sessions.empty()) {
        const std::vector<ChatSession> visible = visibleSessions();
        m_activeSessionId = visible.empty() ? m_sessions.front().id : visible.front().id;
    }
    save();
    for (auto& [id, store] : m_storeCache) {
        const auto cli = m_serverCliSessionIds.find(id);
        if (store && cli != m_serverCliSessionIds.end() && !cli->second.isEmpty())
            store->seedResumeCliSessionId(cli->second);
    }
    if (changedList || activeBefore != m_activeSessionId)
        emit changed();

    co_await migrateLocalOnlySessions(std::move(serverIds));
    if (self)
        m_refreshing = false;
}

// Takes the ids by value, because a reference could dangle once the coroutine suspends.
QCoro::Task<void> SessionsStore::migrateLocalOnlySessions(std::set<QString> serverIds)
{
    QPointer<SessionsStore> self(this);
    OrvaneAPIClient* client = m_client;
    std::set<QString> migrated = readIdSet(kMigratedKey);
    // Copies, since m_sessions can change while a request is awaited.
    std::vector<ChatSession> candidates;
    for (const ChatSession& s : m_sessions)
        if (!serverIds.contains(s.id) && !migrated.contains(s.id))
            candidates.push_back(s);
    for (const ChatSession& s : candidates) {
        if (!self || !mayRequest())
            co_return;
        ChatSessionCreate create{s.id, s.title.isEmpty() ? std::nullopt : std::optional(s.title),
                                 chatmodel::rawValue(s.model)};
        // Carries the result out of the try block, so that the store is checked after a failure as
        // well. A session that was not created stays out of the migrated set and can be a
        // candidate again at a later refresh.
        bool created = false;
        try {
            co_await client->chatCreateSession(create);
            created = true;
        } catch (...) {
        }
        // A store replaced after a change of user migrates nothing more.
        if (!self || !mayRequest())
            co_return;
        if (!created)
            continue;
        // The creation carries only id, title and model, so pin, archive and last activity follow
        // as a patch. If the patch fails, the history is still sent.
        ChatSessionPatch state;
        state.is_pinned = s.isPinned;
        state.is_archived = s.isArchived;
        state.last_active_at = chatTimestamp(s.lastActiveAt);
        try {
            co_await client->chatUpdateSession(s.id, state);
        } catch (...) {
        }
        if (!self || !mayRequest())
            co_return;
        const bool delivered = co_await pushLocalHistory(s.id);
        if (!self || m_retired)
            co_return;
        // Written after each session rather than at the end, so an interrupted migration keeps
        // what it has finished.
        if (delivered) {
            migrated.insert(s.id);
            writeIdSet(kMigratedKey, migrated);
        }
    }
}

// True means that no post failed, which includes an empty log. Lines that yield no message are
// skipped and don't count as failures.
QCoro::Task<bool> SessionsStore::pushLocalHistory(QString id)
{
    QPointer<SessionsStore> self(this);
    OrvaneAPIClient* client = m_client;
    const SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(m_account), id);
    const QStringList lines = co_await log.readLines();
    if (!self || m_retired)
        co_return false;
    for (const QString& line : lines) {
        const std::optional<ChatMessageCreate> message = chatsync::messageFromJSONLLine(line, id, now());
        if (!message)
            continue;
        if (!mayRequest())
            co_return false;
        try {
            const ChatMessageCreate body = *message;
            co_await client->chatPostMessage(id, body);
        } catch (...) {
            // Stops at the first failed post, so no later message is sent past a gap.
            co_return false;
        }
        if (!self || m_retired)
            co_return false;
    }
    co_return true;
}

} // namespace kovalt
