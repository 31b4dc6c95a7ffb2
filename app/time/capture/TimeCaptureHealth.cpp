// SPDX-License-Identifier: MIT
#include "app/time/capture/TimeCaptureHealth.h"

#include "platform/CappedFile.h"
#include "platform/ServiceManager.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtConcurrent>
#include <QCoroFuture>

#include <cmath>

namespace kovalt {

namespace {

// White space and line breaks at both ends, as the agent's texts may carry them.
QString trimmedText(const QString& s)
{
    return s.trimmed();
}

std::int64_t roundedMinutes(double seconds)
{
    // NaN and infinity have to go before the cast below, because converting them to an integer is
    // undefined behaviour.
    if (!std::isfinite(seconds))
        return 0;
    const double m = std::round(seconds / 60.0);
    return m < 0 ? 0 : static_cast<std::int64_t>(m);
}

} // namespace

QString compactMinutes(double minutes)
{
    double r = std::isfinite(minutes) ? std::round(minutes) : 0.0;
    if (r < 0)
        r = 0;
    const auto total = static_cast<std::int64_t>(r);
    if (total < 60)
        return QString::number(total) + QLatin1Char('m');
    const std::int64_t h = total / 60;
    const std::int64_t rest = total % 60;
    if (rest == 0)
        return QString::number(h) + QLatin1Char('h');
    return QString::number(h) + QLatin1Char('h') + QString::number(rest) + QLatin1Char('m');
}

// The segment carries no bundle id of its own, so the caller passes the one from the surrounding
// health record; the application name is the segment's own.
QString TimeCaptureLiveSegment::displayBucket(const QString& bundleID) const
{
    const QString b = trimmedText(bucket);
    if (!b.isEmpty() && b != QStringLiteral("未归类"))
        return b;
    return isAmbiguousMessaging(bundleID, appName) ? QStringLiteral("通讯待确认") : QStringLiteral("待确认分类");
}

bool TimeCaptureLiveSegment::isAmbiguousMessaging(const QString& bundleID, const QString& appName)
{
    // Messaging carries both work and private talk; the agent cannot tell which.
    static const QStringList prefixes{QStringLiteral("com.tencent.xinwechat"), QStringLiteral("com.tencent.weworkmac"),
                                      QStringLiteral("ru.keepcoder.telegram"), QStringLiteral("org.telegram.desktop"),
                                      QStringLiteral("com.apple.mobilesms"),   QStringLiteral("com.hnc.discord")};
    static const QStringList words{QStringLiteral("微信"), QStringLiteral("企业微信"), QStringLiteral("telegram"),
                                   QStringLiteral("discord"), QStringLiteral("messages")};
    // The prefixes are written in lower case, so lowering the id is enough to make the match
    // ignore case.
    const QString id = bundleID.toLower();
    for (const QString& prefix : prefixes)
        if (id.startsWith(prefix))
            return true;
    // The name is a second chance for ids the prefix list does not cover. A word may stand
    // anywhere in it, so "Discord Canary" matches "discord".
    const QString name = appName.toLower();
    for (const QString& word : words)
        if (name.contains(word.toLower()))
            return true;
    return false;
}

bool TimeCaptureHealth::isFresh(const QDateTime& now) const
{
    // The default ISO 8601 form only: date, time and zone, no fractional seconds.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    // The pattern runs before the parser because Qt's ISO parsing also takes forms without a zone
    // and reads them as local time, which would shift the age by the zone offset.
    if (!form.match(updatedAt).hasMatch())
        return false;
    const QDateTime at = QDateTime::fromString(updatedAt, Qt::ISODate);
    // The pattern checks the shape alone: month 13 passes it and is caught here.
    if (!at.isValid())
        return false;
    // The age is negative when the file's time lies ahead of the clock, and such a reading is not
    // fresh. An age of 180 s still passes, 181 s does not.
    const qint64 age = at.secsTo(now);
    return age >= 0 && age <= 180;
}

bool TimeCaptureHealth::isOffscreenCandidate(std::int64_t idleThreshold) const
{
    // An absent capture state compares unequal to the text, so the decision falls through to the
    // segment.
    if (captureState == QStringLiteral("offscreen_suppressed"))
        return true;
    // A live segment settles the question alone: with its flag off, even an idle time above the
    // threshold gives false.
    if (liveSegment)
        return liveSegment->isOffscreen;
    return idleSec.value_or(0) >= idleThreshold;
}

QString TimeCaptureHealth::offscreenSuppressedDetail() const
{
    // The idle time wins whenever it is present, even at 0; the segment's duration stands in for
    // it, and with neither the text reads "0m".
    double seconds = 0;
    if (idleSec)
        seconds = static_cast<double>(*idleSec);
    else if (liveSegment)
        seconds = static_cast<double>(liveSegment->durationSec);
    const QString d = formatDuration(seconds);
    const QString app = trimmedText(appName);
    // An application name that itself reads "离屏" names no real window in front, so it takes the
    // short form as a blank name does.
    if (app.isEmpty() || app == QStringLiteral("离屏"))
        return QStringLiteral("已离屏 ") + d + QStringLiteral(" · 未继续记账");
    return QStringLiteral("已离屏 ") + d + QStringLiteral(" · 前台停在") + app + QStringLiteral("，未继续记账");
}

bool TimeCaptureHealth::isSelfForeground() const
{
    // One matching id or name is enough, so a reading with an unknown id still counts by its name.
    return bundleID == QLatin1String(kAppBundleID) || bundleID == QLatin1String(kCaptureAgentBundleID) ||
        appName == QStringLiteral("Kovalt") || appName == QStringLiteral("Kovalt Dev") ||
        appName == QStringLiteral("chronel");
}

std::optional<TimeCaptureHealthIssue> TimeCaptureHealth::issue(const std::optional<TimeCaptureHealth>& health,
                                                               const QDateTime& now)
{
    // The order matters: the later checks dereference the reading, and a stale file's permission
    // flag may be out of date, so staleness is reported first.
    if (!health)
        return TimeCaptureHealthIssue::Missing;
    if (!health->isFresh(now))
        return TimeCaptureHealthIssue::Stale;
    if (!health->accessibilityTrusted)
        return TimeCaptureHealthIssue::Accessibility;
    return std::nullopt;
}

QString TimeCaptureHealth::formatDuration(double seconds)
{
    // The seconds are already whole minutes when compactMinutes gets them, so its own rounding
    // changes nothing: 5400 s becomes 90 and reads "1h30m".
    return compactMinutes(static_cast<double>(roundedMinutes(seconds)));
}

QString TimeCaptureHealth::filePath()
{
    // The generic cache folder is shared between applications; CacheLocation would add this
    // application's own name to the path and miss the agent's folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/chronel/health.json");
}

std::optional<TimeCaptureHealth> TimeCaptureHealth::read(const QString& path)
{
    // A pipe at the file's place is refused without a read: it would park a worker on every poll.
    const CappedFile read = readFileCappedNow(path, kMaxFileSize);
    const auto* bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return std::nullopt;
    // Whatever the decoder throws ends here, so a damaged file looks the same to callers as a
    // missing one and no exception leaves the worker.
    try {
        return kovalt::decode<TimeCaptureHealth>(*bytes);
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<TimeCaptureHealth>> TimeCaptureHealth::load(QString path)
{
    // The worker gets its own copy of the path and so does not depend on the coroutine's frame.
    QFuture<std::optional<TimeCaptureHealth>> future = QtConcurrent::run([path] { return read(path); });
    std::optional<TimeCaptureHealth> result = co_await future;
    co_return result;
}

QCoro::Task<bool> TimeCaptureHealth::restartAgent(ServiceManager& services)
{
    // The worker holds a plain pointer, so the service manager must outlive the restart.
    ServiceManager* manager = &services;
    QFuture<bool> future = QtConcurrent::run([manager] {
        // An unavailable manager gives false without a restart being tried.
        return manager->isAvailable() && manager->restart(QString::fromLatin1(kCaptureAgentUnit));
    });
    const bool ok = co_await future;
    co_return ok;
}

} // namespace kovalt
