// SPDX-License-Identifier: MIT
#include "app/kit/analysis/AnalysisWidgetsModel.h"

#include "app/kit/theme/ColorText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kovalt {

// Stateless arithmetic for the analysis widgets: bar widths, legend text and dimension colours,
// each computed from its arguments alone. Results that can have no answer come back as an empty
// optional.
std::vector<double> AnalysisMath::segmentWidths(const std::vector<double>& values, double width)
{
    double total = std::accumulate(values.begin(), values.end(), 0.0);
    // The negated test also catches a NaN total. For {0, 0} the floor avoids 0/0, so both widths
    // are 0.
    if (!(total >= 0.0001))
        total = 0.0001;
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(std::max(0.0, width * v / total));
    return out;
}

double AnalysisMath::breakdownFill(double fraction, double width)
{
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // A fraction of 0.005 on a width of 100 gives 0.5, which is raised to 2.
    return std::max(2.0, f * width);
}

std::optional<QString> AnalysisMath::percentText(double pct)
{
    const double r = std::round(pct);
    // The bound keeps the cast to qint64 below in range.
    if (!std::isfinite(r) || std::fabs(r) > 9e15)
        return std::nullopt;
    return QString::number(qint64(r)) + u'%';
}

std::optional<RgbColor> AnalysisMath::dimColor(const QString& name)
{
    const char16_t* hex = nullptr;
    if (name == u"推进")
        hex = u"#34c759";
    else if (name == u"应付")
        hex = u"#ffcc00";
    else if (name == u"维持")
        hex = u"#0a84ff";
    else if (name == u"消遣")
        hex = u"#ff9500";
    else if (name == u"睡眠")
        hex = u"#8e8e93";
    if (!hex)
        return std::nullopt;
    return parseHexColor(QStringView(hex));
}

} // namespace kovalt
