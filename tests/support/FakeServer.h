// SPDX-License-Identifier: MIT
// A scripted HTTP server on 127.0.0.1 for client tests. It answers from its own threads, so the
// code under test runs its event loop as usual while waiting.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace kovalt::test {

//! One request as it reached the server.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target; //!< raw request target: path and query exactly as sent
    QByteArray path;   //!< raw path, before any "?"
    QByteArray query;  //!< raw query, without the "?"
    std::multimap<QByteArray, QByteArray> headers; //!< names in lower case
    QByteArray body;                               //!< raw bytes, multipart bodies included

    //! The first header of that name (any case), or a null array.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

//! A scripted answer.
struct FakeReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; //!< wait this long before answering
    //! With a pause, the body goes out in `pieces` parts with this pause before each (a reply that
    //! keeps trickling in).
    std::chrono::milliseconds trickle{0};
    int pieces = 1;
    //! With a pause, runs on the server's thread before each piece goes out, given the piece's
    //! index: a test holds a piece back (Gate::waiter) until it has seen what the one before shows.
    std::function<void(int piece)> beforePiece;
    //! Send with chunked transfer encoding instead of a Content-Length.
    bool chunked = false;

    static FakeReply json(QByteArray body, int status = 200)
    {
        FakeReply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
};

class FakeServer {
public:
    using Handler = std::function<FakeReply(const ReceivedRequest&)>;

    //! Starts listening on 127.0.0.1 on a free port, or on `port` (see unusedPort()).
    explicit FakeServer(int port = 0);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    //! A port of 127.0.0.1 that nothing listens on now: a client made to talk to it meets a
    //! backend that is down until a FakeServer starts on it.
    static int unusedPort();
    //! Stops listening, as a backend that went away: connections are refused until start().
    void stop();
    //! Listens on the same port again, with the same routes and log.
    void start();

    int port() const { return m_port; }
    //! "http://127.0.0.1:<port>"
    QUrl baseUrl() const;

    //! Answers METHOD + raw PATH (without query) with the replies in turn; the last one repeats.
    void on(const QByteArray& method, const QByteArray& path, std::vector<FakeReply> replies);
    void on(const QByteArray& method, const QByteArray& path, FakeReply reply);
    void on(const QByteArray& method, const QByteArray& path, Handler handler);
    //! Answers every request that no route names (default: 404 with a detail body).
    void fallback(Handler handler);

    //! Every request received so far, in order of arrival.
    std::vector<ReceivedRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();

private:
    void listen();
    void handle(const ReceivedRequest& request, FakeReply& reply);

    struct Route {
        std::deque<FakeReply> replies;
        Handler handler;
    };

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::pair<QByteArray, QByteArray>, Route> m_routes;
    Handler m_fallback;
    std::vector<ReceivedRequest> m_requests;
};

} // namespace kovalt::test
