// SPDX-License-Identifier: MIT
// A raw HTTP peer on 127.0.0.1 that writes a scripted reply in steps, so tests can see what the
// client does with a stream before the rest of it is sent. It answers every connection it accepts
// with the same script and counts them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovalt::test {

class StreamPeer {
public:
    struct Step {
        std::string bytes;
        std::chrono::milliseconds delayBefore{0};
        //! Wait (at most `holdLimit`) until the test calls release() before writing.
        bool holdUntilReleased = false;
    };
    enum class Framing {
        Chunked,
        CloseDelimited,
        //! Chunked, but the connection closes before the last chunk, once the test calls release().
        ChunkedCutShort,
    };

    //! `status` is the reply's status code and reason ("500 Internal Server Error").
    StreamPeer(Framing framing, std::vector<Step> steps, std::chrono::milliseconds holdLimit = std::chrono::seconds(2),
               std::string status = "200 OK");
    ~StreamPeer();
    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void release();
    //! Whether a held step was let go by release() rather than by the hold limit.
    bool releasedInTime() const { return m_releasedInTime; }
    //! Whether every step has been written.
    bool finished() const { return m_finished; }
    int connections() const { return m_connections; }
    std::string lastRequest() const;

private:
    void run();
    void serve(int fd);

    Framing m_framing;
    std::vector<Step> m_steps;
    std::chrono::milliseconds m_holdLimit;
    std::string m_status;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_releasedInTime{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
    std::string m_lastRequest;
};

} // namespace kovalt::test
