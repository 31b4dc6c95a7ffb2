// SPDX-License-Identifier: MIT
#include "app/body/fitness/BodyFitnessModel.h"

#include "app/kit/analysis/AnalysisRange.h"
#include "core/records/BodyFormat.h"
#include "core/store/Detach.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kovalt {

namespace fitness {

namespace {

// Works out what the fitness page shows and keeps it current. The functions in `fitness` are pure:
// they turn entries, a summary and a given time and zone into weeks, groups, chart days and texts.
// The model feeds them from the store, its clock and a week offset. runReload() asks the store for
// three answers at once and numbers each reload so that late answers cannot replace newer ones.
// User actions first clear the last refused write's message, and a new change version in the store
// starts another reload.
constexpr int kStreakDays = 30;
const QString kNone = QStringLiteral("—");

// The zone decides the day: 23:30 UTC on 1 May is already 2 May at UTC+8.
QDate todayIn(const QDateTime& now, const QTimeZone& zone)
{
    return now.toTimeZone(zone).date();
}

// A fixed locale, so month and weekday texts do not follow the system's language.
QLocale chinese()
{
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString monthDay(const QDate& day)
{
    return chinese().toString(day, QStringLiteral("M月d日"));
}

} // namespace

FitnessWeek weekRange(int offset, const QDateTime& now, const QTimeZone& zone)
{
    // Widened before the multiplication so that a huge offset cannot overflow an int. Both ends
    // belong to the week: if the current one starts on the 13th, offset -1 gives the 6th to the
    // 12th.
    const QDate monday = AnalysisDate::startOfWeek(todayIn(now, zone)).addDays(qint64(offset) * 7);
    return {BodyDateHelpers::ymd(monday), BodyDateHelpers::ymd(monday.addDays(6))};
}

QString weekLabel(const FitnessWeek& week)
{
    const std::optional<QDate> from = BodyDateHelpers::parseYmd(week.from);
    const std::optional<QDate> to = BodyDateHelpers::parseYmd(week.to);
    // A range that cannot be parsed is shown by its raw start rather than as an empty label.
    if (!from || !to)
        return week.from;
    return monthDay(*from) + u'–' + monthDay(*to);
}

QString weekName(int offset)
{
    if (offset == 0)
        return QStringLiteral("本周");
    if (offset == -1)
        return QStringLiteral("上周");
    // Offset -3 gives \"前3周\". The widening lets even the smallest int be negated.
    return u'前' + QString::number(std::abs(qint64(offset))) + u'周';
}

QString weekSubtitle(int offset, const FitnessWeek& week)
{
    return offset == 0 ? QStringLiteral("本周 · ") + weekLabel(week) : weekLabel(week);
}

FitnessWeek streakRange(const QDateTime& now, const QTimeZone& zone)
{
    const QDate today = todayIn(now, zone);
    // Today counts as one of the 30 days, hence 1 - 30 = -29: on 30 May the range starts on 1 May.
    return {BodyDateHelpers::ymd(today.addDays(1 - kStreakDays)), BodyDateHelpers::ymd(today)};
}

std::vector<FitnessEntryGroup> groupedEntries(const std::vector<FitnessEntry>& entries, const QDateTime& now,
                                              const QTimeZone& zone)
{
    const QDate today = todayIn(now, zone);
    const QString todayKey = BodyDateHelpers::ymd(today);
    const QString yesterdayKey = BodyDateHelpers::ymd(today.addDays(-1));
    std::vector<FitnessEntry> sorted = entries;
    // Newest day first, then newest creation within a day; the stable sort keeps full ties in the
    // order they came. The dates are compared as stored, not parsed.
    std::stable_sort(sorted.begin(), sorted.end(), [](const FitnessEntry& a, const FitnessEntry& b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.created_at > b.created_at;
    });
    std::vector<FitnessEntryGroup> groups;
    // Runs parallel to `groups`, one date per group at the same index. The label cannot serve as
    // key: it has no year, so the same day of two years reads alike.
    std::vector<QString> keys;
    for (FitnessEntry& entry : sorted) {
        const auto found = std::find(keys.begin(), keys.end(), entry.date);
        if (found != keys.end()) {
            groups[std::size_t(found - keys.begin())].entries.push_back(std::move(entry));
            continue;
        }
        QString label;
        if (entry.date == todayKey)
            label = QStringLiteral("今天");
        else if (entry.date == yesterdayKey)
            label = QStringLiteral("昨天");
        else if (const std::optional<QDate> day = BodyDateHelpers::parseYmd(entry.date))
            label = monthDay(*day);
        else
            label = entry.date;
        // The date is copied before the next line gives the entry away.
        keys.push_back(entry.date);
        groups.push_back({label, {std::move(entry)}});
    }
    return groups;
}

std::vector<FitnessChartDay> chartDays(const FitnessWeek& week, const std::optional<FitnessSummary>& summary,
                                       const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<QDate> from = BodyDateHelpers::parseYmd(week.from);
    const std::optional<QDate> to = BodyDateHelpers::parseYmd(week.to);
    if (!from || !to)
        return {};
    std::map<QString, double> minutes;
    // Without a summary the week still gets its days, each with 0 minutes. If a date occurs twice,
    // the last one counts.
    if (summary) {
        for (const FitnessSummaryDay& day : summary->days)
            minutes[day.date] = day.duration_min;
    }
    const QString todayKey = BodyDateHelpers::ymd(todayIn(now, zone));
    std::vector<FitnessChartDay> days;
    // Walks the week rather than the summary, so a day the summary leaves out still gets its place
    // with 0, and summary days outside the week are ignored.
    for (QDate day = *from; day <= *to; day = day.addDays(1)) {
        const QString key = BodyDateHelpers::ymd(day);
        const auto found = minutes.find(key);
        days.push_back({key, chinese().toString(day, QStringLiteral("ddd")), found == minutes.end() ? 0 : found->second,
                        key == todayKey});
    }
    return days;
}

bool chartIsEmpty(const std::vector<FitnessChartDay>& days)
{
    // An empty list counts as empty too, as when the week could not be parsed.
    return std::none_of(days.begin(), days.end(), [](const FitnessChartDay& d) { return d.duration_min != 0; });
}

QString barAnnotation(double minutes)
{
    return minutes > 0 ? BodyFormat::minutesHM(minutes) : QString();
}

QString axisText(double minutes)
{
    // A whole number has no rounding for 'f' to get wrong.
    return minutes > 0 ? QString::number(std::trunc(minutes), 'f', 0) + u'm' : QString();
}

FitnessVolumeFigures volumeFigures(const std::optional<FitnessSummary>& summary)
{
    // No summary gives dashes without units, while a loaded week without workouts shows its zero
    // count.
    if (!summary)
        return {kNone, kNone, std::nullopt, kNone, std::nullopt};
    FitnessVolumeFigures figures;
    figures.totalTime = BodyFormat::minutesHM(summary->total_min);
    // A missing energy total and one of 0 look the same: a dash and no unit.
    if (summary->total_kcal && *summary->total_kcal > 0) {
        figures.totalKcal = BodyFormat::grouped(*summary->total_kcal, 0);
        figures.kcalDetail = QStringLiteral("kcal");
    } else {
        figures.totalKcal = kNone;
    }
    figures.count = QString::number(summary->total_count);
    figures.countDetail = QStringLiteral("次");
    return figures;
}

int streakCount(const std::vector<FitnessEntry>& entries, const QDateTime& now, const QTimeZone& zone)
{
    // A set, so several workouts on one day count once.
    std::set<QString> days;
    for (const FitnessEntry& entry : entries)
        days.insert(entry.date);
    int count = 0;
    // Starts at today and stops at the first day without a workout: on the 10th, workouts on the
    // 10th, 9th and 7th give 2. Nothing today gives 0, however long the run up to yesterday was.
    for (QDate day = todayIn(now, zone); days.count(BodyDateHelpers::ymd(day)) != 0; day = day.addDays(-1))
        ++count;
    return count;
}

QString streakSubtitle(int count)
{
    if (count <= 0)
        return QStringLiteral("今天还没训练，来一波！");
    if (count == 1)
        return QStringLiteral("连续训练 1 天，好的开始");
    // Reached by 2 to 6 days; from 7 on the text names the number.
    if (count < 7)
        return QStringLiteral("连续训练中，保持！");
    return QStringLiteral("强势连训 ") + QString::number(count) + QStringLiteral(" 天，非常棒！");
}

// Counts days, not workouts: three on one day give 1, and entries dated outside `days` add
// nothing.
int workoutDays(const std::vector<FitnessEntry>& entries, const std::vector<FitnessChartDay>& days)
{
    std::set<QString> dates;
    for (const FitnessEntry& entry : entries)
        dates.insert(entry.date);
    return int(std::count_if(days.begin(), days.end(), [&](const FitnessChartDay& d) { return dates.count(d.date) != 0; }));
}

UpdateFitnessRequest updateFrom(const CreateFitnessRequest& request)
{
    // Filled by position, so the order must match the fields of UpdateFitnessRequest.
    return {request.workout_type, request.duration_min, request.calories_kcal,
            request.intensity,    request.distance_km,  request.notes};
}

} // namespace fitness

// Takes the store's current version as seen, so changes from before this model do not trigger a
// reload. Nothing is loaded here; someone has to call reload().
BodyFitnessModel::BodyFitnessModel(BodyStore& store, BodyScreenContext context, QObject* parent)
    : QObject(parent), m_store(store), m_context(std::move(context)), m_seenVersion(store.directBodyChangeVersion())
{
    connect(&m_store, &StoreBase::changed, this, &BodyFitnessModel::onStoreChanged);
    // Also a refusal that came while no page of this kind was there.
    m_store.showRefusals(BodyStore::WriteOf::Fitness, this, [this](const QString& message) {
        m_refusal = message;
        emit changed();
    });
}

QDateTime BodyFitnessModel::now() const
{
    // The context may come without a clock; the system's then serves.
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    return clock.now();
}

// Derived from the offset at every call, so the same offset means another week once a new one
// begins.
FitnessWeek BodyFitnessModel::week() const
{
    return fitness::weekRange(m_weekOffset, now(), m_context.zone);
}

void BodyFitnessModel::previousWeek()
{
    userActed();
    --m_weekOffset;
    reload();
}

void BodyFitnessModel::nextWeek()
{
    // At the newest week the call does nothing at all, and a refusal on show stays.
    if (!canGoNext())
        return;
    userActed();
    ++m_weekOffset;
    reload();
}

std::vector<FitnessEntryGroup> BodyFitnessModel::groups() const
{
    return fitness::groupedEntries(m_store.fitness(), now(), m_context.zone);
}

std::vector<FitnessChartDay> BodyFitnessModel::chartDays() const
{
    return fitness::chartDays(week(), m_summary, now(), m_context.zone);
}

int BodyFitnessModel::streakCount() const
{
    return fitness::streakCount(m_streakEntries, now(), m_context.zone);
}

// The week is the one on show, as chartDays() follows the offset; in an earlier week that week's
// days are counted.
int BodyFitnessModel::thisWeekWorkoutDays() const
{
    return fitness::workoutDays(m_store.fitness(), chartDays());
}

void BodyFitnessModel::reload()
{
    // Returns without waiting for the answers; listeners learn of them through changed().
    detach(runReload(), "reloading the fitness page");
}

void BodyFitnessModel::retry()
{
    userActed();
    reload();
}

void BodyFitnessModel::save(const FitnessEntryEditorModel& form, const CreateFitnessRequest& request)
{
    userActed();
    // Carries a copy of the form along with the write, so the input is still there if the store
    // refuses it.
    UnsavedEntry ifRefused{kUnsavedWorkout, request.workout_type, form};
    // A form opened on an existing entry updates it, identified by its id and the date it had;
    // otherwise a new one is added.
    if (const std::optional<FitnessEntry>& editing = form.entry())
        m_store.updateFitness(editing->id, fitness::updateFrom(request), editing->date, std::move(ifRefused));
    else
        m_store.addFitness(request, std::move(ifRefused));
}

void BodyFitnessModel::remove(const FitnessEntry& entry)
{
    userActed();
    m_store.deleteFitness(entry.id, entry.date);
}

// Called first by each user action. A reload started by the store does not come through here, so
// it leaves the message standing.
void BodyFitnessModel::userActed()
{
    if (m_refusal) {
        m_refusal.reset();
        emit changed();
    }
}

QCoro::Task<void> BodyFitnessModel::runReload()
{
    // The model can be destroyed while an answer is awaited, so `self` is checked after every
    // co_await before a member is touched.
    QPointer<BodyFitnessModel> self(this);
    // Fixed before the first wait: the user may turn to another week meanwhile, and the summary is
    // later checked against this range.
    const FitnessWeek range = week();
    const FitnessWeek streak = fitness::streakRange(now(), m_context.zone);
    const std::uint64_t reload = ++m_reloadsBegun;
    // A counter rather than a flag, since one reload can end while another is still under way.
    ++m_running;
    emit changed();

    // The three answers are independent: asked at once, the page waits for the slowest, not the
    // sum. Reloads overlap, so each figure is taken only from a reload newer than the one it
    // shows: what stays on screen is what the newest reload's answers give, in any order.
    // The store keeps the newest week list by itself.
    auto loading = m_store.loadFitness(range.from, range.to);
    auto peeking = m_store.peekFitness(streak.from, streak.to);
    auto summing = m_store.fitnessSummary(range.from, range.to);
    std::optional<QString> failure = co_await std::move(loading);
    if (!self)
        co_return;

    StoreReply<std::vector<FitnessEntry>> streakRows = co_await std::move(peeking);
    if (!self)
        co_return;
    // The value is tested first, so a failed reload does not claim the place: if reload 5 fails,
    // an answer of reload 4 still counts. On failure the old streak stays.
    if (streakRows.value && m_streakFrom.take(reload))
        m_streakEntries = std::move(*streakRows.value);

    StoreReply<FitnessSummary> summary = co_await std::move(summing);
    if (!self)
        co_return;
    // An answer for a week no longer shown is dropped; a failure for the shown week clears
    // another week's figures rather than showing them under this week's title.
    if (range == week()) {
        // An older answer may still win over another week's figures. Say reload 1 asks for week A,
        // reload 2 for week B and B shows; the user returns to A, and then answer 1 arrives. It is
        // older than 2 but belongs to the shown week, so it is taken until reload 3 answers.
        if (summary.value && (m_summaryFrom.isNewer(reload) || m_summaryWeek != range.from)) {
            m_summary = std::move(summary.value);
            m_summaryWeek = range.from;
            m_summaryFrom.show(reload);
        } else if (!summary.value && m_summaryWeek != range.from) {
            // m_summaryWeek keeps the other week's start, so the next good answer for the shown
            // week passes the test above whatever its number.
            m_summary.reset();
        }
    }
    // This load's own failure: the store's message may be another page's refusal by now.
    if (m_errorFrom.take(reload))
        m_errorText = std::move(failure);
    // The early returns skip this because the counter is gone with the model. Any new exit that
    // leaves the model alive has to count down too.
    --m_running;
    emit changed();
}

void BodyFitnessModel::onStoreChanged()
{
    const std::int64_t version = m_store.directBodyChangeVersion();
    if (version != m_seenVersion) {
        // Stored before reloading: a change signalled by the store during the reload would
        // otherwise find the old version and start yet another one.
        m_seenVersion = version;
        reload();
    }
    // Sent even without a new version, because groups() reads the store's list directly.
    emit changed();
}

} // namespace kovalt
