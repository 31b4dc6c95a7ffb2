// SPDX-License-Identifier: MIT
// A plain question-and-answer conversation over the relay: each sentence becomes a user bubble,
// goes to the relay's "steward" section with the chosen model, and the answer (or the failure)
// becomes an assistant bubble. Held in memory only.
#pragma once

#include "core/Clock.h"
#include "core/chat/SharedChatTypes.h"
#include "core/records/Models.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

class BrellinClient;

class ConversationStore final : public QObject {
    Q_OBJECT
public:
    using RelayIntent =
        std::function<QCoro::Task<RelayIntentResponse>(QString text, QString section, QString model)>;

    //! `relay` is BrellinClient::shared() when null.
    explicit ConversationStore(BrellinClient* relay = nullptr, const Clock* clock = nullptr, QObject* parent = nullptr);

    const std::vector<ChatMessage>& messages() const { return m_messages; }
    ChatModel selectedModel() const { return m_selectedModel; }
    void setSelectedModel(ChatModel model);
    bool isSending() const { return m_isSending; }
    const std::optional<QString>& relaySessionID() const { return m_relaySessionID; }
    bool isEmpty() const { return m_messages.empty(); }

    //! Called when the relay rejects its token.
    std::function<void()> onAuthFailure;
    //! Stands in for the relay client when set.
    RelayIntent relayIntent;

    //! Sends one sentence; blank text, or a send while another waits, changes nothing. Never throws.
    QCoro::Task<void> send(QString text);
    //! Starts over; the model and a send under way are left as they are.
    void newConversation();
    //! The user changed: the conversation and its relay session start over, and the answer to a
    //! send still under way is dropped when it arrives.
    void resetForUser();

    //! The text of the assistant bubble for an answer.
    static QString replyText(const RelayIntentResponse& answer);

signals:
    void changed();

private:
    BrellinClient* m_relay;
    const Clock* m_clock;
    std::vector<ChatMessage> m_messages;
    ChatModel m_selectedModel = ChatModel::sonnet;
    bool m_isSending = false;
    std::optional<QString> m_relaySessionID;
    std::uint64_t m_generation = 0; //!< raised on each change of user
};

} // namespace kovalt
