// SPDX-License-Identifier: MIT
// The bottom block of a conversation: while a turn runs, a banner with the agent loop's iteration
// and a cancel button; below it the input bar, whose sends go straight to the session's chat
// store with the chosen model. Sending never waits for the agent: the store queues a request sent
// during a running turn, so the composer stays enabled.
#pragma once

#include "app/chat/PastedImage.h"
#include "core/chat/SharedChatTypes.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace kovalt {

class ChatInputBar;
class KitLabel;
class KovaltChatStore;

class ChatComposer : public QWidget {
    Q_OBJECT
public:
    explicit ChatComposer(KovaltChatStore& store, QWidget* parent = nullptr);

    //! The model the next send uses; Sonnet for every new composer.
    ChatModel chatModel() const { return m_chatModel; }
    void setChatModel(ChatModel model);

    ChatInputBar* inputBar() const { return m_bar; }
    QWidget* cancelBanner() const { return m_banner; }
    KitLabel* bannerLabel() const { return m_bannerLabel; }
    QAbstractButton* cancelButton() const { return m_cancel; }

    //! The images as the agent receives them, in paste order.
    static std::vector<VisionImage> visionImagesOf(const std::vector<PastedImage>& images);
    //! The thumbnails as JPEG (quality 0.85), in order; a thumbnail that cannot be encoded is left out.
    static std::vector<QByteArray> thumbnailJpegsOf(const std::vector<PastedImage>& images);

signals:
    void chatModelChanged(ChatModel model);

private:
    //! Hands the message to the store before it returns; always true.
    QCoro::Task<bool> send(QString text, std::vector<PastedImage> images);
    void refresh();

    KovaltChatStore& m_store;
    ChatModel m_chatModel = ChatModel::sonnet;
    QWidget* m_banner = nullptr;
    KitLabel* m_bannerLabel = nullptr;
    QAbstractButton* m_cancel = nullptr;
    ChatInputBar* m_bar = nullptr;
};

} // namespace kovalt
