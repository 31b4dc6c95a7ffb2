// SPDX-License-Identifier: MIT
#include "app/time/TimeFmt.h"

#include <QLocale>
#include <QTimeZone>

namespace kovalt::TimeFmt {

namespace {

// Finds Monday-based week starts and writes dates as the texts the time screens share. The
// QDateTime weekStart builds on the QDate one, and weekLabel joins two md texts. The display texts
// use this one locale, made on first use, while ymd bypasses it so that keys stay independent of
// it.
const QLocale& chineseLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

} // namespace

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a Sunday
// 6. An invalid date comes back unchanged.
QDate weekStart(QDate day)
{
    // Monday by arithmetic: a Sunday-first locale would otherwise give the next Monday.
    return day.isValid() ? day.addDays(1 - day.dayOfWeek()) : day;
}

QDateTime weekStart(const QDateTime& at)
{
    const QDate monday = weekStart(at.date());
    QDateTime start(monday, QTime(0, 0), at.timeZone());
    if (!start.isValid())
        return at.date().startOfDay(at.timeZone());
    return start;
}

QString weekLabel(QDate start)
{
    QDate end = start.addDays(6);
    // Past the last date QDate can hold, the label shows the first day twice.
    if (!end.isValid())
        end = start;
    return md(start) + QStringLiteral(" \u2013 ") + md(end);
}

QString ymd(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString day(QDate day)
{
    return chineseLocale().toString(day, QStringLiteral("M月d日 ddd"));
}

QString month(QDate day)
{
    return chineseLocale().toString(day, QStringLiteral("yyyy年M月"));
}

QString md(QDate day)
{
    return chineseLocale().toString(day, QStringLiteral("M/d"));
}

} // namespace kovalt::TimeFmt
