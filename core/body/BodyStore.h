// SPDX-License-Identifier: MIT
// Body, diet and fitness: the overview of a day, the latest metrics and the daily targets,
// shown from the last snapshot at once and then refreshed; one loaded diet day and one loaded
// list of workouts; edits shown at once and written afterwards.
#pragma once

#include "core/body/LoadedRows.h"
#include "core/records/BodyDomainModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/DietPendingModels.h"
#include "core/records/DietV2Models.h"
#include "core/records/FitnessModels.h"
#include "core/records/MetricType.h"
#include "core/store/SnapshotWrites.h"
#include "core/store/StoreBase.h"

#include <QCoroTask>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

class BodyStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "body-store".
    struct Snapshot {
        std::optional<BodyOverview> overview; //!< "overview", optional
        std::vector<BodyMetric> metricsLatest; //!< "metricsLatest", required
        BodyTargets targets;                   //!< "targets", required

        static auto jsonFields()
        {
            return json::fields(json::field("overview", &Snapshot::overview),
                              json::field("metricsLatest", &Snapshot::metricsLatest),
                              json::field("targets", &Snapshot::targets));
        }
    };

    //! What a write changes, so that its refusal reaches a page of that kind.
    enum class WriteOf { Diet, Fitness, Metric, Targets };

    explicit BodyStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::optional<BodyOverview>& overview() const { return m_overview; }
    //! The latest sample of each metric type, in the backend's order.
    const std::vector<BodyMetric>& metricsLatest() const { return m_metricsLatest; }
    //! The diet day last loaded (the "loaded day" of the diet edits).
    const std::optional<DietDay>& diet() const { return m_diet; }
    const std::vector<FitnessEntry>& fitness() const { return m_fitness; }
    const BodyTargets& targets() const { return m_targets; }
    const LoadState& state() const { return m_state; }
    //! Raised after a body change made in this application; body screens reload on it.
    std::int64_t directBodyChangeVersion() const { return m_directBodyChangeVersion; }

    // ---- loads and queries --------------------------------------------------------------------

    //! Loads the overview of `date` (today in the device's zone when none), the latest metrics
    //! and the targets together (three attempts each); all or nothing, then the snapshot.
    QCoro::Task<void> refresh(std::optional<QString> date);
    //! After a diet card was committed in the chat: the day's diet, the refresh, then the counter.
    QCoro::Task<void> refreshDietAfterChatCommit(std::optional<QString> date);
    //! Gives the failure's message; none when it loaded, or its answer no longer counts. An answer
    //! is dropped when a load asked after it has been shown already; the edits not yet answered
    //! (or taken by the server after it was asked) are laid over it.
    QCoro::Task<std::optional<QString>> loadDiet(QString date);
    //! At most 500 workouts, in the backend's order; answered and laid over as loadDiet.
    QCoro::Task<std::optional<QString>> loadFitness(QString from, QString to);
    //! Daily points of one metric (three attempts); nothing is stored, and a refused token is only
    //! the reply's message.
    QCoro::Task<StoreReply<std::vector<SeriesPoint>>> series(MetricType type, QString from, QString to);
    //! Three attempts each; nothing is stored.
    QCoro::Task<StoreReply<DietSummary>> dietSummary(QString from, QString to);
    QCoro::Task<StoreReply<FitnessSummary>> fitnessSummary(QString from, QString to);
    //! Sent once; a failure is only the reply's message (nobody is signed out), and an answer for
    //! another user is no answer.
    QCoro::Task<StoreReply<DietEstimate>> estimateDiet(QString foodName, std::optional<QString> quantityDesc);
    //! Sent once with the zone "Australia/Melbourne". A refused token is only the reply's message.
    QCoro::Task<StoreReply<DietPendingCard>> parseDietRecord(QString rawText, QString date);
    //! Sent once (a retried commit could store the meal twice); then the card's day is reloaded.
    //! The reply is the commit's, a refused token only its message; the loads after it report
    //! their own failures.
    QCoro::Task<StoreReply<DietEntry>> commitDietPending(DietPendingCard card);

    // ---- edits: shown at once, written in the background ---------------------------------------
    // An edit made in a sheet that has closed already passes the sheet's entry: a refusal keeps
    // it (unsaved()).

    void addDiet(CreateDietRequest request, UnsavedEntry ifRefused = {});
    void updateDiet(std::int64_t id, UpdateDietRequest request, QString date, UnsavedEntry ifRefused = {});
    void deleteDiet(std::int64_t id, QString date);
    void addFitness(CreateFitnessRequest request, UnsavedEntry ifRefused = {});
    void updateFitness(std::int64_t id, UpdateFitnessRequest request, QString date, UnsavedEntry ifRefused = {});
    void deleteFitness(std::int64_t id, QString date);
    void addMetric(CreateMetricRequest request, UnsavedEntry ifRefused = {});
    void updateMetric(std::int64_t id, UpdateMetricRequest request);
    void deleteMetric(std::int64_t id);
    void saveTargets(BodyTargets targets);

    // ---- the fitness page's streak rows ---------------------------------------------------------

    //! Workouts of `from` to `to` (at most 500), asked once; the store's own list is left as it
    //! is. A failure is only the reply's message: nobody is signed out.
    QCoro::Task<StoreReply<std::vector<FitnessEntry>>> peekFitness(QString from, QString to);

    // ---- the diet page's workbench ---------------------------------------------------------------

    //! The backend's diet dashboard of `date` (three attempts); nothing is stored. No answer for
    //! another user; a failure is only the reply's message (nobody is signed out).
    QCoro::Task<StoreReply<DietDashboardV2>> peekDietDashboard(QString date);

    // ---- refused edits ----------------------------------------------------------------------------

    //! Gives `show` each refused edit of `what` for as long as `page` lives: the last one refused
    //! before that no page has shown yet, now, and every later one as it comes. Each is given to
    //! one page alone; the store keeps none of the previous user's.
    void showRefusals(WriteOf what, QObject* page, std::function<void(const QString& message)> show);

    // ---- pure helpers -------------------------------------------------------------------------

    //! Unrounded sums; an absent nutrient counts as 0.
    static NutritionTotals totals(const std::vector<DietEntry>& entries);
    //! Each field the request carries replaces the entry's; absent fields never clear one.
    static DietEntry applyDietPatch(DietEntry entry, const UpdateDietRequest& patch);
    static FitnessEntry applyFitnessPatch(FitnessEntry entry, const UpdateFitnessRequest& patch);
    //! The first latest sample of the type, in list order.
    std::optional<BodyMetric> latest(const MetricType& type) const { return latest(type.key); }
    std::optional<BodyMetric> latest(const QString& key) const;

