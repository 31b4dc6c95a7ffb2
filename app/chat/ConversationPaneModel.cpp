// SPDX-License-Identifier: MIT
#include "app/chat/ConversationPaneModel.h"

#include "core/chat/KovaltChatStore.h"
#include "core/chat/SessionsStore.h"

namespace kovalt {

ConversationPaneModel::ConversationPaneModel(SessionsStore& sessions, QObject* parent)
    : QObject(parent), m_sessions(&sessions)
{
    connect(&sessions, &SessionsStore::changed, this, &ConversationPaneModel::follow);
    // Attaches to the store that is already active. Nothing can be connected to this object yet,
    // so the signals sent here reach no one and owners must read the first state themselves.
    follow();
}

SessionsStore* ConversationPaneModel::sessions() const
{
    return m_sessions;
}

QString ConversationPaneModel::title() const
{
    return m_sessions ? m_sessions->activeSession().displayTitle() : QString();
}

ChatModel ConversationPaneModel::model() const
{
    return m_sessions ? m_sessions->activeSession().model : ChatModel::sonnet;
}

QString ConversationPaneModel::activeSessionId() const
{
    return m_sessions ? m_sessions->activeSessionId() : QString();
}

KovaltChatStore* ConversationPaneModel::activeStore() const
{
    return m_store;
}

// Runs on each change of the sessions store, but moves the connection only on a real switch. The
// header signal goes out either way, since a title or model can change within the same session.
void ConversationPaneModel::follow()
{
    if (!m_sessions)
        return;
    KovaltChatStore* store = &m_sessions->activeStore();
    // A different store under the same id counts as a switch too, and so does the first call, when
    // m_store is still null.
    const bool switched = m_activeId != m_sessions->activeSessionId() || store != m_store;
    if (switched) {
        // Without this, changes in the session just left would go on reaching onStoreChanged. The
        // pointer is null if that store was already deleted.
        if (m_store)
            disconnect(m_store, nullptr, this, nullptr);
        m_store = store;
        m_activeId = m_sessions->activeSessionId();
        connect(store, &KovaltChatStore::changed, this, &ConversationPaneModel::onStoreChanged);
        // Sent after the id and store are updated, because listeners call activeStore() in
        // response.
        emit activeSessionChanged();
        // A store with another counter value counts as a new submission.
        onStoreChanged();
    }
    emit changed();
}

// The chat store's changes are filtered by its scroll anchor: after 3, another 3 is ignored and a
// 4 tries for a title. The optional starts empty, so the first value passes whatever it is.
void ConversationPaneModel::onStoreChanged()
{
    if (!m_store)
        return;
    const std::int64_t anchor = m_store->newTurnScrollAnchor();
    if (m_lastAnchor == anchor)
        return;
    m_lastAnchor = anchor;
    deriveTitleIfNeeded();
}

void ConversationPaneModel::appeared()
{
    deriveTitleIfNeeded();
}

// Searches from the newest event backwards, skipping other event kinds and blank messages: of "a",
// "b" and "  ", "b" is taken. A session that has a title is left alone, and one without a usable
// message stays untitled.
void ConversationPaneModel::deriveTitleIfNeeded()
{
    if (!m_sessions || !m_store)
        return;
    const QString id = m_sessions->activeSessionId();
    if (!m_sessions->activeSession().title.isEmpty())
        return;
    const std::vector<ChatEvent>& events = m_store->events();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const auto* message = std::get_if<chatevent::UserMessage>(&*it);
        if (!message || message->text.trimmed().isEmpty())
            continue;
        // The store trims and cuts; it gets the text as it was sent.
        const QString text = message->text;
        m_sessions->noteUserMessage(text, id);
        return;
    }
}

void ConversationPaneModel::beginRename()
{
    if (!m_sessions)
        return;
    // Takes the raw title rather than displayTitle(), so the substitute name of an untitled
    // session does not end up in the field as if it had been typed.
    m_renameText = m_sessions->activeSession().title;
    m_showRename = true;
    emit renameRequested();
}

void ConversationPaneModel::confirmRename()
{
    // Cleared before the checks, so the dialog counts as closed after a blank name as well.
    m_showRename = false;
    const QString name = m_renameText.trimmed();
    if (name.isEmpty() || !m_sessions)
        return;
    m_sessions->rename(m_sessions->activeSessionId(), name);
}

void ConversationPaneModel::cancelRename()
{
    m_showRename = false;
}

} // namespace kovalt
