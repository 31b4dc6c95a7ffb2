// SPDX-License-Identifier: MIT
// A TCP connection to the stand-in that sends bytes exactly as given: for what an HTTP client
// would never send (two Content-Length headers, a body cut short, a head that trickles in) and for
// connections that stay silent.
#pragma once

#include "tests/standin/StandinFixture.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kovalt::standin::test {

class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    //! Sends all of `bytes`; false when the server no longer takes them.
    bool send(std::string_view bytes);
    //! Waits up to `limit` for the server to say something or to close: true when it closed.
    bool closedWithin(std::chrono::milliseconds limit);
    //! Everything the server sends until it closes the connection; none when it is still open after
    //! `limit` (a bound for a server that never answers, not a time the test measures).
    std::optional<std::string> readToEnd(std::chrono::seconds limit = std::chrono::seconds(60));

private:
    int m_fd = -1;
    std::string m_received;
};

//! The status and body of a raw HTTP reply ("HTTP/1.1 413 …\r\n…\r\n\r\n{…}"); status 0 when it is none.
Reply parseReply(const std::string& raw);

//! The bytes of a chunked body's chunk.
std::string chunk(std::string_view bytes);

} // namespace kovalt::standin::test
