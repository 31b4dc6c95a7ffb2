// SPDX-License-Identifier: MIT
#include "standin/HttpServer.h"

#include "standin/Router.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kovalt::standin {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// After a refusal the rest of the body may still be on its way: it is read and dropped for this
// long before the connection closes, so that the refusal reaches a client still sending instead
// of being lost to the reset that closing over unread bytes sends.
constexpr milliseconds kDrainTime{2000};
// Chunk sizes and part headers come on top of a body's own bytes: a body that takes more than this
// many times its route's bound to send is refused as too large, however little it holds.
constexpr std::size_t kFramingShare = 2;

// A worker per connection, started when a connection finds none free, up to `most`. Workers stay
// until the server stops, ready for the client's next connections.
class ConnectionWorkers : public httplib::TaskQueue {
public:
    explicit ConnectionWorkers(std::size_t most)
        : m_most(most)
    {
    }

    void enqueue(std::function<void()> job) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
            if (m_jobs.size() > m_idle && m_threads.size() < m_most)
                m_threads.emplace_back([this] { work(); });
        }
        m_ready.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ready.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_ready.wait(lock, [this] { return !m_jobs.empty() || m_done; });
            --m_idle;
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t m_most;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_done = false;
};

bool hasBody(const httplib::Request& request)
{
    return request.has_header("Transfer-Encoding") ||
        (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0");
}

milliseconds timeout(time_t seconds, time_t microseconds)
{
    return std::chrono::duration_cast<milliseconds>(std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
}

std::string inMegabytes(std::size_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

void addressText(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

} // namespace

class HttpServer::BodyBudget {
public:
    explicit BodyBudget(std::size_t bytes)
        : m_free(bytes)
    {
    }

    //! Holds `bytes` of the budget while it lives, once they fit.
    class Share {
    public:
        Share(BodyBudget& budget, std::size_t bytes)
            : m_budget(budget)
            , m_bytes(bytes)
        {
            std::unique_lock lock(m_budget.m_mutex);
            m_budget.m_freed.wait(lock, [this] { return m_budget.m_free >= m_bytes; });
            m_budget.m_free -= m_bytes;
        }
        ~Share()
        {
            {
                std::lock_guard lock(m_budget.m_mutex);
                m_budget.m_free += m_bytes;
            }
            m_budget.m_freed.notify_all();
        }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        BodyBudget& m_budget;
        std::size_t m_bytes;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::size_t m_free;
};

namespace {

// One client connection as the library's request parser reads it: bytes are read with the time
// and size the current part of the request has left, and every wait also ends when the server
// stops. Once a limit is passed nothing more is read from it.
class ClientConnection : public httplib::Stream {
public:
    enum class Cut { None, Slow, TooLarge, Stopped };
    enum class Body { None, Pending, Read };

    ClientConnection(socket_t sock, int stopping, milliseconds readWait, milliseconds writeWait)
        : m_sock(sock)
        , m_stopping(stopping)
        , m_readWait(readWait)
        , m_writeWait(writeWait)
    {
    }

    //! True when the client has sent something (or closed) within `idle`.
    bool awaitRequest(milliseconds idle)
    {
        return m_at < m_end || wait(POLLIN, Clock::now() + idle) == Ready::Yes;
    }

    void beginHead(milliseconds time)
    {
        m_deadline = Clock::now() + time;
        m_left = limits::kMaxRequestHead;
        m_body = Body::None;
    }

    void beginBody(milliseconds time, std::size_t rawBytes, bool expected)
    {
        m_deadline = Clock::now() + time;
        m_left = rawBytes;
        m_body = expected ? Body::Pending : Body::None;
    }

    void bodyRead() { m_body = Body::Read; }
    Cut cut() const { return m_cut; }
    //! Whether the request's end has been read, so the next request can follow on this connection.
    bool atRequestEnd() const { return m_cut == Cut::None && m_body != Body::Pending; }

    //! Closes the connection; a body left unread is first read and dropped for a while.
    void close()
    {
        if (m_body == Body::Pending && m_cut != Cut::Stopped) {
            ::shutdown(m_sock, SHUT_WR);
            const auto until = Clock::now() + kDrainTime;
            char dropped[16 * 1024];
            while (wait(POLLIN, until) == Ready::Yes) {
                const ssize_t n = ::recv(m_sock, dropped, sizeof dropped, 0);
                if (n == 0 || (n < 0 && errno != EINTR))
                    break;
            }
        }
        ::shutdown(m_sock, SHUT_RDWR);
        ::close(m_sock);
    }

    bool is_readable() const override { return m_at < m_end || ready(POLLIN, m_readWait); }
    bool is_writable() const override { return ready(POLLOUT, m_writeWait); }

    ssize_t read(char* ptr, std::size_t size) override
    {
        if (m_cut != Cut::None)
            return -1;
        if (m_left == 0) {
            m_cut = Cut::TooLarge;
            return -1;
        }
        size = std::min(size, m_left);
        if (m_at == m_end) {
            const auto deadline = std::min(m_deadline, Clock::now() + m_readWait);
            const Ready ready = wait(POLLIN, deadline);
            if (ready != Ready::Yes) {
                m_cut = ready == Ready::Stopping ? Cut::Stopped : Cut::Slow;
                return -1;
            }
            // A large read goes straight to its place; small ones (a head's lines, a byte at a
            // time) come from the buffer.
            char* into = size >= sizeof m_buffer ? ptr : m_buffer;
            ssize_t n;
            do
                n = ::recv(m_sock, into, into == ptr ? size : sizeof m_buffer, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            if (into == ptr) {
                m_left -= std::size_t(n);
                return n;
            }
            m_at = 0;
            m_end = std::size_t(n);
        }
        const std::size_t n = std::min(size, m_end - m_at);
        std::copy_n(m_buffer + m_at, n, ptr);
        m_at += n;
        m_left -= n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override
    {
        if (!ready(POLLOUT, m_writeWait))
            return -1;
        ssize_t n;
        do
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressText(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressText(address, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    enum class Ready { Yes, TimedOut, Stopping };

    // What has arrived by `until` is taken even when the server looks late (a machine that stalled
    // it): only a wait for bytes still to come ends there.
    Ready wait(short events, Clock::time_point until) const
    {
        for (;;) {
            const std::int64_t left =
                std::max<std::int64_t>(0, std::chrono::duration_cast<milliseconds>(until - Clock::now()).count());
            pollfd fds[] = {{m_sock, events, 0}, {m_stopping, POLLIN, 0}};
            const int n = ::poll(fds, 2, int(std::min<std::int64_t>(left, 60'000)));
            if (n < 0 && errno != EINTR)
                return Ready::TimedOut;
            if (n > 0)
                return fds[1].revents ? Ready::Stopping : Ready::Yes;
            if (n == 0 && left == 0)
                return Ready::TimedOut;
        }
    }

    bool ready(short events, milliseconds within) const { return wait(events, Clock::now() + within) == Ready::Yes; }

    const socket_t m_sock;
    const int m_stopping;
    const milliseconds m_readWait;
    const milliseconds m_writeWait;
    char m_buffer[4096];
    std::size_t m_at = 0;
    std::size_t m_end = 0;
    Clock::time_point m_deadline = Clock::now();
    std::size_t m_left = 0;
    Cut m_cut = Cut::None;
    Body m_body = Body::None;
};

// The connection whose request the calling worker is answering.
thread_local ClientConnection* tConnection = nullptr;

void refuse(const httplib::Request& request, httplib::Response& response, int status, const std::string& detail)
{
    // What is left of the request is not read: the connection ends with this reply, and says so.
    auto& closing = const_cast<httplib::Request&>(request);
    closing.headers.erase("Connection");
    closing.set_header("Connection", "close");
    Router::writeError(response, status, detail);
}

} // namespace

HttpServer::HttpServer(ConnectionTimes times, BodyBound bound, Handler handler)
    : m_times(times)
    , m_bound(std::move(bound))
    , m_handler(std::move(handler))
    , m_budget(std::make_unique<BodyBudget>(limits::kBodiesInFlight))
    , m_stopping(::eventfd(0, EFD_CLOEXEC))
{
    new_task_queue = [] { return new ConnectionWorkers(limits::kMaxConnections); };
    // A stand-in started again at once takes its port back from the connections its last run
    // left closing; SO_REUSEPORT, the library's default, would also let a second stand-in listen
    // on the port of one that runs and take half its connections.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_keep_alive_timeout(std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(times.idle).count()));
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
        if (framingReadable(request, response))
            m_handler(request, response);
    };
    const auto answerRead = [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader) { answerWithBody(request, response, reader); };
    Get(".*", answer);
    Post(".*", answerRead);
    Put(".*", answerRead);
    Patch(".*", answerRead);
    Delete(".*", answerRead);
}

HttpServer::~HttpServer()
{
    // Bound but never served (the stand-in's other server could not bind): the library would keep
    // the socket, and its port, until the process ends.
    if (m_unserved != INVALID_SOCKET)
        ::close(m_unserved);
    ::close(m_stopping);
}

int HttpServer::bindPort(const std::string& host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // The library's backlog of 5 drops connections that arrive together, and each dropped one waits
    // a second to try again.
    if (bound > 0) {
        ::listen(svr_sock_, SOMAXCONN);
        m_unserved = svr_sock_;
    }
    return bound;
}

bool HttpServer::listen_after_bind()
{
    m_unserved = INVALID_SOCKET;
    return httplib::Server::listen_after_bind();
}

void HttpServer::stop()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stopping, &one, sizeof one);
    httplib::Server::stop();
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    ClientConnection connection(sock, m_stopping, timeout(read_timeout_sec_, read_timeout_usec_),
                                timeout(write_timeout_sec_, write_timeout_usec_));
    tConnection = &connection;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!connection.awaitRequest(m_times.idle))
            break;
        connection.beginHead(m_times.head);
        bool closing = false;
        const bool answered = process_request(connection, left == 1, closing, [this, &connection](httplib::Request& request) {
            connection.beginBody(m_times.body, kFramingShare * m_bound(request), hasBody(request));
        });
        if (!answered || closing || !connection.atRequestEnd())
            break;
    }
    tConnection = nullptr;
    connection.close();
    return true;
}

bool HttpServer::framingReadable(const httplib::Request& request, httplib::Response& response)
{
    const std::size_t lengths = request.get_header_value_count("Content-Length");
    if (lengths == 0)
        return true;
    const std::string length = request.get_header_value("Content-Length");
    std::string detail;
    if (lengths > 1 || length.find(',') != std::string::npos)
        detail = "请求头 Content-Length 重复";
    else if (length.empty() || length.size() > 18 || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
        detail = "请求头 Content-Length 无效";
    if (detail.empty())
        return true;
    refuse(request, response, 400, detail);
    return false;
}

void HttpServer::answerWithBody(const httplib::Request& request, httplib::Response& response,
                                const httplib::ContentReader& reader)
{
    if (!framingReadable(request, response))
        return;
    if (!hasBody(request)) {
        tConnection->bodyRead();
        m_handler(request, response);
        return;
    }
    const std::size_t bound = m_bound(request);
    const std::string tooLarge = "请求体过大（最多 " + inMegabytes(bound) + "）";
    const bool declared = request.has_header("Content-Length") && !request.has_header("Transfer-Encoding");
    const std::size_t length = declared ? std::stoull(request.get_header_value("Content-Length")) : bound;
    if (length > bound) {
        refuse(request, response, 413, tooLarge);
        return;
    }
    const BodyBudget::Share share(*m_budget, length);
    // The library's own request, filled as it would fill it.
    auto& filled = const_cast<httplib::Request&>(request);
    std::size_t taken = 0;
    bool over = false;
    const auto take = [&](std::size_t n) {
        over = n > bound - taken;
        taken += over ? 0 : n;
        return !over;
    };
    bool read = false;
    if (request.is_multipart_form_data()) {
        httplib::MultipartFormDataMap::iterator part;
        std::size_t parts = 0;
        read = reader(
            [&](const httplib::MultipartFormData& header) {
                if (++parts > CPPHTTPLIB_MULTIPART_FORM_DATA_FILE_MAX_COUNT)
                    return false;
                part = filled.files.emplace(header.name, header);
                return true;
            },
            [&](const char* data, std::size_t n) {
                if (!take(n))
                    return false;
                part->second.content.append(data, n);
                return true;
            });
    } else {
        if (declared)
            filled.body.reserve(length);
        read = reader([&](const char* data, std::size_t n) {
            if (!take(n))
                return false;
            filled.body.append(data, n);
            return true;
        });
    }
    if (!read) {
        const ClientConnection::Cut cut = tConnection->cut();
        if (over || cut == ClientConnection::Cut::TooLarge)
            refuse(request, response, 413, tooLarge);
        else if (cut == ClientConnection::Cut::Slow)
            refuse(request, response, 408, "请求体发送超时");
        else
            refuse(request, response, 400, "请求体无效");
        return;
    }
    tConnection->bodyRead();
    m_handler(request, response);
}

} // namespace kovalt::standin
