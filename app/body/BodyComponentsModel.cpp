// SPDX-License-Identifier: MIT
#include "app/body/BodyComponentsModel.h"

#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/text/FixedDecimals.h"
#include "core/records/BodyFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace kovalt {

namespace BodyDateHelpers {
// Turns numbers, day keys and records into geometry, value ranges and finished texts, keeping no
// state between calls. Input that cannot be shown mostly becomes a drawable fallback or an empty
// optional instead of an error. The trend functions lean on each other: trendDomain filters
// through drawablePoints, and trendDateLabels shortens its keys with shortDate. The checks on
// typed amounts go by stages: words for infinity and NaN, then numbers too large for a double, and
// only then the sign.
QString ymd(const QDate& day)
{
    return AnalysisDate::iso(day);
}

std::optional<QDate> parseYmd(QStringView key)
{
    return AnalysisDate::parseIso(key);
}
} // namespace BodyDateHelpers

// ---- activity rings -------------------------------------------------------------------------------

double ringRadius(double width, double lineWidth, double spacing, int index)
{
    // The radius runs to the middle of the stroke, which is why half a line width comes off: the
    // outermost ring's outer edge then just touches the canvas edge.
    return width / 2 - lineWidth / 2 - (lineWidth + spacing) * index;
}

double ringSweep(double progress)
{
    // NaN needs its own test: it is not <= 0, and min would return it, passing it on to the
    // painter's rounding.
    if (std::isnan(progress) || progress <= 0)
        return 0;
    return std::min(progress, 1.0) * 360;
}

RingCenter ringCenter(double diameter, double lineWidth, double spacing, int ringCount)
{
    const int n = std::max(ringCount, 1);
    RingCenter c;
    // The innermost ring's stroke radius less half a line. For a diameter of 100, a line of 10, a
    // spacing of 2 and three rings: 50 - 10 - 24 = 16, which gives a side of 26 and both fonts at
    // their floors, 14 and 9.
    c.inner = diameter / 2 - lineWidth - (n - 1) * (lineWidth + spacing);
    // The 6 leaves 3 free on each side. With many or thick rings inner can fall below 0; the floor
    // of 24 still gives the texts a square, which then overlaps the rings.
    c.side = std::max(2 * c.inner - 6, 24.0);
    c.valueFont = std::max(14.0, 0.36 * c.side);
    c.captionFont = std::max(9.0, 0.15 * c.side);
    return c;
}

// ---- metric tile ----------------------------------------------------------------------------------

std::optional<DeltaBadge> deltaBadge(std::optional<double> delta, const std::function<bool(double)>& deltaGood)
{
    // Written as a negated "greater than" so that NaN, for which the comparison is false, gives no
    // badge either.
    if (!delta || !(std::abs(*delta) > 0.0001))
        return std::nullopt;
    const double magnitude = std::abs(*delta);
    DeltaBadge badge;
    badge.up = *delta > 0;
    // The digits follow the unrounded magnitude: 3.4 gets one fraction digit, 12 gets none.
    badge.figure = BodyFormat::grouped(magnitude, magnitude < 10 ? 1 : 0);
    // deltaGood receives the signed change, not the magnitude, so a caller can count a fall as
    // good.
    badge.good = deltaGood ? deltaGood(*delta) : *delta > 0;
    return badge;
}

// ---- trend chart ----------------------------------------------------------------------------------

std::vector<SeriesPoint> drawablePoints(const std::vector<SeriesPoint>& points)
{
    std::vector<SeriesPoint> finite;
    std::copy_if(points.begin(), points.end(), std::back_inserter(finite),
                 [](const SeriesPoint& p) { return std::isfinite(p.value); });
    return finite;
}

TrendDomain trendDomain(const std::vector<SeriesPoint>& points)
{
    // Filtered first because a NaN would break the ordering minmax_element relies on. With no
    // finite point left, 0 and 1 stand in and the padded range is -0.12 to 1.12.
    const std::vector<SeriesPoint> finite = drawablePoints(points);
    double lo = 0;
    double hi = 1;
    if (!finite.empty()) {
        const auto [least, most] = std::minmax_element(finite.begin(), finite.end(),
                                                       [](const SeriesPoint& a, const SeriesPoint& b) { return a.value < b.value; });
        lo = least->value;
        hi = most->value;
    }
    // Only a flat series uses this: at 70 it pads by 3.5, giving 66.5 to 73.5; at 8, at 0 or below
    // 0 it pads by 1. A series from 60 to 70 pads by 1.2 instead.
    const double flat = hi == lo ? std::max(hi * 0.05, 1.0) : 0;
    double pad = std::max((hi - lo) * 0.12, flat);
    if (!std::isfinite(pad)) // a span beyond the doubles: no room to pad
        pad = 0;
    constexpr double most = std::numeric_limits<double>::max();
    // Adding the pad can overflow to infinity near the largest double; the clamp brings the edge
    // back to a finite value.
    TrendDomain domain{std::clamp(lo - pad, -most, most), std::clamp(hi + pad, -most, most)};
    // A flat series at -1e17 shows the need: doubles there lie 16 apart, so a pad of 1 is rounded
    // away and both edges stay equal. One step of nextafter separates them again.
    if (!(domain.min < domain.max)) // at the doubles' ends padding cannot move the edges
        domain = {std::nextafter(lo, -most), std::nextafter(hi, most)};
    return domain;
}

