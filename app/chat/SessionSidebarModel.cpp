// SPDX-License-Identifier: MIT
#include "app/chat/SessionSidebarModel.h"

#include "app/chat/ChatDesignText.h"
#include "core/chat/SessionsStore.h"

namespace kovalt {

// Builds sidebar rows from the sessions store and turns row actions into store calls, keeping only
// the archive toggle and the alerts' state itself. Rows are computed anew on each request, and the
// store's change signal is passed on so that listeners ask again. Rename and delete take two
// steps: the first records the session id and emits a request, the second confirms or cancels and
// clears the id. Store calls are skipped once the store is gone.
QString modelBadgeText(ChatModel model)
{
    return chatmodel::displayName(model);
}

// The clock is kept by reference and must outlive the model. The store sits in a QPointer, which
// becomes null when the store is destroyed.
SessionSidebarModel::SessionSidebarModel(SessionsStore& sessions, const Clock& clock, OnSelect onSelect,
                                         QObject* parent)
    : QObject(parent), m_sessions(&sessions), m_clock(clock), m_onSelect(std::move(onSelect))
{
    connect(&sessions, &SessionsStore::changed, this, &SessionSidebarModel::changed);
}

SessionSidebarModel::Row SessionSidebarModel::rowOf(const ChatSession& session, const QDateTime& now) const
{
    Row row;
    row.id = session.id;
    row.title = session.displayTitle();
    row.model = session.model;
    row.relative = ChatDesignTokens::relativeTime(session.lastActiveAt, now);
    row.isActive = m_sessions && session.id == m_sessions->activeSessionId();
    row.isPinned = session.isPinned;
    row.isArchived = session.isArchived;
    return row;
}

std::vector<SessionSidebarModel::Row> SessionSidebarModel::visibleRows() const
{
    std::vector<Row> rows;
    if (!m_sessions)
        return rows;
    // Read once, so the ages of all rows are measured from the same instant.
    const QDateTime now = m_clock.now();
    for (const ChatSession& session : m_sessions->visibleSessions())
        rows.push_back(rowOf(session, now));
    return rows;
}

std::vector<SessionSidebarModel::Row> SessionSidebarModel::archivedRows() const
{
    std::vector<Row> rows;
    if (!m_sessions)
        return rows;
    const QDateTime now = m_clock.now();
    for (const ChatSession& session : m_sessions->archivedSessions())
        rows.push_back(rowOf(session, now));
    return rows;
}

// Setting the same value emits nothing, which spares listeners a rebuild. The flag does not filter
// archivedRows(); the caller decides whether to show them.
void SessionSidebarModel::setShowArchived(bool show)
{
    if (m_showArchived == show)
        return;
    m_showArchived = show;
    emit changed();
}

std::vector<SessionSidebarModel::MenuItem> SessionSidebarModel::menuFor(const Row& row)
{
    // A default MenuItem has no action, and that is what makes it a separator.
    const MenuItem separator;
    const MenuItem remove{QStringLiteral("删除"), QStringLiteral("trash"), true, Action::Delete};
    if (row.isArchived) {
        return {MenuItem{QStringLiteral("取消归档"), QStringLiteral("arrow.uturn.up"), false, Action::Unarchive},
                separator, remove};
    }
    const MenuItem pin = row.isPinned
        ? MenuItem{QStringLiteral("取消置顶"), QStringLiteral("pin.slash"), false, Action::TogglePin}
        : MenuItem{QStringLiteral("置顶"), QStringLiteral("pin"), false, Action::TogglePin};
    return {MenuItem{QStringLiteral("重命名"), QStringLiteral("pencil"), false, Action::Rename}, pin,
            MenuItem{QStringLiteral("归档"), QStringLiteral("archivebox"), false, Action::Archive}, separator, remove};
}

// Rename and Delete only open their alerts; the other actions reach the store at once.
void SessionSidebarModel::perform(Action action, const QString& id)
{
    switch (action) {
    case Action::Rename: beginRename(id); return;
    case Action::TogglePin: togglePin(id); return;
    case Action::Archive: archive(id, true); return;
    case Action::Unarchive: archive(id, false); return;
    case Action::Delete: askDelete(id); return;
    }
}

void SessionSidebarModel::select(const QString& id)
{
    if (!m_sessions)
        return;
    // The store is told first, so the callback runs after the switch was requested.
    m_sessions->switchTo(id);
    if (m_onSelect)
        m_onSelect(id);
}

// Returns an empty id when the store is gone, and then the callback does not run.
QString SessionSidebarModel::createSession()
{
    if (!m_sessions)
        return {};
    const QString id = m_sessions->create(ChatModel::sonnet);
    if (m_onSelect)
        m_onSelect(id);
    return id;
}

void SessionSidebarModel::togglePin(const QString& id)
{
    if (m_sessions)
        m_sessions->togglePin(id);
}

void SessionSidebarModel::archive(const QString& id, bool archived)
{
    if (m_sessions)
        m_sessions->archive(id, archived);
}

void SessionSidebarModel::beginRename(const QString& id)
{
    if (!m_sessions)
        return;
    // The stored title: an untitled session opens an empty field, not "新会话".
    QString title;
    // An id that matches no session leaves the title empty, and the alert still opens.
    for (const ChatSession& session : m_sessions->sessions()) {
        if (session.id == id)
            title = session.title;
    }
    // The text and target must be set before the signal, because a directly connected slot reads
    // them while building its dialog.
    m_renameText = title;
    m_renameTarget = id;
    m_showRenameAlert = true;
    emit renameAlertRequested();
}

// An empty text closes the alert without renaming, while a single space counts as a name.
void SessionSidebarModel::confirmRename()
{
    if (m_renameTarget && !m_renameText.isEmpty() && m_sessions)
        m_sessions->rename(*m_renameTarget, m_renameText);
    // Cleared only after the store call, which reads the target. The text stays until the next
    // beginRename overwrites it.
    m_renameTarget.reset();
    m_showRenameAlert = false;
}

void SessionSidebarModel::cancelRename()
{
    m_renameTarget.reset();
    m_showRenameAlert = false;
}

void SessionSidebarModel::askDelete(const QString& id)
{
    m_deleteTarget = id;
    m_showDeleteAlert = true;
    emit deleteAlertRequested();
}

// Clearing the target afterwards makes a second confirmation do nothing.
void SessionSidebarModel::confirmDelete()
{
    if (m_deleteTarget && m_sessions)
        m_sessions->deleteSession(*m_deleteTarget);
    m_deleteTarget.reset();
    m_showDeleteAlert = false;
}

void SessionSidebarModel::cancelDelete()
{
    m_deleteTarget.reset();
    m_showDeleteAlert = false;
}

} // namespace kovalt
