// SPDX-License-Identifier: MIT
#include "app/kit/analysis/AnalysisRange.h"

#include "app/kit/text/ViewModifiers.h"
#include "core/Clock.h"

#include <cstdlib>

namespace kovalt {

QDate AnalysisDate::today(const Clock& clock)
{
    // Local time must come before date(): at UTC+2, 23:30 UTC is already 01:30 of the next day.
    return clock.now().toLocalTime().date();
}

QDate AnalysisDate::startOfWeek(const QDate& day)
{
    // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so Monday moves by 0, Wednesday by -2 and
    // Sunday by -6.
    return day.addDays(1 - day.dayOfWeek());
}

QDate AnalysisDate::startOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QString AnalysisDate::iso(const QDate& day)
{
    return DSDate::iso(day);
}

std::optional<QDate> AnalysisDate::parseIso(QStringView text)
{
    return DSDate::parseISO(text);
}

QString AnalysisFmt::hm(qint64 minutes)
{
    // The sign is put in front of the positive text, so -75 gives "-1h15m" and the division below
    // only sees counts from 0 up.
    if (minutes < 0)
        return u'-' + hm(-minutes);
    const qint64 h = minutes / 60;
    const qint64 r = minutes - 60 * h;
    // Under an hour h is 0 and r is the whole count, so 0 gives "0m". Hours are not folded into
    // days: 1440 gives "24h".
    if (minutes < 60)
        return QString::number(r) + u'm';
    if (r == 0)
        return QString::number(h) + u'h';
    return QString::number(h) + u'h' + QString::number(r) + u'm';
}

// These names are also keys: isLit and presetFromRaw compare labels with them exactly, so a label
// with any other wording counts as custom.
QString AnalysisRange::rawValue(Preset preset)
{
    switch (preset) {
    case Preset::ThisWeek:
        return QStringLiteral("本周");
    case Preset::ThisMonth:
        return QStringLiteral("本月");
    case Preset::Last30:
        break;
    }
    return QStringLiteral("近 30 天");
}

std::optional<AnalysisRange::Preset> AnalysisRange::presetFromRaw(const QString& raw)
{
    for (Preset p : allPresets) {
        if (rawValue(p) == raw)
            return p;
    }
    return std::nullopt;
}

// Each preset ends today, not at the end of its week or month: on a Wednesday ThisWeek covers
// three days. For 30 March, Last30 starts on 1 March.
AnalysisRange AnalysisRange::preset(Preset preset, const QDate& today)
{
    QDate from = today;
    switch (preset) {
    case Preset::ThisWeek:
        from = AnalysisDate::startOfWeek(today);
        break;
    case Preset::ThisMonth:
        from = AnalysisDate::startOfMonth(today);
        break;
    case Preset::Last30:
        from = today.addDays(-29); // 30 calendar days counting today, whatever daylight saving does
        break;
    }
    return {from, today, rawValue(preset)};
}

std::optional<AnalysisRange> AnalysisRange::fromPayload(const appstate::AnalysisRange& payload)
{
    const std::optional<QDate> first = AnalysisDate::parseIso(payload.fromISO);
    if (!first)
        return std::nullopt;
    const std::optional<QDate> last = AnalysisDate::parseIso(payload.toISO);
    if (!last)
        return std::nullopt;
    // The label is kept as handed over, so a preset name lights that preset's pill even if the
    // days differ from the preset's.
    return AnalysisRange{*first, *last, payload.label};
}

// Picking 15 March and then 1 March gives 1 to 15 March; the same day twice gives a range of one
// day. The label with the arrow matches no preset name, which makes isCustom() true.
AnalysisRange AnalysisRange::custom(const QDate& a, const QDate& b)
{
    const QDate lo = std::min(a, b);
    const QDate hi = std::max(a, b);
    return {lo, hi, AnalysisDate::iso(lo) + QStringLiteral(" → ") + AnalysisDate::iso(hi)};
}

QString AnalysisRange::shortMD(const QDate& day)
{
    return QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
}

QString AnalysisRange::customPillText() const
{
    if (!isCustom())
        return QStringLiteral("自定义");
    // The year is left out, so a range across New Year reads like "12/30–1/2".
    return shortMD(from) + QStringLiteral("–") + shortMD(to);
}

} // namespace kovalt