std::optional<QString> trendEmptyMessage(std::size_t count)
{
    if (count == 0)
        return QStringLiteral("还没有记录");
    if (count == 1)
        return QStringLiteral("至少需要两天数据");
    return std::nullopt;
}

QString trendAxisLabel(double value)
{
    return BodyFormat::grouped(value, value < 100 ? 1 : 0);
}

namespace {
// A whole number as the key's reader takes it: digits with an optional "+"; anything else is 0.
qint64 keyNumber(const QString& piece)
{
    const QString digits = piece.startsWith(u'+') ? piece.mid(1) : piece;
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow.
    if (digits.isEmpty() || digits.size() > 18)
        return 0;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return 0;
    return digits.toLongLong();
}
} // namespace

QString shortDate(const QString& key)
{
    // Empty pieces are dropped before the count, so "2025--03-07" also gives "3/7". The year is
    // not examined, and the round trip through a number is what strips leading zeros.
    const QStringList pieces = key.split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return key;
    return QString::number(keyNumber(pieces[1])) + u'/' + QString::number(keyNumber(pieces[2]));
}

std::vector<bool> trendDots(const std::vector<SeriesPoint>& points)
{
    std::vector<bool> dots;
    // back() is read only inside the loop, so an empty list is fine. Several points on the last
    // day each get a dot.
    for (const SeriesPoint& p : points)
        dots.push_back(p.date == points.back().date);
    return dots;
}

QStringList trendDateLabels(const std::vector<SeriesPoint>& points, int desired)
{
    // Division rounded up: 10 points with 4 desired give a step of 3 and labels at 0, 3, 6 and 9,
    // while 9 points give only three labels. A desired count below 1 is taken as 1, which also
    // avoids dividing by zero.
    const std::size_t every = std::max<std::size_t>(1, (points.size() + std::size_t(std::max(desired, 1)) - 1)
                                                           / std::size_t(std::max(desired, 1)));
    QStringList labels;
    // One entry per point, empty where unlabelled, so that labels and points share their indexes.
    for (std::size_t i = 0; i < points.size(); ++i)
        labels << (i % every == 0 ? shortDate(points[i].date) : QString());
    return labels;
}

// ---- macro bars and food row ----------------------------------------------------------------------

MacroBarFill macroBarFill(double value, double target, double trackWidth)
{
    MacroBarFill fill;
    const double ratio = target > 0 ? value / target : 0;
    // Strictly above: a value equal to its target fills the track but keeps the lower opacity.
    fill.over = target > 0 && value > target;
    fill.opacity = fill.over ? 1.0 : 0.85;
    const double width = ratio > 1 ? trackWidth : trackWidth * ratio;
    // On a track of 200, 45 of 120 gives 75 and 150 of 120 gives the full 200. A target of 0, a
    // negative value or a NaN ends at the stub, which also wins over a track narrower than itself.
    fill.width = std::isfinite(width) ? std::max(width, kMacroBarStub) : kMacroBarStub;
    return fill;
}

QString macroFigures(double value, double target, const QString& unit)
{
    return BodyFormat::grouped(value, 0) + QStringLiteral(" / ") + BodyFormat::grouped(target, 0) + unit;
}

std::array<MacroBarSpec, 3> macroBars(const NutritionTotals& totals, const BodyTargets& targets)
{
    const QString grams = QStringLiteral("g");
    return {MacroBarSpec{QStringLiteral("碳水"), totals.carb_g, targets.carb_target_g, BodyRole::Carb, grams},
            MacroBarSpec{QStringLiteral("蛋白质"), totals.protein_g, targets.protein_target_g, BodyRole::Protein, grams},
            MacroBarSpec{QStringLiteral("脂肪"), totals.fat_g, targets.fat_target_g, BodyRole::Fat, grams}};
}

