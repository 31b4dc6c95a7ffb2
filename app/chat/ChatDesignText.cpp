// SPDX-License-Identifier: MIT
#include "app/chat/ChatDesignText.h"

#include <QLocale>

#include <cmath>

namespace kovalt::ChatDesignTokens {

QString subagentKindIcon(const QString& kind)
{
    const QString lower = kind.toLower();
    if (lower == u"cc" || lower == u"claude")
        return QStringLiteral("sparkle");
    if (lower == u"codex")
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    if (lower == u"browser-auto" || lower == u"browser")
        return QStringLiteral("safari");
    return QStringLiteral("cpu");
}

// Elapsed time decides below 24 hours, calendar days only after that: something from 23 hours ago
// reads "23小时前" even though its date is yesterday's.
QString relativeTime(const QDateTime& date, const QDateTime& now, const QTimeZone& zone)
{
    const double interval = static_cast<double>(date.msecsTo(now)) / 1000.0;
    // A date later than now gives a negative interval and ends here too.
    if (interval < 60)
        return QStringLiteral("刚刚");
    if (interval < 3600)
        return QString::number(static_cast<qint64>(std::trunc(interval / 60))) + QStringLiteral("分钟前");
    if (interval < 86400)
        return QString::number(static_cast<qint64>(std::trunc(interval / 3600))) + QStringLiteral("小时前");

    const QDate day = date.toTimeZone(zone).date();
    // With now at Wednesday 20:00, Tuesday 10:00 is 34 hours back and gets "昨天".
    if (day == now.toTimeZone(zone).date().addDays(-1))
        return QStringLiteral("昨天");

    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Whole 24-hour spans, rounded down: 6 days 23 hours counts as 6 and shows the weekday, 7 days
    // shows the date.
    const auto days = static_cast<qint64>(std::trunc(interval / 86400));
    if (days > 6)
        return chinese.toString(day, QStringLiteral("M月d日"));
    return chinese.toString(day, QStringLiteral("ddd"));
}

} // namespace kovalt::ChatDesignTokens
