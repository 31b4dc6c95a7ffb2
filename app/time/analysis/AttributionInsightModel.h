// SPDX-License-Identifier: MIT
// What the attribution insight shows of the backend's answer: which of its three cards appear,
// their texts, and the colour role and bar of each correlation. Nothing is computed beyond the
// formats. QtCore only.
#pragma once

#include "core/records/AttributionModels.h"

#include <QString>

#include <optional>

namespace kovalt {

//! How a correlation row is coloured: weak (|r| < 0.3) gray300, else success or warning by sign.
enum class CorrelationTone { Weak, Positive, Negative };

struct CorrelationRowTexts {
    QString label;       //!< the factor's name, or its key as sent
    QString coefficient; //!< "r = +0.30"
    QString samples;     //!< "(n=12)"
    CorrelationTone tone;
    //! The coefficient is drawn dimmed (gray400) when weak, else in the main text colour.
    bool dimmed;

    bool operator==(const CorrelationRowTexts&) const = default;
};

struct AttributionInsightModel {
    static constexpr double kSignificant = 0.3;
    static constexpr std::size_t kScatterMinimum = 3;
    static constexpr double kMinimumBar = 2;

    //! The observation: the server's hint, or "数据不足（需 ≥3 天睡眠记录）" (dimmed) without one.
    static QString observation(const AttributionResponse& a);
    static bool observationDimmed(const AttributionResponse& a) { return a.attribution_hint.isEmpty(); }
    //! "相关提示，非因果 · n=12天".
    static QString observationFootnote(const AttributionResponse& a);

    //! The scatter card needs three points; its threshold note needs the card and a threshold.
    static bool showsScatter(const AttributionResponse& a) { return a.sleep_vs_push.size() >= kScatterMinimum; }
    static bool showsCorrelations(const AttributionResponse& a) { return !a.correlations.empty(); }
    //! "睡 <7h 时推进均值 …min" and "睡 ≥7h 时推进均值 …min（共 N 次低睡眠）"; none without
    //! a threshold or without the scatter card.
    static std::optional<std::pair<QString, QString>> thresholdLines(const AttributionResponse& a);

    static CorrelationTone tone(double r);
    static CorrelationRowTexts correlationRow(const CorrelationItem& item);
    //! The strength bar's fill in a track `width` wide: |r| of it, at least 2.
    static double barWidth(double r, double width);

    //! The scatter's axes: hours with one decimal; minutes below 60 as "30m", from 60 on as whole
    //! hours "1h".
    static QString sleepAxisText(double hours);
    static QString pushAxisText(double minutes);
};

} // namespace kovalt
