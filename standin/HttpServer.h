// SPDX-License-Identifier: MIT
// The HTTP server under the stand-in's backend and relay: cpp-httplib with its connections and its
// bodies handled here, so that no client holds more than its share. Every connection has a thread
// of its own while it lasts, so one that says nothing, or trickles its request, makes no other
// client wait; it is closed once it waits longer than `ConnectionTimes` allow. A body is read only
// up to the bound of its route: a longer declared length is refused before a byte of it is read,
// chunks and multipart parts as soon as they pass it, and the bodies read at once share one budget
// of memory. A request whose framing could be read two ways (two lengths) is refused.
#pragma once

#include "standin/Limits.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kovalt::standin {

//! How long a connection may wait for its next request, and the head and the body of one request
//! may take to arrive in full.
struct ConnectionTimes {
    std::chrono::milliseconds idle = limits::kIdleConnection;
    std::chrono::milliseconds head = limits::kRequestHeadTime;
    std::chrono::milliseconds body = limits::kRequestBodyTime;
};

class HttpServer : public httplib::Server {
public:
    //! The most bytes the body of `request` may hold: its route's bound.
    using BodyBound = std::function<std::size_t(const httplib::Request&)>;
    //! Answers a request whose body (if any) has been read into it.
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpServer(ConnectionTimes times, BodyBound bound, Handler handler);
    ~HttpServer() override;

    //! Binds `host`:`port` (0: any free port) and returns the port, or -1 when it is taken.
    int bindPort(const std::string& host, int port);
    //! Serves the bound port until stop().
    bool listen_after_bind();
    //! Stops taking connections and ends the open ones, those waiting included, at once.
    void stop();

private:
    class BodyBudget;

    bool process_and_close_socket(socket_t sock) override;
    void answerWithBody(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader);
    //! 400 for a length that is not one number, written once; true when the framing can be read.
    bool framingReadable(const httplib::Request& request, httplib::Response& response);

    ConnectionTimes m_times;
    BodyBound m_bound;
    Handler m_handler;
    std::unique_ptr<BodyBudget> m_budget;
    int m_stopping = -1; //!< an eventfd, readable once stop() was called
    socket_t m_unserved = INVALID_SOCKET; //!< the bound socket until it is served
};

} // namespace kovalt::standin
