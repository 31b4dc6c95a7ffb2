// SPDX-License-Identifier: MIT
// The session list's state and actions: the rows in the store's order, the active mark, the
// actions a row offers, and the state of the rename and delete alerts. QtCore only; every session
// change goes straight to the sessions store.
#pragma once

#include "core/Clock.h"
#include "core/chat/ChatSessionModels.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

class SessionsStore;

//! The model's display name, "Haiku", "Sonnet" or "Opus".
QString modelBadgeText(ChatModel model);

class SessionSidebarModel final : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString id;
        QString title;    //!< the display title ("新会话" when untitled)
        ChatModel model = ChatModel::sonnet;
        QString relative; //!< the age of the last activity
        bool isActive = false;
        bool isPinned = false;
        bool isArchived = false;
        bool operator==(const Row&) const = default;
    };

    enum class Action { Rename, TogglePin, Archive, Unarchive, Delete };
    //! One entry of a row's menu; a separator has no label.
    struct MenuItem {
        QString label;
        QString symbol;
        bool destructive = false;
        std::optional<Action> action;
        bool isSeparator() const { return !action; }
        bool operator==(const MenuItem&) const = default;
    };

    using OnSelect = std::function<void(const QString&)>;

    SessionSidebarModel(SessionsStore& sessions, const Clock& clock, OnSelect onSelect = {},
                        QObject* parent = nullptr);

    std::vector<Row> visibleRows() const;
    std::vector<Row> archivedRows() const;
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);

    //! The menu of a row, in order (archived rows offer neither rename nor pin).
    static std::vector<MenuItem> menuFor(const Row& row);
    //! Runs one of a row's actions.
    void perform(Action action, const QString& id);

    void select(const QString& id);
    //! A new sonnet session, made active; returns its id.
    QString createSession();
    void togglePin(const QString& id);
    void archive(const QString& id, bool archived);

    // ---- rename alert ----
    void beginRename(const QString& id);
    bool showRenameAlert() const { return m_showRenameAlert; }
    const QString& renameText() const { return m_renameText; }
    void setRenameText(const QString& text) { m_renameText = text; }
    const std::optional<QString>& renameTarget() const { return m_renameTarget; }
    //! Renames to the field's text unless it is empty; the text is not trimmed.
    void confirmRename();
    void cancelRename();

    // ---- delete confirmation ----
    void askDelete(const QString& id);
    bool showDeleteAlert() const { return m_showDeleteAlert; }
    const std::optional<QString>& deleteTarget() const { return m_deleteTarget; }
    void confirmDelete();
    void cancelDelete();

signals:
    void changed();
    void renameAlertRequested();
    void deleteAlertRequested();

private:
    Row rowOf(const ChatSession& session, const QDateTime& now) const;

    QPointer<SessionsStore> m_sessions;
    const Clock& m_clock;
    OnSelect m_onSelect;
    bool m_showArchived = false;
    std::optional<QString> m_renameTarget;
    QString m_renameText;
    bool m_showRenameAlert = false;
    std::optional<QString> m_deleteTarget;
    bool m_showDeleteAlert = false;
};

} // namespace kovalt
