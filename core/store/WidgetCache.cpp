// SPDX-License-Identifier: MIT
#include "core/store/WidgetCache.h"

#include "core/store/UserFolder.h"
#include "platform/PrivateFileStream.h"

#include <QFileInfo>
#include <QThreadPool>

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

QThreadPool& widgetCacheJobThread()
{
    // One thread: jobs run one after another in the order given. Destroyed at exit once the jobs
    // still queued have run, so a snapshot asked for just before quitting is written whole.
    struct JobThread {
        JobThread() { pool.setMaxThreadCount(1); }
        QThreadPool pool;
    };
    static JobThread thread;
    return thread.pool;
}

} // namespace

void WidgetCache::runInOrder(std::function<void()> job)
{
    widgetCacheJobThread().start(std::move(job));
}

void WidgetCache::finishJobs()
{
    widgetCacheJobThread().waitForDone();
}

} // namespace kovalt
