// SPDX-License-Identifier: MIT
#include "platform/CappedFile.h"

#include <QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace kovalt {

namespace {

FileRefusal unreadable()
{
    return {FileRefusal::Reason::Unreadable, qt_error_string(errno)};
}

//! Closes the descriptor when the read ends, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

CappedFile readFileCappedNow(const QString& path, qint64 cap)
{
    // Non-blocking, so opening a pipe with no writer returns at once; it is refused below.
    const Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        return unreadable();
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return unreadable();
    if (!S_ISREG(info.st_mode))
        return FileRefusal{FileRefusal::Reason::NotRegularFile, {}};
    if (info.st_size > cap)
        return FileRefusal{FileRefusal::Reason::TooLarge, {}};

    // The size can change under us: read until the end, but never past one byte over the ceiling.
    const qint64 limit = cap + 1;
    QByteArray bytes;
    bytes.resize(std::min<qint64>(qint64(info.st_size) + 1, limit));
    qint64 filled = 0;
    while (filled < limit) {
        if (filled == bytes.size())
            bytes.resize(std::min<qint64>(bytes.size() * 2, limit));
        const ssize_t n = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable();
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > cap)
        return FileRefusal{FileRefusal::Reason::TooLarge, {}};
    bytes.truncate(filled);
    return bytes;
}

QCoro::Task<CappedFile> readFileCapped(QString path, qint64 cap)
{
    auto promise = std::make_shared<QPromise<CappedFile>>();
    QFuture<CappedFile> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, cap] {
        promise->addResult(readFileCappedNow(path, cap));
        promise->finish();
    });
    CappedFile result = co_await done;
    co_return result;
}

} // namespace kovalt
