// SPDX-License-Identifier: MIT
// What the shared body widgets show, worked out from their inputs: ring geometry, the tile's change
// badge, the trend chart's value range and labels, macro bars, the food and workout rows' texts.
// QtCore only: colours are given as roles, which the widgets map to the body palette.
#pragma once

#include "core/records/BodyDomainModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/FitnessModels.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

//! What a body colour stands for; the widgets map each to its BodyPalette member.
enum class BodyRole { Intake, Move, Exercise, Protein, Carb, Fat, Weight, Heart, Sleep, Steps };

//! Day keys of the body screens: "yyyy-MM-dd", the Gregorian calendar whatever the locale.
namespace BodyDateHelpers {
QString ymd(const QDate& day);
//! The day of a key; none for anything but "yyyy-MM-dd".
std::optional<QDate> parseYmd(QStringView key);
} // namespace BodyDateHelpers

// ---- activity rings -------------------------------------------------------------------------------

//! Radius of the ring at `index` (0 outermost) on a canvas `width` wide; not drawn when ≤ 0.
double ringRadius(double width, double lineWidth, double spacing, int index);
//! The arc of a progress, in degrees clockwise from the top: a full ring from 1 on, none at or
//! below 0 or for a value that is not a number.
double ringSweep(double progress);

//! The square in the rings' middle and the sizes of its two texts.
struct RingCenter {
    double inner = 0;       //!< radius of the innermost ring's inner edge
    double side = 0;        //!< side of the centre square
    double valueFont = 0;   //!< pixel size of the figure
    double captionFont = 0; //!< pixel size of the caption
};
//! With no rings the centre is worked out as for one.
RingCenter ringCenter(double diameter, double lineWidth, double spacing, int ringCount);

// ---- metric tile ----------------------------------------------------------------------------------

//! The tile's change badge: an arrow, the size of the change, good or bad.
struct DeltaBadge {
    bool up = false;
    QString figure; //!< the magnitude; the arrow carries the sign
    bool good = false;
};
//! None when there is no change, or it is no larger than 0.0001 (or not a number). `deltaGood`
//! says whether a change is good; without it an increase is.
std::optional<DeltaBadge> deltaBadge(std::optional<double> delta, const std::function<bool(double)>& deltaGood = {});

// ---- trend chart ----------------------------------------------------------------------------------

//! The value range of a trend: 12 % of the span above and below, a flat series 5 % of its value
//! (at least 1). Values that are not finite are left out; the range is always finite and ordered.
struct TrendDomain {
    double min = 0;
    double max = 1;
};
TrendDomain trendDomain(const std::vector<SeriesPoint>& points);
//! The finite points, in order: the ones a trend draws.
std::vector<SeriesPoint> drawablePoints(const std::vector<SeriesPoint>& points);
//! The empty state's message for a trend of `count` points; none from two points on.
std::optional<QString> trendEmptyMessage(std::size_t count);
//! A value-axis label: one fraction digit below 100, none from 100 up.
QString trendAxisLabel(double value);
//! "2025-03-07" → "3/7"; a key that is not three pieces comes back unchanged, a piece that is no
//! number counts as 0.
QString shortDate(const QString& key);
//! Which points carry a dot: those whose day is the last point's day.
std::vector<bool> trendDots(const std::vector<SeriesPoint>& points);
//! Labels for about `desired` of the points (the others empty), first point first.
QStringList trendDateLabels(const std::vector<SeriesPoint>& points, int desired = 4);

// ---- macro bars and food row ----------------------------------------------------------------------

struct MacroBarFill {
    double width = 0;    //!< of the fill, 4 px at least
    double opacity = 0;  //!< 1 over the target, else 0.85
    bool over = false;   //!< the value exceeds a positive target: the figures turn to the warning colour
};
inline constexpr double kMacroBarStub = 4;
MacroBarFill macroBarFill(double value, double target, double trackWidth);
//! "45 / 120g".
QString macroFigures(double value, double target, const QString& unit);

struct MacroBarSpec {
    QString name;
    double value = 0;
    double target = 0;
    BodyRole role = BodyRole::Carb;
    QString unit;
};
//! Carbohydrate, protein and fat, in that order.
std::array<MacroBarSpec, 3> macroBars(const NutritionTotals& totals, const BodyTargets& targets);

//! "蛋25 · 碳40 · 脂10" of the macros present (a present 0 counts); none when there are none.
std::optional<QString> macroMicro(const DietEntry& entry);
//! The quantity when present and not empty.
std::optional<QString> foodQuantity(const DietEntry& entry);
//! "520 kcal".
QString kcalText(double kcal);

// ---- workout row ----------------------------------------------------------------------------------

//! The symbol of a workout type by keyword rules; "figure.mixed.cardio" when none matches.
QString workoutIcon(const QString& type);
//! The detail line's parts: the duration, then the distance and the calories when present.
QStringList workoutDetails(const FitnessEntry& entry);

// ---- typed amounts --------------------------------------------------------------------------------

//! "请输入有效数字": what the metric, diet and workout editors say under a number they refuse.
QString invalidNumberText();
//! A text the usual C conversion reads as infinity or not-a-number ("inf", "nan", "1e309").
bool isNonFiniteNumberText(QStringView text);
//! A typed number the body editors refuse in place whatever else a field allows: one that is not
//! finite, or an amount below 0 (at 0 too with `zeroRefused`, as a weight). Read whole, as given.
bool isRefusedAmount(QStringView text, bool zeroRefused = false);

} // namespace kovalt
