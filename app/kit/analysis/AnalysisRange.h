// SPDX-License-Identifier: MIT
// The span of days an analysis screen shows: presets, the range handed over by another screen,
// the custom range, day helpers and the compact duration text. QtCore only; days are QDate in the
// device's calendar and time zone.
#pragma once

#include "core/records/NavIntent.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace kovalt {

class Clock;

struct AnalysisDate {
    //! Today in the device's time zone.
    static QDate today(const Clock& clock);
    //! The Monday on or before `day`, whatever the locale's first weekday.
    static QDate startOfWeek(const QDate& day);
    //! The first of `day`'s month.
    static QDate startOfMonth(const QDate& day);
    //! "yyyy-MM-dd".
    static QString iso(const QDate& day);
    //! A day "yyyy-MM-dd" (none for anything else).
    static std::optional<QDate> parseIso(QStringView text);
};

struct AnalysisFmt {
    //! Minutes as "59m", "1h", "1h1m", "24h"; a negative count gets a leading minus.
    static QString hm(qint64 minutes);
};

struct AnalysisRange {
    enum class Preset { ThisWeek, ThisMonth, Last30 };
    static constexpr std::array<Preset, 3> allPresets{Preset::ThisWeek, Preset::ThisMonth, Preset::Last30};

    QDate from;    //!< first day
    QDate to;      //!< last day, included
    QString label; //!< the range's name; decides which pill is lit

    bool operator==(const AnalysisRange&) const = default;

    //! "本周", "本月", "近 30 天".
    static QString rawValue(Preset preset);
    static std::optional<Preset> presetFromRaw(const QString& raw);
    //! The preset's range for `today`.
    static AnalysisRange preset(Preset preset, const QDate& today);
    //! The days handed over by another screen; none when either day is not "yyyy-MM-dd". The
    //! days are taken as given (not reordered).
    static std::optional<AnalysisRange> fromPayload(const appstate::AnalysisRange& payload);
    //! The range of two picked days in either order, labelled "yyyy-MM-dd → yyyy-MM-dd".
    static AnalysisRange custom(const QDate& a, const QDate& b);

    //! True when `label` is none of the preset names (the custom pill is lit).
    bool isCustom() const { return !presetFromRaw(label); }
    bool isLit(Preset p) const { return label == rawValue(p); }
    //! The custom pill's text: "3/1–3/15" when the range is custom, else "自定义".
    QString customPillText() const;
    //! "M/d" without leading zeros.
    static QString shortMD(const QDate& day);
};

} // namespace kovalt
