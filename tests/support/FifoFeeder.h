// SPDX-License-Identifier: MIT
// A named pipe that a thread of its own writes into once a reader opens it: a file that is not a
// regular file and whose size nobody can know beforehand.
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace kovalt::test {

class FifoFeeder {
public:
    //! Makes the pipe at `path` and waits (on its thread) for a reader to take `bytes`.
    FifoFeeder(QString path, qint64 bytes) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.toLocal8Bit().constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([this, path = m_path.toLocal8Bit(), bytes] {
            // A reader that leaves early must end the writes, not the test process.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            int fd = -1;
            // Opening for writing fails (ENXIO) until a reader has the pipe open.
            while (!m_stop && (fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (fd < 0)
                return;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const QByteArray block(64 * 1024, 'x');
            for (qint64 left = bytes; left > 0;) {
                const ssize_t n = ::write(fd, block.constData(), size_t(std::min<qint64>(left, block.size())));
                if (n <= 0)
                    break;
                left -= n;
            }
            ::close(fd);
            // Takes the SIGPIPE of a write after the reader left, so it never reaches the process.
            const timespec none{0, 0};
            sigtimedwait(&pipe, nullptr, &none);
        });
    }
    ~FifoFeeder()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
        if (m_made)
            ::unlink(m_path.toLocal8Bit().constData());
    }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    bool made() const { return m_made; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

} // namespace kovalt::test
