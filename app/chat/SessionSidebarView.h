// SPDX-License-Identifier: MIT
// The chat page's left pane: the sessions (pinned first), the archive group, the new-session
// row, each row's menu, and the rename and delete alerts. Rows are rebuilt on every change of the
// sessions store; the lists are short.
#pragma once

#include "app/chat/SessionSidebarModel.h"
#include "app/kit/theme/Theme.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace kovalt {

//! The model's colour: teal for haiku, the design indigo for sonnet, orange for opus.
const DynamicColor& modelBadgeColor(ChatModel model);

//! The model's name on a capsule of its colour at 12 %.
class ModelBadgeView : public QWidget {
    Q_OBJECT
public:
    ModelBadgeView(ChatModel model, int pixelSize, QMargins padding, QWidget* parent = nullptr);
    void setModel(ChatModel model);
    ChatModel model() const { return m_model; }
    QString text() const { return modelBadgeText(m_model); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChatModel m_model;
    int m_pixelSize;
    QMargins m_padding;
};

class SessionSidebarView : public QWidget {
    Q_OBJECT
public:
    SessionSidebarView(SessionsStore& sessions, const Clock& clock, SessionSidebarModel::OnSelect onSelect = {},
                       QWidget* parent = nullptr);

    SessionSidebarModel& model() { return m_model; }
    //! The row of a session, or null when it is not listed (or inside a closed archive group).
    QWidget* rowFor(const QString& id) const;
    //! The menu a right click on the row opens (the caller owns it).
    QMenu* menuFor(const QString& id, QWidget* parent = nullptr);
    QWidget* newSessionButton() const { return m_newSession; }
    //! The header of the archive group; null while nothing is archived.
    QAbstractButton* archiveGroupButton() const { return m_archiveHeader; }
    QDialog* renameDialog() const { return m_renameDialog; }
    QMessageBox* deleteDialog() const { return m_deleteDialog; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* makeRow(const SessionSidebarModel::Row& row);
    void openRenameDialog();
    void openDeleteDialog();

    SessionSidebarModel m_model;
    QVBoxLayout* m_rows;
    QWidget* m_newSession;
    std::map<QString, QPointer<QWidget>> m_rowWidgets;
    QPointer<QAbstractButton> m_archiveHeader;
    QPointer<QDialog> m_renameDialog;
    QPointer<QMessageBox> m_deleteDialog;
};

//! The modal "重命名会话" dialog over `parent`: `message` above a field holding `text`. `done` gets
//! the field's text when confirmed and nothing when cancelled; the dialog then deletes itself.
QDialog* openSessionRenameDialog(QWidget* parent, const QString& objectName, const QString& message,
                                 const QString& text, std::function<void(std::optional<QString>)> done);

} // namespace kovalt
