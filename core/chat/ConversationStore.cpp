// SPDX-License-Identifier: MIT
#include "core/chat/ConversationStore.h"

#include "core/chat/BrellinClient.h"
#include "core/client/RelayBearerStore.h"

#include <QPointer>

namespace kovalt {

// Keeps one conversation with the relay in memory: the messages, the relay's session id, the
// chosen model and whether a request is running. send adds the user's message, waits for the relay
// and adds one reply or error message; observers learn of each step through changed. Only one send
// runs at a time. The generation counter ties a running send to its user, so resetForUser can
// abandon it without cancelling it.
ConversationStore::ConversationStore(BrellinClient* relay, const Clock* clock, QObject* parent)
    : QObject(parent),
      m_relay(relay),
      m_clock(clock ? clock : &Clock::system())
{
}

void ConversationStore::setSelectedModel(ChatModel model)
{
    if (m_selectedModel == model)
        return;
    m_selectedModel = model;
    emit changed();
}

void ConversationStore::newConversation()
{
    // Nothing to clear means no signal. The selected model is kept either way.
    if (m_messages.empty() && !m_relaySessionID)
        return;
    m_messages.clear();
    m_relaySessionID.reset();
    emit changed();
}

void ConversationStore::resetForUser()
{
    // A send still waiting compares its copy of this number and ends without touching the store.
    // That is why the sending flag must be cleared here.
    ++m_generation;
    m_messages.clear();
    m_relaySessionID.reset();
    m_isSending = false;
    emit changed();
}

// Prefers the parsed "answer", returned with its outer blanks, then the raw result, trimmed. A
// blank text counts as none in both, so the user always sees something.
QString ConversationStore::replyText(const RelayIntentResponse& answer)
{
    if (answer.parsed) {
        const auto it = answer.parsed->find(QStringLiteral("answer"));
        if (it != answer.parsed->end())
            if (const QString* text = it->second.string(); text && !text->trimmed().isEmpty())
                return *text;
    }
    if (answer.raw_result && !answer.raw_result->trimmed().isEmpty())
        return answer.raw_result->trimmed();
    return QStringLiteral("（没有返回内容）");
}

// The text is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<void> ConversationStore::send(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_isSending)
        co_return;
    // The store may be destroyed during the wait. After it, self is tested before any member is
    // used.
    QPointer<ConversationStore> self(this);
    const std::uint64_t generation = m_generation;
    // Copied once, so the question, the request and the reply carry the same model even if the
    // selection changes meanwhile.
    const ChatModel model = m_selectedModel;
    m_messages.push_back(ChatMessage::user(trimmed, model, m_clock->now()));
    m_isSending = true;
    emit changed();

    const QString section = QStringLiteral("steward");
    const QString modelName = chatmodel::rawValue(model);
    std::optional<RelayIntentResponse> answer;
    std::optional<QString> failure;
    bool unauthorized = false;
    try {
        if (relayIntent) {
            // The copy lives in the coroutine, so replacing relayIntent during the wait does not
            // destroy the function being run.
            const RelayIntent intent = relayIntent;
            RelayIntentResponse reply = co_await intent(trimmed, section, modelName);
            answer = std::move(reply);
        } else {
            BrellinClient* relay = m_relay ? m_relay : &BrellinClient::shared();
            const std::optional<QString> asked = modelName;
            RelayIntentResponse reply = co_await relay->intent(trimmed, section, asked);
            answer = std::move(reply);
        }
    } catch (const BrellinError& e) {
        // Only noted here; the callback runs later, once it is known that the store and its user
        // are still the same.
        unauthorized = e.kind() == BrellinError::Kind::unauthorized;
        failure = e.userMessage();
    } catch (const RelayBearerStore::StoreError& e) {
        failure = QStringLiteral("出错了：") + e.userMessage();
    } catch (const std::exception& e) {
        failure = QStringLiteral("出错了：") + QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("出错了：unknown error");
    }
    // An answer for the previous user is not shown to the next one.
    if (!self || generation != m_generation)
        co_return;
    if (answer) {
        // A reply without a session id leaves the known one in place.
        if (answer->session_id)
            m_relaySessionID = answer->session_id;
        m_messages.push_back(ChatMessage::assistant(replyText(*answer), model, false, m_clock->now()));
    } else {
        if (unauthorized && onAuthFailure) {
            onAuthFailure();
            // The callback may destroy the store, so self is tested again before the error message
            // is added.
            if (!self)
                co_return;
        }
        // failure is set here, since every catch branch fills it and a try block that completes
        // fills answer.
        m_messages.push_back(ChatMessage::assistant(*failure, model, true, m_clock->now()));
    }
    m_isSending = false;
    emit changed();
}

} // namespace kovalt
