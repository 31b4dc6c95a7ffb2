// SPDX-License-Identifier: MIT
#include "tests/standin/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace kovalt::standin::test {

// Speaks to a port on the loopback address through a plain blocking socket, and builds and takes
// apart the few pieces of HTTP text that go with it. What arrives is gathered in m_received by
// closedWithin(), which readToEnd() uses for its reading, so bytes received during an earlier wait
// are part of a later result.
RawConnection::RawConnection(int port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(port));
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
}

RawConnection::~RawConnection()
{
    ::close(m_fd);
}

bool RawConnection::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // The kernel may take part of the bytes, so the loop goes on with the rest. Without
        // MSG_NOSIGNAL a write to a closed connection would raise SIGPIPE, which by default ends
        // the process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

bool RawConnection::closedWithin(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        // A negative timeout would make poll wait without end, so a deadline already passed
        // becomes 0.
        const int ready = ::poll(&p, 1, int(std::max<std::int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A reset closes it as well as an end does.
        if (n <= 0)
            return true;
        m_received.append(buffer, std::size_t(n));
    }
}

std::optional<std::string> RawConnection::readToEnd(std::chrono::seconds limit)
{
    if (!closedWithin(limit))
        return std::nullopt;
    return m_received;
}

Reply parseReply(const std::string& raw)
{
    Reply reply;
    const auto end = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos)
        return reply;
    // The prefix is 9 characters long, so the status is the three after it, such as 413 in
    // "HTTP/1.1 413".
    reply.status = std::stoi(raw.substr(9, 3));
    reply.text = raw.substr(end + 4);
    return reply;
}

// The length is written in hexadecimal: 26 bytes give a head of 1a. Empty input gives the
// zero-length chunk that ends a chunked body.
std::string chunk(std::string_view bytes)
{
    char head[32];
    std::snprintf(head, sizeof head, "%zx\r\n", bytes.size());
    return head + std::string(bytes) + "\r\n";
}

} // namespace kovalt::standin::test
