// SPDX-License-Identifier: MIT
// The health organ's start page: today's rings, balance, key tiles, meals and workouts worked out
// from the store's overview, and the reloads (when shown, on every later local body change, on
// request). QtCore only: colours are roles, which the view maps to the body palette.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/body/BodyViewModel.h"
#include "core/body/BodyStore.h"

#include <QObject>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

// ---- energy card ----------------------------------------------------------------------------------

//! A quarter of the calorie target when that is above 300, else 300.
double moveTarget(double calorieTarget);

//! One ring of the energy card: the fraction of its target, not capped.
struct EnergyRing {
    double progress = 0;
    BodyRole role = BodyRole::Intake;
    QString icon;
};
//! Intake, move and exercise, in that order.
std::array<EnergyRing, 3> energyRings(const BodyOverview& overview);

//! The balance as a whole number, halves away from zero, "+" from 1 on; "—" for a value that is
//! not finite or rounds outside the 64-bit range.
QString netLabel(double value);

struct EnergyLegendRow {
    QString label;
    QString value;
    BodyRole role = BodyRole::Intake;
};
//! "摄入", "消耗", "运动".
std::array<EnergyLegendRow, 3> energyLegend(const BodyOverview& overview);

// ---- key tiles ------------------------------------------------------------------------------------

struct KeyTile {
    MetricType type;
    std::optional<double> value; //!< today's value; none when the day has none

    const QString& id() const { return type.key; }
};
//! Steps, active energy, weight, resting heart rate and sleep, in that order.
std::vector<KeyTile> keyTiles(const OverviewMetrics& metrics);

struct TileText {
    QString value;
    QString unit;
};
//! "—" without a unit when absent; sleep as "7h30m" without a unit; else the value in its unit.
TileText tileText(const KeyTile& tile);
//! The accent of a tile; none for a key with no body colour (the type's own colour then).
std::optional<BodyRole> tileRole(const QString& key);

// ---- weight, meals, workouts ----------------------------------------------------------------------

//! "目标 68 kg" when a goal is set.
std::optional<QString> weightGoalLabel(const BodyTargets& targets);

struct MealsFigures {
    double kcal = 0;
    double target = 0;
    double remainder = 0; //!< target − kcal, never below 0
    double progress = 0;  //!< kcal / target, at most 1; 0 when the target is not above 0
};
//! None while nothing with calories was eaten (the card's empty state).
std::optional<MealsFigures> mealsFigures(const BodyOverview& overview);

//! Whether a divider follows each workout: after every row whose id is not the last entry's.
std::vector<bool> workoutDividers(const std::vector<FitnessEntry>& entries);

//! "今天 · 3月5日 星期三": the day of `now` in `zone`, in Chinese.
QString todaySubtitle(const QDateTime& now, const QTimeZone& zone);

// ---- the page's state -----------------------------------------------------------------------------

class BodyOverviewModel : public QObject {
    Q_OBJECT
public:
    explicit BodyOverviewModel(BodyStore& store, BodyScreenContext context = {}, QObject* parent = nullptr);

    BodyStore& store() const { return m_store; }
    const std::optional<BodyOverview>& overview() const { return m_store.overview(); }
    //! A reload runs that began while no overview was held.
    bool loading() const { return m_loading; }
    //! The shell's busy state: loading while there is no overview to show.
    bool isBusy() const { return m_loading && !overview(); }
    //! The store's message of the last reload that ended without an overview.
    const std::optional<QString>& errorText() const { return m_errorText; }
    QString subtitle() const;

    //! One more reload beside any under way; each leaves the state as it finds the store.
    void reload();

signals:
    void changed();

private:
    QCoro::Task<void> runReload();
    void onStoreChanged();

    BodyStore& m_store;
    BodyScreenContext m_context;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    //! The change counter last seen: a later value reloads.
    std::int64_t m_seenVersion;
};

} // namespace kovalt
