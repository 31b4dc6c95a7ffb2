// SPDX-License-Identifier: MIT
// The input row at the bottom of a chat: a rounded box with the thumbnails of pasted images, the
// paste-aware editor under its placeholder, and a footer with the model picker, the key hint,
// the relay dot and the round send button. A send hands the trimmed text and the images to the
// creator's asynchronous handler; the bar empties itself only when the handler answers true.
#pragma once

#include "app/chat/PastedImage.h"
#include "core/chat/SharedChatTypes.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QScrollArea;

namespace kovalt {

class KitLabel;
class PasteAwareTextEditor;

class ChatInputBar : public QWidget {
    Q_OBJECT
public:
    //! True: the message was taken and the bar empties itself; false: text and images stay.
    using SubmitHandler = std::function<QCoro::Task<bool>(QString text, std::vector<PastedImage> images)>;

    explicit ChatInputBar(QWidget* parent = nullptr);

    void setPlaceholder(const QString& text);
    QString placeholder() const;
    ChatModel model() const { return m_model; }
    void setModel(ChatModel model);
    //! While true the send button spins and nothing is sent.
    void setSubmitting(bool submitting);
    bool isSubmitting() const { return m_submitting; }
    //! None shows the relay as unknown.
    void setRelayHealthy(std::optional<bool> healthy);
    void setOnSubmit(SubmitHandler handler) { m_onSubmit = std::move(handler); }

    QString text() const;
    const std::vector<PastedImage>& pastedImages() const { return m_images; }
    bool canSubmit() const;
    //! The last content height the editor reported (24 until it measured).
    int reportedEditorHeight() const { return m_reportedHeight; }
    bool isFocused() const { return m_focused; }
    //! The focus border or the send button is still easing to its new look (0.15 s).
    bool isAnimating() const;
    //! How far the border has moved to its focused look (0..1).
    double focusRing() const;

    //! Sends when there is something to send; Return, the send button and Ctrl+Return call it.
    void submit();
    //! Appends a pasted image (no limit, no duplicate check).
    void addPastedImage(PastedImage image);
    //! Removes every image with that id.
    void removePastedImage(const QUuid& id);

    PasteAwareTextEditor* editor() const { return m_editor; }
    QAbstractButton* sendButton() const { return m_send; }
    QAbstractButton* modelPicker() const { return m_picker; }
    QMenu* modelMenu() const { return m_menu; }
    QWidget* relayDotWidget() const { return m_relayDot; }
    QWidget* thumbnailStrip() const { return m_strip; }
    //! The remove buttons of the thumbnails, in order.
    std::vector<QAbstractButton*> thumbnailRemoveButtons() const;
    KitLabel* placeholderLabel() const { return m_placeholder; }

signals:
    void modelChanged(ChatModel model);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> runSubmit(QString text, std::vector<PastedImage> images);
    void clearInput();
    void rebuildStrip();
    void refresh();
    void buildMenu();
    void syncMenu();

    SubmitHandler m_onSubmit;
    ChatModel m_model = chatmodel::kDefault;
    bool m_submitting = false;
    std::optional<bool> m_relayHealthy;
    std::vector<PastedImage> m_images;
    int m_reportedHeight;
    bool m_focused = false;

    QWidget* m_box = nullptr;
    QScrollArea* m_stripScroll = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
    PasteAwareTextEditor* m_editor = nullptr;
    KitLabel* m_placeholder = nullptr;
    QAbstractButton* m_picker = nullptr;
    QMenu* m_menu = nullptr;
    QWidget* m_relayDot = nullptr;
    QAbstractButton* m_send = nullptr;
};

} // namespace kovalt
