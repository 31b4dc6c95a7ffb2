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
    //! Makes the pipe at `path` and waits (on its thread) for a reader to take `bytes` bytes of "x".
    FifoFeeder(QString path, qint64 bytes) : FifoFeeder(std::move(path), QByteArray(64 * 1024, 'x'), bytes) {}
    //! The same with `content` as what the reader gets: a pipe that passes for a good file.
    FifoFeeder(QString path, const QByteArray& content) : FifoFeeder(std::move(path), content, content.size()) {}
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
    //! Writes `bytes` bytes: `block` over and over.
    FifoFeeder(QString path, QByteArray block, qint64 bytes) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.toLocal8Bit().constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([this, path = m_path.toLocal8Bit(), block, bytes] {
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
            for (qint64 written = 0; written < bytes;) {
                const qint64 at = written % block.size();
                const qint64 chunk = std::min<qint64>(bytes - written, block.size() - at);
                const ssize_t n = ::write(fd, block.constData() + at, size_t(chunk));
                if (n <= 0)
                    break;
                written += n;
            }
            ::close(fd);
            // Takes the SIGPIPE of a write after the reader left, so it never reaches the process.
            const timespec none{0, 0};
            sigtimedwait(&pipe, nullptr, &none);
        });
    }

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

} // namespace kovalt::test
