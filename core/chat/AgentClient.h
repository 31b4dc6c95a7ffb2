// SPDX-License-Identifier: MIT
// The client of the backend's agent endpoint: one chat turn as a stream of server-sent events,
// and the deletions the agent proposes.
#pragma once

#include "core/chat/AgentEvent.h"
#include "core/client/CancelToken.h"
#include "core/client/NetworkManager.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

class KeychainStore;

//! One turn as the agent endpoint takes it.
struct AgentChatRequest {
    QString message;
    std::optional<QString> sessionId;     //!< the agent's own session to resume
    std::optional<QString> model;         //!< backend model identifier; none for the default
    std::vector<VisionImage> images;
    std::optional<QString> chatSessionId; //!< the local chat session of the turn
};

struct AgentClientOptions {
    //! The backend's base address; plain http only for loopback hosts.
    QUrl baseURL = QUrl(QStringLiteral(KOVALT_API_BASE));
    //! Source of the bearer token; KeychainStore::shared() when null.
    KeychainStore* credentials = nullptr;
    //! Longest wait for more bytes (keep-alive comments count), and for a whole turn.
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds resourceTimeout{620000};
    //! Wait before the one retry of a request that could not reach the server.
    std::chrono::milliseconds retryPause{350};
};

class AgentClient : public QObject {
    Q_OBJECT
public:
    using Options = AgentClientOptions;
    //! Takes one event; false stops the stream (the request is released).
    using Sink = std::function<bool(AgentEvent)>;
    enum class StreamEnd {
        Ended,     //!< [DONE], the end of the body, or after an error event the client made itself
        Stopped,   //!< the sink asked to stop
        Cancelled, //!< the token fired; nothing more was delivered
    };

    explicit AgentClient(Options options = {}, QObject* parent = nullptr);
    static AgentClient& shared();

    const QUrl& baseURL() const { return m_baseURL; }

    //! POSTs the turn to "agent/chat" and hands every event to `sink` as its line arrives. Never
    //! throws: failures become one closing `error` event. A request that could not reach the
    //! server (refused, no network) is retried once if nothing was delivered; a time-out or a lost
    //! connection ends with the error "网络中断，请重试".
    QCoro::Task<StreamEnd> streamAgentChat(AgentChatRequest request, Sink sink, CancelToken cancel = {});

    //! POSTs "{}" to a deletion endpoint the agent named. Only a relative path (no scheme, no
    //! authority, no ".." segment) is taken, joined to the base address's path; anything else fails
    //! with badURL before a token is read or a request is sent. 401 → unauthorized, other non-2xx
    //! → serverError(status).
    QCoro::Task<void> confirmDelete(QString endpoint, CancelToken cancel = {});

    //! The address of a deletion endpoint, or none when it is refused.
    static std::optional<QUrl> deleteURL(const QUrl& base, const QString& endpoint);
    //! The turn's JSON body: compact, keys sorted.
    static QByteArray requestBody(const AgentChatRequest& request);

private:
    enum class Attempt { Ended, Stopped, Cancelled, Unreachable };
    QCoro::Task<Attempt> attempt(const AgentChatRequest& request, const Sink& sink, CancelToken cancel,
                                 bool& delivered);

    QUrl m_baseURL;
    bool m_baseAllowed;
    KeychainStore* m_credentials;
    Options m_options;
    NetworkManager m_network;
};

} // namespace kovalt
