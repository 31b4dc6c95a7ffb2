// SPDX-License-Identifier: MIT
// The conversation pane's state: what the header shows of the active session, the rename dialog,
// and the title an untitled session takes from the user's newest message. QtCore only; the
// sessions store is read afresh each time, so a switch of session changes everything shown.
#pragma once

#include "core/chat/ChatSessionModels.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

namespace kovalt {

class KovaltChatStore;
class SessionsStore;

class ConversationPaneModel final : public QObject {
    Q_OBJECT
public:
    explicit ConversationPaneModel(SessionsStore& sessions, QObject* parent = nullptr);

    SessionsStore* sessions() const;
    //! The active session's title, "新会话" when it has none.
    QString title() const;
    ChatModel model() const;
    QString activeSessionId() const;
    //! The active session's chat store (made on first demand); null once the store is gone.
    KovaltChatStore* activeStore() const;

    // ---- rename dialog ----
    //! Opens the dialog with the stored title (empty for an untitled session).
    void beginRename();
    bool showRename() const { return m_showRename; }
    const QString& renameText() const { return m_renameText; }
    void setRenameText(const QString& text) { m_renameText = text; }
    //! Trims the field; a blank field changes nothing, anything else becomes the active title.
    void confirmRename();
    void cancelRename();

    //! Names an untitled session after its newest non-blank user message.
    void deriveTitleIfNeeded();
    //! The pane came into view.
    void appeared();

signals:
    //! Anything the header shows changed.
    void changed();
    //! Another session (or another store) is active now: the conversation view is rebuilt.
    void activeSessionChanged();
    void renameRequested();

private:
    void follow();
    void onStoreChanged();

    QPointer<SessionsStore> m_sessions;
    QPointer<KovaltChatStore> m_store;
    QString m_activeId;
    std::optional<std::int64_t> m_lastAnchor;
    bool m_showRename = false;
    QString m_renameText;
};

} // namespace kovalt
