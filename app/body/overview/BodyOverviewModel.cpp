// SPDX-License-Identifier: MIT
#include "app/body/overview/BodyOverviewModel.h"

#include "core/records/AnyCodableValue.h"
#include "core/records/BodyFormat.h"
#include "core/store/Detach.h"

#include <QLocale>
#include <QPointer>

#include <cmath>

namespace kovalt {

namespace {

// Turns the store's body overview into the figures, texts and colour roles a page draws, and runs
// the reloads that keep it current. The free functions work from their arguments alone and keep no
// state. The model object holds a loading flag, an error text and the change counter it last saw;
// the overview itself stays in the store and is read through it. A reload is a coroutine that sets
// the flags, emits changed(), awaits the store's refresh, then settles the flags and emits again.
constexpr double kMinimumMoveTarget = 300;
constexpr double kMoveShare = 0.25;

//! `value` / `target`; 0 when the target is not above 0.
double fraction(double value, double target)
{
    return target > 0 ? value / target : 0;
}

} // namespace

// A target of 2000 gives 500, while 1000 gives 250 and so 300. Zero, negative and NaN targets end
// at 300 too, so energyRings() can divide by the result without fraction()'s zero check.
double moveTarget(double calorieTarget)
{
    const double quarter = calorieTarget * kMoveShare;
    return quarter > kMinimumMoveTarget ? quarter : kMinimumMoveTarget;
}

std::array<EnergyRing, 3> energyRings(const BodyOverview& overview)
{
    const BodyTargets& targets = overview.targets;
    const OverviewMetrics& metrics = overview.today_metrics;
    // With a calorie target of 2000, 250 kcal of active energy gives 250 / 500 = 0.5; a missing
    // reading counts as 0.
    const double move = metrics.active_energy_kcal
        ? *metrics.active_energy_kcal / moveTarget(targets.calorie_target_kcal)
        : 0;
    return {EnergyRing{fraction(overview.energy_balance.in_kcal, targets.calorie_target_kcal), BodyRole::Intake,
                       QStringLiteral("fork.knife")},
            EnergyRing{move, BodyRole::Move, QStringLiteral("flame.fill")},
            EnergyRing{fraction(metrics.exercise_min.value_or(0), targets.exercise_target_min), BodyRole::Exercise,
                       QStringLiteral("figure.run")}};
}

QString netLabel(double value)
{
    // Rounding first: a balance beyond the integers has no whole-number text.
    const double whole = std::round(value);
    // The range is half open because a signed 64-bit integer reaches -2^63 but stops one short of
    // 2^63.
    if (!std::isfinite(whole) || whole < -kTwo63 || whole >= kTwo63)
        return QStringLiteral("—");
    const QString text = BodyFormat::grouped(whole, 0);
    // The sign follows the rounded number: 0.4 becomes 0 and gets no plus, 0.5 becomes 1 and reads
    // "+1".
    return whole >= 1 ? u'+' + text : text;
}

std::array<EnergyLegendRow, 3> energyLegend(const BodyOverview& overview)
{
    const EnergyBalance& balance = overview.energy_balance;
    return {EnergyLegendRow{QStringLiteral("摄入"), kcalText(balance.in_kcal), BodyRole::Intake},
            EnergyLegendRow{QStringLiteral("消耗"), kcalText(balance.out_kcal), BodyRole::Move},
            EnergyLegendRow{QStringLiteral("运动"), BodyFormat::minutesHM(overview.today_metrics.exercise_min.value_or(0)),
                            BodyRole::Exercise}};
}

std::vector<KeyTile> keyTiles(const OverviewMetrics& metrics)
{
    return {KeyTile{MetricType::steps(), metrics.steps},
            KeyTile{MetricType::activeEnergy(), metrics.active_energy_kcal},
            KeyTile{MetricType::weight(), metrics.weight_kg},
            KeyTile{MetricType::restingHR(), metrics.resting_hr_bpm},
            KeyTile{MetricType::sleep(), metrics.sleep_min}};
}

TileText tileText(const KeyTile& tile)
{
    if (!tile.value)
        return {QStringLiteral("—"), QString()};
    if (tile.type.key == u"sleep_min")
        return {BodyFormat::minutesHM(*tile.value), QString()};
    return {BodyFormat::metricValue(*tile.value, tile.type.unit), tile.type.unit};
}

std::optional<BodyRole> tileRole(const QString& key)
{
    if (key == u"steps")
        return BodyRole::Steps;
    if (key == u"active_energy_kcal")
        return BodyRole::Move;
    if (key == u"weight_kg")
        return BodyRole::Weight;
    if (key == u"resting_hr_bpm")
        return BodyRole::Heart;
    if (key == u"sleep_min")
        return BodyRole::Sleep;
    return std::nullopt;
}

std::optional<QString> weightGoalLabel(const BodyTargets& targets)
{
    if (!targets.weight_goal_kg)
        return std::nullopt;
    return QStringLiteral("目标 ") + BodyFormat::grouped(*targets.weight_goal_kg, 1) + QStringLiteral(" kg");
}

std::optional<MealsFigures> mealsFigures(const BodyOverview& overview)
{
    const double kcal = overview.diet_totals.calories_kcal;
    // The negated comparison also turns away NaN, which `kcal <= 0` would let through.
    if (!(kcal > 0))
        return std::nullopt;
    const double target = overview.targets.calorie_target_kcal;
    MealsFigures figures;
    figures.kcal = kcal;
    figures.target = target;
    // With a target of 2000, 500 eaten leaves 1500 and progress 0.25; 2400 eaten gives 0 and 1.
    figures.remainder = std::max(target - kcal, 0.0);
    figures.progress = std::min(fraction(kcal, target), 1.0);
    return figures;
}

std::vector<bool> workoutDividers(const std::vector<FitnessEntry>& entries)
{
    std::vector<bool> dividers;
    dividers.reserve(entries.size());
    // Ids a, b, c give true, true, false. back() is read only inside the loop, so an empty list
    // never reaches it.
    for (const FitnessEntry& entry : entries)
        dividers.push_back(entry.id != entries.back().id);
    return dividers;
}

QString todaySubtitle(const QDateTime& now, const QTimeZone& zone)
{
    // The zone is applied before the date is taken: 23:30 UTC on 5 March is already 6 March at
    // UTC+8.
    const QDate day = now.toTimeZone(zone).date();
    return QStringLiteral("今天 · ") + QLocale(QLocale::Chinese, QLocale::China).toString(day, QStringLiteral("M月d日 dddd"));
}

BodyOverviewModel::BodyOverviewModel(BodyStore& store, BodyScreenContext context, QObject* parent)
    : QObject(parent), m_store(store), m_context(std::move(context)), m_seenVersion(store.directBodyChangeVersion())
{
    connect(&m_store, &StoreBase::changed, this, &BodyOverviewModel::onStoreChanged);
}

QString BodyOverviewModel::subtitle() const
{
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    return todaySubtitle(clock.now(), m_context.zone);
}

void BodyOverviewModel::reload()
{
    detach(runReload(), "reloading the body overview");
}

QCoro::Task<void> BodyOverviewModel::runReload()
{
    // The model can be destroyed while the refresh is awaited; after resuming, no member may be
    // touched until this guard has been checked.
    QPointer<BodyOverviewModel> self(this);
    if (!overview())
        m_loading = true;
    m_errorText.reset();
    emit changed();
    auto refreshing = m_store.refresh(std::nullopt);
    co_await std::move(refreshing);
    if (!self)
        co_return;
    m_loading = false;
    // With an overview on screen a failure is not this page's to show: the old one stays.
    if (!overview() && m_store.state().errorMessage)
        m_errorText = m_store.state().errorMessage;
    emit changed();
}

void BodyOverviewModel::onStoreChanged()
{
    const std::int64_t version = m_store.directBodyChangeVersion();
    if (version != m_seenVersion) {
        // Stored before reload(), so that a store signal arriving during that run with the same
        // counter does not start another one.
        m_seenVersion = version;
        reload();
    }
    // Sent for every store change, reload or not, because overview() reads straight from the store
    // and may already differ.
    emit changed();
}

} // namespace kovalt
