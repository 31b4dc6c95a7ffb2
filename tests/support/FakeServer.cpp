// SPDX-License-Identifier: MIT
#include "tests/support/FakeServer.h"

#include <QHostAddress>
#include <QTcpServer>

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kovalt::test {

namespace {

// httplib parses multipart bodies into parts and drops the raw bytes; the fake hides the type from
// it so tests can check the body byte for byte, and restores it in the log.
constexpr const char* kHiddenType = "X-Fake-Original-Content-Type";

// The explicit length keeps bytes after an embedded NUL, which a binary request body may contain.
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

// Works because the server stores header names in lower case, so only the name asked for needs
// folding here.
QByteArray ReceivedRequest::header(const QByteArray& name) const
{
    const auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
}

// Tells a header sent with an empty value from one not sent at all, which the value from header()
// does not show clearly.
bool ReceivedRequest::hasHeader(const QByteArray& name) const
{
    return headers.count(name.toLower()) > 0;
}

// The probe's socket closes on return, so a FakeServer constructed later with this number can bind
// to it.
int FakeServer::unusedPort()
{
    // The system's pick of a free port, given back at once.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("FakeServer: no free port on 127.0.0.1");
    return probe.serverPort();
}

FakeServer::FakeServer(int port)
    : m_server(std::make_unique<httplib::Server>())
{
    // This runs before the library reads the body and picks a handler, so a content type changed
    // here decides how the body is read.
    m_server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        auto& mutableReq = const_cast<httplib::Request&>(req); // the request object is the server's own
        // The HTTP library would compress a large reply with brotli at its slowest setting, which
        // under the sanitizers takes longer than the client waits for a 3 MB body.
        mutableReq.headers.erase("Accept-Encoding");
        if (req.get_header_value("Content-Type").rfind("multipart/", 0) == 0) {
            const std::string original = req.get_header_value("Content-Type");
            // Headers are a multimap: without the erase, the old and the new Content-Type would
            // both be present.
            mutableReq.headers.erase("Content-Type");
            mutableReq.headers.emplace("Content-Type", "application/octet-stream");
            mutableReq.headers.emplace(kHiddenType, original);
        }
        // Unhandled passes the request on to the handlers registered below.
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest r;
        r.method = bytes(req.method);
        r.target = bytes(req.target);
        // For "/a?x=1" q is 2, giving path "/a" and query "x=1". "/a?" and "/a" both give an empty
        // query; only the target tells them apart.
        const qsizetype q = r.target.indexOf('?');
        r.path = q < 0 ? r.target : r.target.left(q);
        r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
        for (const auto& [name, value] : req.headers) {
            if (name == kHiddenType)
                continue;
            QByteArray v = bytes(value);
            if (QByteArray(name.c_str()).toLower() == "content-type" && req.has_header(kHiddenType))
                v = bytes(req.get_header_value(kHiddenType));
            r.headers.emplace(bytes(name).toLower(), v);
        }
        r.body = bytes(req.body);

        FakeReply reply;
        // Logs the request before the delay below, so a test can see it in requests() while its
        // answer is still pending.
        handle(r, reply);
        if (reply.delay.count() > 0)
            std::this_thread::sleep_for(reply.delay);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name.toStdString(), value.toStdString());
        // An answer with neither a pause nor chunking goes out whole; its pieces and beforePiece
        // have no effect.
        if (reply.trickle.count() <= 0 && !reply.chunked) {
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
            return;
        }
        // Piece by piece, each after its pause.
        auto body = std::make_shared<std::string>(reply.body.toStdString());
        // Rounds up, so the pieces never outnumber those asked for: 10 bytes in 4 pieces gives 13
        // / 4 = 3, sent as 3, 3, 3 and 1. Small bodies may need fewer: 5 bytes in 4 gives size 2,
        // sent as 2, 2 and 1. A count below 1 is taken as 1.
        const std::size_t pieceSize = std::max<std::size_t>(1, (body->size() + std::size_t(std::max(1, reply.pieces)) - 1) /
                                                                   std::size_t(std::max(1, reply.pieces)));
        const auto pause = reply.trickle;
        // The library calls this after serve has returned, so it captures by value; the shared
        // pointer lets its copies use one body.
        auto provide = [body, pieceSize, pause, before = reply.beforePiece](std::size_t offset, httplib::DataSink& sink) {
            // A chunked body has no length announced, so done() is what ends it.
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(pause);
            // The offset grows by a piece at a time, so with size 3 the offsets 0, 3, 6 and 9 give
            // the indexes 0 to 3.
            if (before)
                before(int(offset / pieceSize));
            const std::size_t n = std::min(pieceSize, body->size() - offset);
            return sink.write(body->data() + offset, n);
        };
        if (reply.chunked)
            res.set_chunked_content_provider(reply.contentType.toStdString(),
                                             [provide](std::size_t offset, httplib::DataSink& sink) {
                                                 return provide(offset, sink);
                                             });
        else
            res.set_content_provider(body->size(), reply.contentType.toStdString(),
                                     [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         return provide(offset, sink);
                                     });
    };
    // Each pattern matches every path: the choice of an answer is left to handle(), so routes can
    // be added while the server runs.
    m_server->Get(".*", serve);
    m_server->Post(".*", serve);
    m_server->Put(".*", serve);
    m_server->Patch(".*", serve);
    m_server->Delete(".*", serve);
    m_server->Options(".*", serve);

    // Binding to a given port only reports success, so it is turned into the port or -1, as
    // binding to any port already reports.
    m_port = port > 0 ? (m_server->bind_to_port("127.0.0.1", port) ? port : -1) : m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("FakeServer: cannot bind to 127.0.0.1");
    listen();
}