signals:
    //! An edit of `what` was refused (and put back where it was shown at once); its message waits
    //! for a page of that kind (showRefusals), since a later refresh clears the store's error.
    void writeRefused(BodyStore::WriteOf what);

private:
    void clearForUser() override;
    void restoreSnapshot();
    //! Saves the overview, latest metrics and targets held now: after a refresh, and after each
    //! metric or target write the backend took, so that a start without it shows what it
    //! last confirmed.
    void saveHeldSnapshot();
    QString today() const;
    QString nowStamp() const;
    static std::int64_t nextPlaceholderID();
    void raiseChangeVersion();
    void upsertLatest(const BodyMetric& metric);
    void bumpAndRefreshOverviewIfToday(const QString& day);
    void setDietEntries(std::vector<DietEntry> entries);

    //! Changes the entries of `day` when that day is the one loaded; `change` says whether it
    //! changed them.
    template <class Change>
    void editDay(const QString& day, Change change);
    //! What every edit shows at once besides its change: no message, the counter raised.
    void showEditStarted();
    //! Shows a diet edit on the loaded day, and on each load of it until the server has it; a
    //! create names the placeholder it shows.
    std::uint64_t beginDietWrite(LoadedRows<DietEntry>::Show show, const std::optional<DietEntry>& created = {});
    std::uint64_t beginFitnessWrite(LoadedRows<FitnessEntry>::Show show,
                                    const std::optional<FitnessEntry>& created = {});
    //! Keeps the refused edit's message for a page of its kind.
    template <class T>
    void reportRefusal(const Settled<T>& done, WriteOf what);
    //! Gives the kept refusal of `what` to `show`, and keeps it no more.
    void handOverRefusal(WriteOf what, const std::function<void(const QString&)>& show);
    //! One edit the store shows already; `settled` hears first whether the server took it, then
    //! `apply` takes the server's answer.
    template <class T, class Apply>
    QCoro::Task<void> sendEdit(QCoro::Task<T> request, WriteOf what, Undo undo, Apply apply,
                               std::function<void(bool taken)> settled = {}, UnsavedEntry ifRefused = {});
    //! An edit of a day that is not loaded: that day loads once the server has taken it.
    template <class T>
    QCoro::Task<void> sendDayEdit(QCoro::Task<T> request, QString day, UnsavedEntry ifRefused = {});

    std::optional<BodyOverview> m_overview;
    std::vector<BodyMetric> m_metricsLatest;
    std::optional<DietDay> m_diet;
    std::vector<FitnessEntry> m_fitness;
    BodyTargets m_targets = BodyTargets::defaults();
    LoadedRows<DietEntry> m_dietRows;
    LoadedRows<FitnessEntry> m_fitnessRows;
    LoadState m_state;
    std::int64_t m_directBodyChangeVersion = 0;
    //! The last refusal of each kind that no page has shown yet, by WriteOf.
    std::array<std::optional<QString>, 4> m_refusals;
    SnapshotWrites m_snapshotWrites;
};

} // namespace kovalt
