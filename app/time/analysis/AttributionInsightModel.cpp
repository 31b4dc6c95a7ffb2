// SPDX-License-Identifier: MIT
#include "app/time/analysis/AttributionInsightModel.h"

#include "app/kit/text/FixedDecimals.h"

#include <algorithm>
#include <cmath>

namespace kovalt {

// Turns one attribution response into the strings, tones and widths the insight cards draw. Every
// method is a pure function of its arguments, so calls may come in any order. The tone from tone()
// also decides whether correlationRow() dims its coefficient, which keeps row colour and text in
// step.
QString AttributionInsightModel::observation(const AttributionResponse& a)
{
    if (!a.attribution_hint.isEmpty())
        return a.attribution_hint;
    return QStringLiteral("数据不足（需 ≥3 天睡眠记录）");
}

QString AttributionInsightModel::observationFootnote(const AttributionResponse& a)
{
    return QStringLiteral("相关提示，非因果 · n=") + QString::number(a.n_days) + QStringLiteral("天");
}

std::optional<std::pair<QString, QString>> AttributionInsightModel::thresholdLines(const AttributionResponse& a)
{
    if (!showsScatter(a) || !a.sleep_threshold)
        return std::nullopt;
    const SleepThreshold& t = *a.sleep_threshold;
    // Both lines use this one text, so they name the same limit.
    const QString hours = fixedDecimals(t.threshold_h, 0);
    return std::pair{QStringLiteral("睡 <") + hours + QStringLiteral("h 时推进均值 ") +
                         QString::number(t.low_sleep_avg_push) + QStringLiteral("min"),
                     QStringLiteral("睡 ≥") + hours + QStringLiteral("h 时推进均值 ") +
                         QString::number(t.normal_sleep_avg_push) + QStringLiteral("min（共 ") +
                         QString::number(t.low_sleep_days) + QStringLiteral(" 次低睡眠）")};
}

CorrelationTone AttributionInsightModel::tone(double r)
{
    // The limit itself is not weak: 0.3 is Positive, -0.3 is Negative and 0.29 is Weak.
    if (std::fabs(r) < kSignificant)
        return CorrelationTone::Weak;
    return r >= 0 ? CorrelationTone::Positive : CorrelationTone::Negative;
}

CorrelationRowTexts AttributionInsightModel::correlationRow(const CorrelationItem& item)
{
    // "%+.2f": the sign is always written.
    const QString digits = fixedDecimals(item.r, 2);
    // A negative number brings its own sign: 0.3 becomes "+0.30" and -0.45 stays "-0.45".
    const QString signedText = digits.startsWith(u'-') ? digits : u'+' + digits;
    const CorrelationTone t = tone(item.r);
    return {factorLabel(item.factor), QStringLiteral("r = ") + signedText,
            QStringLiteral("(n=") + QString::number(item.n) + u')', t, t == CorrelationTone::Weak};
}

double AttributionInsightModel::barWidth(double r, double width)
{
    // A non-finite r counts as 0 and |r| above 1 fills the track. In a track of 200, r = -0.5
    // gives 100, and r = 0 gives the minimum of 2.
    const double fraction = std::isfinite(r) ? std::min(1.0, std::fabs(r)) : 0.0;
    return std::max(kMinimumBar, fraction * width);
}

QString AttributionInsightModel::sleepAxisText(double hours)
{
    return fixedDecimals(hours, 1);
}

QString AttributionInsightModel::pushAxisText(double minutes)
{
    if (minutes < 60)
        return QString::number(minutes, 'g', 15) + u'm';
    // Part hours are cut off, not rounded: both 60 and 90 minutes read "1h".
    return QString::number(std::trunc(minutes / 60), 'f', 0) + u'h';
}

} // namespace kovalt