// The thread must be joined before the members go: destroying a joinable std::thread terminates
// the process.
FakeServer::~FakeServer()
{
    stop();
}

// Expects a bound socket. Waiting until the server runs matters to stop(), which the library
// ignores on a server that is not running yet; the join would then never end.
void FakeServer::listen()
{
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A joinable thread marks a running server, so a second call, or the destructor after a stop, does
// nothing. The join waits for answers in progress, so a handler held at a closed gate holds this
// up too.
void FakeServer::stop()
{
    if (!m_thread.joinable())
        return;
    m_server->stop();
    m_thread.join();
}

void FakeServer::start()
{
    if (m_thread.joinable())
        return;
    // The old socket went with stop(), so the remembered port is bound anew before listening.
    if (!m_server->bind_to_port("127.0.0.1", m_port))
        throw std::runtime_error("FakeServer: cannot listen on its port again");
    listen();
}

QUrl FakeServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// Replaces the whole route for that method and path, including replies not yet given. An empty
// list is refused because handle() takes the front of the queue unchecked.
void FakeServer::on(const QByteArray& method, const QByteArray& path, std::vector<FakeReply> replies)
{
    if (replies.empty())
        throw std::invalid_argument("FakeServer::on needs at least one reply");
    std::lock_guard lock(m_mutex);
    m_routes[{method, path}] = Route{std::deque<FakeReply>(replies.begin(), replies.end()), {}};
}

void FakeServer::on(const QByteArray& method, const QByteArray& path, FakeReply reply)
{
    on(method, path, std::vector<FakeReply>{std::move(reply)});
}

void FakeServer::on(const QByteArray& method, const QByteArray& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes[{method, path}] = Route{{}, std::move(handler)};
}

void FakeServer::fallback(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(handler);
}

// Picks the answer under the lock but runs a handler after releasing it: a handler may block for
// long or call requests(), which takes the same mutex.
void FakeServer::handle(const ReceivedRequest& request, FakeReply& reply)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // Logged before the lookup, so requests without a route count as well.
        m_requests.push_back(request);
        const auto it = m_routes.find({request.method, request.path});
        if (it == m_routes.end()) {
            handler = m_fallback;
        } else if (it->second.handler) {
            handler = it->second.handler;
        } else {
            auto& queue = it->second.replies;
            // With replies A and B, the first request gets A and all later ones B, since the last
            // is copied but never removed.
            reply = queue.front();
            if (queue.size() > 1)
                queue.pop_front();
            return;
        }
    }
    if (handler)
        reply = handler(request);
    else
        reply = FakeReply::json(R"({"detail":"no route"})", 404);
}

// Returns a copy, because server threads may append to the log as soon as the lock is released.
std::vector<ReceivedRequest> FakeServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t FakeServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

// Clears only the log; routes keep their place in their replies.
void FakeServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace kovalt::test