std::optional<QString> macroMicro(const DietEntry& entry)
{
    QStringList parts;
    // Holds pointers to the entry's own fields, hence the double dereference below: first the
    // pointer, then the optional.
    const std::pair<const char16_t*, const std::optional<double>*> macros[] = {
        {u"蛋", &entry.protein_g}, {u"碳", &entry.carb_g}, {u"脂", &entry.fat_g}};
    for (const auto& [mark, grams] : macros)
        if (grams->has_value())
            parts << QString::fromUtf16(mark) + BodyFormat::grouped(**grams, 0);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> foodQuantity(const DietEntry& entry)
{
    if (!entry.quantity_desc || entry.quantity_desc->isEmpty())
        return std::nullopt;
    return entry.quantity_desc;
}

QString kcalText(double kcal)
{
    return BodyFormat::grouped(kcal, 0) + QStringLiteral(" kcal");
}

// ---- workout row ----------------------------------------------------------------------------------

QString workoutIcon(const QString& type)
{
    struct Rule {
        QStringList chinese; //!< looked for in the type as written
        QStringList latin;   //!< looked for in the lower-case type
        QString symbol;
    };
    static const Rule rules[] = {
        {{QStringLiteral("跑")}, {QStringLiteral("run")}, QStringLiteral("figure.run")},
        {{QStringLiteral("力量"), QStringLiteral("举")}, {QStringLiteral("strength"), QStringLiteral("gym")},
         QStringLiteral("dumbbell.fill")},
        {{QStringLiteral("游泳")}, {QStringLiteral("swim")}, QStringLiteral("figure.pool.swim")},
        {{QStringLiteral("骑")}, {QStringLiteral("cycl"), QStringLiteral("bike")}, QStringLiteral("figure.outdoor.cycle")},
        {{QStringLiteral("瑜伽")}, {QStringLiteral("yoga")}, QStringLiteral("figure.yoga")},
        {{QStringLiteral("球")}, {QStringLiteral("ball")}, QStringLiteral("figure.basketball")},
        {{QStringLiteral("走"), QStringLiteral("步行")}, {QStringLiteral("walk")}, QStringLiteral("figure.walk")},
        {{QStringLiteral("间歇")}, {QStringLiteral("hiit")}, QStringLiteral("figure.highintensity.intervaltraining")},
    };
    const QString lower = type.toLower();
    const auto hit = [](const QStringList& keys, const QString& text) {
        return std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return text.contains(k); });
    };
    // The first match wins, so the table's order matters: "walk and run" gets figure.run because
    // that rule comes before walking. Keys match anywhere in the text, which is how "cycl" finds
    // "Cycling".
    for (const Rule& rule : rules)
        if (hit(rule.chinese, type) || hit(rule.latin, lower))
            return rule.symbol;
    return QStringLiteral("figure.mixed.cardio");
}

QStringList workoutDetails(const FitnessEntry& entry)
{
    QStringList parts{BodyFormat::minutesHM(entry.duration_min)};
    if (entry.distance_km)
        parts << BodyFormat::grouped(*entry.distance_km, 1) + QStringLiteral(" km");
    if (entry.calories_kcal)
        parts << kcalText(*entry.calories_kcal);
    return parts;
}

// ---- typed amounts --------------------------------------------------------------------------------

namespace {

//! "inf", "infinity" and "nan" with an optional sign, in any letter case.
bool isNonFiniteWord(QStringView text)
{
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        text = text.mid(1);
    // The whole text has to equal a word, so "info" does not count.
    for (const QStringView word : {QStringView(u"inf"), QStringView(u"infinity"), QStringView(u"nan")}) {
        if (text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

//! A number in C notation too large for a double ("1e309", 400 digits).
bool overflowsDouble(QStringView text)
{
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes no leading "+", and the sign has no bearing on whether the size overflows.
    if (begin != end && (*begin == '+' || *begin == '-'))
        ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars reports the same error for numbers too large and too small, so the rest has to
    // tell them apart. Text left over after the number means it is not one as a whole.
    if (ec != std::errc::result_out_of_range || ptr != end)
        return false;
    // Out of range both ways: it overflows when its decimal magnitude is positive.
    const char* exponent = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
    long long power = 0;
    if (exponent != end) {
        const char* digits = exponent + 1;
        if (digits != end && *digits == '+')
            ++digits;
        // The form was already accepted above, so a failure here comes from the exponent's size,
        // and its sign decides: a huge negative one means a number close to 0.
        if (std::from_chars(digits, end, power).ec != std::errc())
            return digits != end && *digits != '-'; // an exponent beyond 64 bits
    }
    const char* point = std::find(begin, exponent, '.');
    const char* firstDigit = std::find_if(begin, exponent, [](char c) { return c >= '1' && c <= '9'; });
    if (firstDigit == exponent)
        return false;
    // The power of ten of the first significant digit.
    const long long magnitude = firstDigit < point ? (point - firstDigit - 1) : -(firstDigit - point);
    // "1e309" has magnitude 0 and power 309, so it overflows; "0.001e-400" has -3 and -400, so it
    // does not. Adding as doubles keeps a power near the 64-bit limit from overflowing the sum.
    return double(magnitude) + double(power) > 0;
}

} // namespace

QString invalidNumberText()
{
    return QStringLiteral("请输入有效数字");
}

bool isNonFiniteNumberText(QStringView text)
{
    return isNonFiniteWord(text) || overflowsDouble(text);
}

bool isRefusedAmount(QStringView text, bool zeroRefused)
{
    if (isNonFiniteNumberText(text))
        return true;
    // A text that yields no value is not refused here, so false does not mean the text is a
    // number.
    const std::optional<double> value = readCNumber(text);
    // −0 reads as an amount of 0.
    return value && (*value < 0 || (zeroRefused && *value == 0));
}

} // namespace kovalt
