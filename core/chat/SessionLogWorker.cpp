// SPDX-License-Identifier: MIT
#include "core/chat/SessionLogWorker.h"

#include <QFile>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace kovalt {

bool SessionLogWorker::File::openForAppend()
{
    if (fd >= 0)
        return true;
    // Append mode: every write lands at the end, never over earlier rows.
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0;
}

void SessionLogWorker::File::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::shared_ptr<SessionLogWorker> SessionLogWorker::forPath(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<SessionLogWorker>> workers;
    const std::lock_guard lock(mutex);
    std::erase_if(workers, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<SessionLogWorker>& slot = workers[path];
    std::shared_ptr<SessionLogWorker> worker = slot.lock();
    if (!worker) {
        worker = std::make_shared<SessionLogWorker>(path);
        slot = worker;
    }
    return worker;
}

SessionLogWorker::~SessionLogWorker()
{
    m_file.close();
}

void SessionLogWorker::post(Job job)
{
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_running)
        return;
    m_running = true;
    // The running jobs keep the worker, so the next writer of the file finds it and queues behind.
    QThreadPool::globalInstance()->start([self = shared_from_this()] { self->run(); });
}

void SessionLogWorker::run()
{
    for (;;) {
        Job job;
        {
            const std::lock_guard lock(m_mutex);
            if (m_jobs.empty()) {
                m_running = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(m_file);
    }
}

} // namespace kovalt
