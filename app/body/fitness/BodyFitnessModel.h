// SPDX-License-Identifier: MIT
// The fitness page: one Monday-to-Sunday week at a time, its workouts grouped by day, its training
// volume, the streak up to today, and the reloads (when shown, on a week step, on every local body
// change, on request). QtCore only: colours are roles, which the view maps to the body palette.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/body/BodyViewModel.h"
#include "app/body/fitness/FitnessEntryEditorModel.h"
#include "app/kit/page/StoreAwait.h"
#include "core/body/BodyStore.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

//! The day keys of a week's Monday (`from`) and Sunday (`to`), both included.
struct FitnessWeek {
    QString from;
    QString to;
    bool operator==(const FitnessWeek&) const = default;
};

//! One day of the workout list: "今天", "昨天" or "3月5日", and its workouts.
struct FitnessEntryGroup {
    QString label;
    std::vector<FitnessEntry> entries;
};

//! One bar of the week chart.
struct FitnessChartDay {
    QString date;
    QString weekdayLabel; //!< "周一" … "周日"
    double duration_min = 0;
    bool isToday = false;
    bool operator==(const FitnessChartDay&) const = default;
};

//! The three figures of the volume card; "—" and no detail where there is nothing to show.
struct FitnessVolumeFigures {
    QString totalTime;
    QString totalKcal;
    std::optional<QString> kcalDetail;
    QString count;
    std::optional<QString> countDetail;
    bool operator==(const FitnessVolumeFigures&) const = default;
};

namespace fitness {

//! The week `offset` weeks from the one holding `now` (in `zone`), Monday first whatever the locale.
FitnessWeek weekRange(int offset, const QDateTime& now, const QTimeZone& zone);
//! "3月2日–3月8日"; the `from` key itself when a key does not read.
QString weekLabel(const FitnessWeek& week);
//! "本周", "上周", "前N周".
QString weekName(int offset);
//! "本周 · 3月2日–3月8日" for this week, the label alone for any other.
QString weekSubtitle(int offset, const FitnessWeek& week);
//! The last 30 days up to today.
FitnessWeek streakRange(const QDateTime& now, const QTimeZone& zone);
//! Latest day first; within a day the later `created_at` first; ties keep the list's order.
std::vector<FitnessEntryGroup> groupedEntries(const std::vector<FitnessEntry>& entries, const QDateTime& now,
                                              const QTimeZone& zone);
//! Monday to Sunday; the minutes from the summary's days (a later duplicate wins), else 0.
std::vector<FitnessChartDay> chartDays(const FitnessWeek& week, const std::optional<FitnessSummary>& summary,
                                       const QDateTime& now, const QTimeZone& zone);
//! Whether every day is empty: the chart shows its empty state.
bool chartIsEmpty(const std::vector<FitnessChartDay>& days);
//! "45m" above a bar with minutes; empty for none.
QString barAnnotation(double minutes);
//! A y-axis text: the whole minutes and "m" above 0; empty otherwise.
QString axisText(double minutes);
FitnessVolumeFigures volumeFigures(const std::optional<FitnessSummary>& summary);
//! Days in a row with a workout, ending today; 0 without one today.
int streakCount(const std::vector<FitnessEntry>& entries, const QDateTime& now, const QTimeZone& zone);
QString streakSubtitle(int count);
//! Days of the chart with at least one of the workouts.
int workoutDays(const std::vector<FitnessEntry>& entries, const std::vector<FitnessChartDay>& days);
//! What an edit sends: every field of the editor's request but its day and source.
UpdateFitnessRequest updateFrom(const CreateFitnessRequest& request);

} // namespace fitness

class BodyFitnessModel : public QObject {
    Q_OBJECT
public:
    explicit BodyFitnessModel(BodyStore& store, BodyScreenContext context = {}, QObject* parent = nullptr);

    BodyStore& store() const { return m_store; }
    QDateTime now() const;
    const QTimeZone& zone() const { return m_context.zone; }

    // ---- the week ----
    int weekOffset() const { return m_weekOffset; }
    FitnessWeek week() const;
    QString weekName() const { return fitness::weekName(m_weekOffset); }
    QString subtitle() const { return fitness::weekSubtitle(m_weekOffset, week()); }
    bool canGoNext() const { return m_weekOffset < 0; }
    //! Each step reloads.
    void previousWeek();
    void nextWeek();

    // ---- what the page shows ----
    //! Some reload is running.
    bool loading() const { return m_running > 0; }
    //! The shell's busy state: loading while no summary is held.
    bool isBusy() const { return loading() && !m_summary; }
    //! A refused edit's message until the user's next action here, else the last reload's.
    std::optional<QString> errorText() const { return m_refusal ? m_refusal : m_errorText; }
    const std::optional<FitnessSummary>& summary() const { return m_summary; }
    const std::vector<FitnessEntry>& streakEntries() const { return m_streakEntries; }
    std::vector<FitnessEntryGroup> groups() const;
    std::vector<FitnessChartDay> chartDays() const;
    int streakCount() const;
    int thisWeekWorkoutDays() const;

    // ---- actions ----
    //! One more reload beside any under way.
    void reload();
    //! The section shell's retry.
    void retry();
    //! Hands the editor's request to the store: an update of the form's workout (kept on its own
    //! day), or a new workout. A refusal keeps `form` as the store's unsaved entry.
    void save(const FitnessEntryEditorModel& form, const CreateFitnessRequest& request);
    void remove(const FitnessEntry& entry);

signals:
    void changed();

private:
    QCoro::Task<void> runReload();
    void onStoreChanged();
    //! A user action here: a refused edit's message goes.
    void userActed();

    BodyStore& m_store;
    BodyScreenContext m_context;
    int m_weekOffset = 0;
    int m_running = 0;
    std::optional<QString> m_errorText;
    std::optional<QString> m_refusal;
    std::optional<FitnessSummary> m_summary;
    //! The week `m_summary` belongs to.
    QString m_summaryWeek;
    std::vector<FitnessEntry> m_streakEntries;
    //! Reloads begun, and the reload whose answer each figure shows.
    std::uint64_t m_reloadsBegun = 0;
    NewestAnswer m_summaryFrom;
    NewestAnswer m_streakFrom;
    NewestAnswer m_errorFrom;
    std::int64_t m_seenVersion;
};

} // namespace kovalt
