// SPDX-License-Identifier: MIT
#include "tests/core/chat/StreamPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace kovalt::test {

namespace {

// Plays a scripted HTTP reply over a loopback socket from one worker thread. The constructor binds
// and listens before it starts that thread, which takes one connection at a time, reads the
// request in full and then writes the steps in order. The test and the worker share the stop flag,
// and under the mutex the released flag and the last request. A release is not taken back, so it
// also lets go of holds in later steps and connections.
void writeAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Without MSG_NOSIGNAL, a client that has already hung up would end the test process with
        // SIGPIPE instead of a failed send.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

std::string chunk(const std::string& bytes)
{
    char head[32];
    // The size goes out in hex: 26 bytes give "1a". Empty bytes give "0\r\n\r\n", which ends a
    // chunked body.
    std::snprintf(head, sizeof head, "%zx\r\n", bytes.size());
    return head + bytes + "\r\n";
}

} // namespace

StreamPeer::StreamPeer(Framing framing, std::vector<Step> steps, std::chrono::milliseconds holdLimit, std::string status)
    : m_framing(framing), m_steps(std::move(steps)), m_holdLimit(holdLimit), m_status(std::move(status))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, read back below.
    addr.sin_port = 0;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("StreamPeer: cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

StreamPeer::~StreamPeer()
{
    // The flag is set before the release, so a woken step sees it and returns without writing.
    m_stop = true;
    release();
    m_thread.join();
    ::close(m_listen);
}

void StreamPeer::release()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_cv.notify_all();
}

std::string StreamPeer::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_lastRequest;
}

void StreamPeer::run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The short timeout lets the loop notice the stop flag; a blocking accept would hang the
        // destructor's join.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        serve(fd);
        ::close(fd);
    }
}

void StreamPeer::serve(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The request: head, then as many body bytes as Content-Length says.
    std::string request;
    char buf[4096];
    std::size_t wanted = std::string::npos;
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return;
        request.append(buf, std::size_t(n));
        const auto headEnd = request.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            continue;
        if (wanted == std::string::npos) {
            std::size_t length = 0;
            // Leaving out the first letter matches both "Content" and "content". The 15 added
            // below skips this text: a head ending at 120 with length 30 makes 154 bytes wanted.
            const auto at = request.find("ontent-Length: ");
            if (at != std::string::npos && at < headEnd)
                length = std::stoul(request.substr(at + 15));
            wanted = headEnd + 4 + length;
        }
        if (request.size() >= wanted)
            break;
    }
    {
        std::lock_guard lock(m_mutex);
        m_lastRequest = request;
    }
    writeAll(fd, "HTTP/1.1 " + m_status + "\r\nContent-Type: text/event-stream\r\n" +
                     (m_framing != Framing::CloseDelimited ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n"));
    for (const Step& step : m_steps) {
        if (step.delayBefore.count() > 0)
            std::this_thread::sleep_for(step.delayBefore);
        if (step.holdUntilReleased) {
            std::unique_lock lock(m_mutex);
            const bool released = m_cv.wait_for(lock, m_holdLimit, [this] { return m_released; });
            // A wake-up from the destructor does not count as a release in time.
            m_releasedInTime = released && !m_stop;
        }
        if (m_stop)
            return;
        writeAll(fd, m_framing != Framing::CloseDelimited ? chunk(step.bytes) : step.bytes);
    }
    if (m_framing == Framing::Chunked)
        writeAll(fd, "0\r\n\r\n");
    if (m_framing == Framing::ChunkedCutShort) {
        // Keeps the connection open until the release, so the client meets the cut only then.
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, m_holdLimit, [this] { return m_released; });
    }
    m_finished = true;
}

} // namespace kovalt::test
