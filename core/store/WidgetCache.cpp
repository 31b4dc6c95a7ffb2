// SPDX-License-Identifier: MIT
#include "core/store/WidgetCache.h"

#include "core/store/UserFolder.h"
#include "platform/PrivateFileStream.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>

namespace kovalt {

bool WidgetCache::isValidKey(const QString& key)
{
    if (key.isEmpty() || key.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                             u == '.' || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<QString> WidgetCache::snapshotFile(const std::optional<QString>& account, const QString& key)
{
    if (!account || !isValidKey(key))
        return std::nullopt;
    const auto folder = userFolder(*account);
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/widget-cache/") + key + QStringLiteral(".json");
}

bool WidgetCache::saveBy(const std::optional<QString>& account, const QString& key,
                         const std::function<bool(QIODevice&)>& write)
{
    const std::optional<QString> file = snapshotFile(account, key);
    if (!file)
        return false;
    // The write makes the file's own folder private; the account's folder and the users' folder
    // above it may be left open by an earlier run or by hand.
    const QString folder = *userFolder(*account);
    if (!paths::ensurePrivateDir(QFileInfo(folder).path()) || !paths::ensurePrivateDir(folder))
        return false;
    return paths::writePrivateFileBy(*file, write);
}

namespace {

struct JobThread {
    JobThread() { pool.setMaxThreadCount(1); }

    QMutex mutex;
    QWaitCondition jobEnded;
    //! Jobs given and not yet ended, per file.
    QHash<QString, int> pending;
    // One thread: jobs run one after another in the order given. Destroyed first, at exit, once
    // the jobs still queued have run, so a snapshot asked for just before quitting is written whole.
    QThreadPool pool;
};

JobThread& jobThread()
{
    static JobThread thread;
    return thread;
}

} // namespace

void WidgetCache::runInOrder(const QString& file, std::function<void()> job)
{
    JobThread& thread = jobThread();
    {
        const QMutexLocker lock(&thread.mutex);
        ++thread.pending[file];
    }
    thread.pool.start([&thread, file, job = std::move(job)] {
        const auto ended = qScopeGuard([&] {
            const QMutexLocker lock(&thread.mutex);
            if (--thread.pending[file] == 0)
                thread.pending.remove(file);
            thread.jobEnded.wakeAll();
        });
        job();
    });
}

void WidgetCache::writeInOrder(const QString& file, std::function<bool()> write, QObject* receiver,
                               std::function<void(bool worked)> written)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // A child of the receiver: gone with it, and then nobody hears.
    auto* watcher = new QFutureWatcher<bool>(receiver);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, written = std::move(written)] {
        written(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(promise->future());
    runInOrder(file, [promise, write = std::move(write)] {
        promise->addResult(write());
        promise->finish();
    });
}

void WidgetCache::finishJobsOn(const QString& file)
{
    JobThread& thread = jobThread();
    QMutexLocker lock(&thread.mutex);
    while (thread.pending.contains(file))
        thread.jobEnded.wait(&thread.mutex);
}

void WidgetCache::finishJobs()
{
    jobThread().pool.waitForDone();
}

} // namespace kovalt
