// SPDX-License-Identifier: MIT
// The chat page's centre pane: a header with the active session's title (a click renames it), its
// model, the agent's presence and the inspector toggle; below it the conversation of the active
// session, built anew whenever another session becomes active.
#pragma once

#include "app/chat/ConversationPaneModel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace kovalt {

class AppState;
class KitLabel;
class ModelBadgeView;
class SymbolLabel;

class ConversationPaneView : public QWidget {
    Q_OBJECT
public:
    ConversationPaneView(AppState& appState, SessionsStore& sessions, QWidget* parent = nullptr);

    ConversationPaneModel& model() { return m_model; }
    bool inspectorShown() const { return m_inspectorShown; }
    //! The page's state changed: redraw the toggle.
    void setInspectorShown(bool shown);

    QAbstractButton* titleButton() const { return m_titleButton; }
    QToolButton* inspectorButton() const { return m_inspectorButton; }
    QString titleText() const;
    ModelBadgeView* modelBadge() const { return m_badge; }
    QDialog* renameDialog() const { return m_renameDialog; }
    //! The conversation view now shown (rebuilt on every switch of session).
    QWidget* chatView() const { return m_chatView; }
    QWidget* presenceView() const { return m_presence; }

signals:
    //! The inspector toggle was pressed; the page decides.
    void inspectorToggled(bool show);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshHeader();
    void rebuildChatView();
    void openRenameDialog();

    AppState& m_appState;
    ConversationPaneModel m_model;
    bool m_inspectorShown = false;
    QWidget* m_header;
    QAbstractButton* m_titleButton;
    KitLabel* m_title;
    ModelBadgeView* m_badge;
    QHBoxLayout* m_presenceSlot;
    QWidget* m_presence = nullptr;
    QToolButton* m_inspectorButton;
    QVBoxLayout* m_chatSlot;
    QPointer<QWidget> m_chatView;
    QPointer<QDialog> m_renameDialog;
};

} // namespace kovalt
