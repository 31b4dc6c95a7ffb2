// SPDX-License-Identifier: MIT
#include "app/time/dashboard/TimeWidgetModels.h"

#include "app/kit/text/FixedDecimals.h"
#include "app/time/review/TimePendingReviewCore.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

// Matched as substrings of lower-cased text, so a Latin keyword added here has to be lower case or
// it can never match.
const std::array<QString, 5> kSleepKeywords{QStringLiteral("睡"), QStringLiteral("休息"), QStringLiteral("午睡"),
                                            QStringLiteral("nap"), QStringLiteral("sleep")};
//! Ties between preview rows of equal minutes follow this order; other labels come after.
const std::array<QString, 7> kPreviewOrder{QStringLiteral("误采候选"), QStringLiteral("推进"), QStringLiteral("应付"),
                                           QStringLiteral("维持"),     QStringLiteral("通讯待判"), QStringLiteral("消遣"),
                                           QStringLiteral("未判定")};
const QString kPush = QStringLiteral("推进");

// Lower-casing first makes "Sleep" and "NAP" match as well. Empty text matches nothing.
bool hasSleepKeyword(const QString& text)
{
    const QString lower = text.toLower();
    return std::any_of(kSleepKeywords.begin(), kSleepKeywords.end(), [&](const QString& k) { return lower.contains(k); });
}

// An entry without a duration counts as zero minutes, so it still forms a row or belongs to a set
// but adds nothing to a sum.
double minutesOf(const TimeEntry& e)
{
    return e.duration_min.value_or(0);
}

// A label outside the list gets the past-the-end index 7, which places it after the listed ones
// when minutes tie.
std::size_t previewRank(const QString& label)
{
    return std::size_t(std::find(kPreviewOrder.begin(), kPreviewOrder.end(), label) - kPreviewOrder.begin());
}

QString percent(double rate)
{
    return fixedDecimals(rate, 0) + QLatin1Char('%');
}

} // namespace

// ---- texts ---------------------------------------------------------------------------------------

namespace TimeWidgetText {

// Truncation means a started minute is not shown: 59.9 gives "59m", and 125 gives 125 / 60 = 2 and
// 125 % 60 = 5, so "2h 5m".
QString formatMinutes(double minutes)
{
    // Callers pass finite values; the clamp keeps the conversion defined for any of them.
    const double clamped = std::clamp(std::trunc(minutes), -1e15, 1e15);
    const auto n = static_cast<std::int64_t>(clamped);
    if (n >= 60)
        return QString::number(n / 60) + QStringLiteral("h ") + QString::number(n % 60) + QLatin1Char('m');
    return QString::number(n % 60) + QLatin1Char('m');
}

// The checks run from strongest to weakest. An open prompt hides the other states, and a single
// candidate in neither set is enough for the "new" line. With candidates {1, 2}, prompted {1} and
// nothing dismissed, id 2 is new; once prompted is {1, 2} and dismissed is {2}, the dismissed line
// is shown.
std::optional<QString> promptStatus(const TimeEntryIDSet& candidates, bool open, const TimeEntryIDSet& prompted,
                                    const TimeEntryIDSet& dismissed)
{
    if (candidates.empty())
        return std::nullopt;
    if (open)
        return QStringLiteral("确认窗口已打开，点处理可拉到前台");
    const bool anyNew = std::any_of(candidates.begin(), candidates.end(),
                                    [&](std::int64_t id) { return !prompted.count(id) && !dismissed.count(id); });
    if (anyNew)
        return QStringLiteral("有新片段，确认弹窗会自动出现");
    const bool anyDismissed =
        std::any_of(candidates.begin(), candidates.end(), [&](std::int64_t id) { return dismissed.count(id) > 0; });
    if (anyDismissed)
        return QStringLiteral("刚关闭弹窗，约 10 分钟后再提醒");
    // Reached only when each candidate is in the prompted set and none is in the dismissed one.
    return QStringLiteral("已选择 24h 后提醒，仍可点这里处理");
}

// The fallback stands alone without a live segment, follows the waiting minutes for an on-screen
// segment, and is ignored for an off-screen one.
QString liveDetail(const TimeCaptureHealth& health, const QString& fallback)
{
    if (!health.liveSegment)
        return fallback;
    // Seconds are rounded to the nearest minute before formatting: 89 s gives 1m and 90 s gives
    // 2m. The floor keeps a negative duration from showing as negative minutes.
    const double minutes = std::max(0.0, std::round(double(health.liveSegment->durationSec) / 60.0));
    if (health.liveSegment->isOffscreen)
        return QStringLiteral("已离屏 ") + formatMinutes(minutes) + QStringLiteral(" · 不计入时间账本");
    QString detail = QStringLiteral("待写入 ") + formatMinutes(minutes);
    if (!fallback.isEmpty())
        detail += QStringLiteral(" · ") + fallback;
    return detail;
}

// An absent reading is kept apart from a short one. Up to and including 60 s reads as just now;
// beyond that whole minutes are cut off, so 61 s to 119 s all show 1m and 840 s shows 14m.
QString inputText(std::optional<std::int64_t> idleSec)
{
    if (!idleSec)
        return QStringLiteral("输入状态未知");
    if (*idleSec <= 60)
        return QStringLiteral("输入刚刚");
    return QStringLiteral("输入 ") + QString::number(*idleSec / 60) + QStringLiteral("m 前");
}

// Labels not named here, among them "应付", "维持" and any value dimension this function does not
// know, fall through to gray.
TimeWidgetTint previewTint(const QString& label)
{
    if (label == kPush)
        return TimeWidgetTint::Income;
    if (label == QStringLiteral("消遣"))
        return TimeWidgetTint::Expense;
    if (label == QStringLiteral("误采候选") || label == QStringLiteral("通讯待判") || label == QStringLiteral("未判定"))
        return TimeWidgetTint::Warning;
    return TimeWidgetTint::Gray500;
}

QString pendingTitle(const std::optional<QString>& todayBreakdown, std::size_t historyCount, std::size_t duplicateCount)
{
    QStringList parts;
    if (todayBreakdown)
        parts << QStringLiteral("今日 ") + *todayBreakdown;
    if (historyCount > 0)
        parts << QStringLiteral("历史 ") + QString::number(historyCount) + QStringLiteral(" 段");
    if (duplicateCount > 0)
        parts << QStringLiteral("重复 ") + QString::number(duplicateCount);
    if (parts.isEmpty())
        return QStringLiteral("暂无待确认");
    // With neither today's nor earlier entries the title can only be about replays, which are to
    // be handled rather than confirmed, hence the other suffix.
    const QString suffix = !todayBreakdown && historyCount == 0 ? QStringLiteral("待处理") : QStringLiteral("待确认");
    // A single part takes the suffix directly ("今日 3 段待确认"); several parts are joined and the
    // suffix becomes one more item after a separator.
    if (parts.size() == 1)
        return parts.front() + suffix;
    return parts.join(QStringLiteral(" · ")) + QStringLiteral(" · ") + suffix;
}

} // namespace TimeWidgetText

// ---- figures -------------------------------------------------------------------------------------

TimeWidgetFigures::TimeWidgetFigures(const TimeWidgetData& data, QDateTime now)
    : m_data(data), m_now(std::move(now)), m_today(rules::todayString(m_now)), m_catMap(categoryMapOf(data.categories))
{
}

// A missing id and an id absent from the category list give the same empty result, so callers
// treat an entry with a stale category like an uncategorised one.
std::optional<TimeCategory> TimeWidgetFigures::knownCategory(const std::optional<std::int64_t>& id) const
{
    if (!id)
        return std::nullopt;
    const auto it = m_catMap.find(*id);
    if (it == m_catMap.end())
        return std::nullopt;
    return it->second;
}

// Computed again on every call and over the whole pending list, whatever the day. Code that tests
// many entries should keep the result in a local.
TimeEntryIDSet TimeWidgetFigures::duplicateIDs() const
{
    return rules::duplicateSensorReplayIDs(m_data.pendingEntries);
}

// The context covers all pending entries, not just today's. It is built once and not rebuilt, and
// the category map is likewise taken at construction, so make a new figures object after the data
// changes. Copies made after the first call share the built context; copies made before it build
// their own.
const rules::ReviewContext& TimeWidgetFigures::review() const
{
    if (!m_review)
        m_review = std::make_shared<const rules::ReviewContext>(m_data.pendingEntries, m_catMap);
    return *m_review;
}

bool TimeWidgetFigures::isSleepCategory(const TimeCategory& category)
{
    return hasSleepKeyword(category.name);
}

// A known category decides alone: an entry named "午睡" whose category name has no sleep keyword is
// awake time. The text is consulted only when the category is missing or unknown.
bool TimeWidgetFigures::isSleep(const TimeEntry& entry) const
{
    if (const std::optional<TimeCategory> category = knownCategory(entry.category_id))
        return isSleepCategory(*category);
    return hasSleepKeyword(entry.activity);
}

double TimeWidgetFigures::totalMinutes() const
{
    // The namespace is needed because the member of the same name hides the free function.
    return kovalt::totalMinutes(m_data.todayEntries);
}

double TimeWidgetFigures::sleepMinutes() const
{
    double sum = 0;
    for (const TimeEntry& e : m_data.todayEntries)
        if (isSleep(e))
            sum += minutesOf(e);
    return sum;
}

double TimeWidgetFigures::pushMinutes() const
{
    double sum = 0;
    for (const TimeEntry& e : m_data.todayEntries) {
        // Sleep is skipped before the category is looked at, so a sleep category marked as push
        // never enters the numerator while its minutes are missing from the awake denominator.
        if (isSleep(e))
            continue;
        const std::optional<TimeCategory> category = knownCategory(e.category_id);
        if (category && category->value_dim == kPush)
            sum += minutesOf(e);
    }
    return sum;
}

double TimeWidgetFigures::awakeMinutes() const
{
    return std::max(totalMinutes() - sleepMinutes(), 0.0);
}

// The guard ensures that the awake minutes are above zero before dividing; written as a negation,
// it also rejects NaN. With 600 total, 120 asleep and 180 push, the result is 180 / 480 * 100 =
// 37.5.
std::optional<double> TimeWidgetFigures::pushRate() const
{
    if (!(totalMinutes() > sleepMinutes()))
        return std::nullopt;
    return pushMinutes() / awakeMinutes() * 100.0;
}

QString TimeWidgetFigures::formattedPushRate() const
{
    const std::optional<double> rate = pushRate();
    return rate ? percent(*rate) : QStringLiteral("—");
}

std::vector<TimeActivityMinutes> TimeWidgetFigures::byActivity() const
{
    std::vector<TimeActivityMinutes> groups;
    for (const TimeEntry& e : m_data.todayEntries) {
        // Names are compared exactly, so spellings that differ in case stay separate rows. Empty
        // activities share a row with entries literally named "其他".
        const QString name = e.activity.isEmpty() ? QStringLiteral("其他") : e.activity;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TimeActivityMinutes& g) { return g.name == name; });
        if (it == groups.end())
            groups.push_back({name, minutesOf(e)});
        else
            it->minutes += minutesOf(e);
    }
    // Groups were added in order of first appearance, and the stable sort keeps that order between
    // activities of equal minutes.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TimeActivityMinutes& a, const TimeActivityMinutes& b) { return a.minutes > b.minutes; });
    return groups;
}

// ---- pending projection ----------------------------------------------------------------------------

std::vector<TimeEntry> TimeWidgetFigures::uniquePendingEntries() const
{
    // Replays are dropped but all days stay in; the values for today filter this list further, so
    // a replay is not counted twice in them.
    return withoutIDs(m_data.pendingEntries, duplicateIDs());
}

std::vector<TimeEntry> TimeWidgetFigures::todayPendingEntries() const
{
    return datedOn(uniquePendingEntries(), m_today);
}

double TimeWidgetFigures::todayPendingMinutes() const
{
    return kovalt::totalMinutes(todayPendingEntries());
}

QString TimeWidgetFigures::todayPendingBreakdownText() const
{
    return rules::reviewBreakdown(todayPendingEntries(), m_catMap).displayText();
}

std::optional<TimeOffscreenLeisureContext> TimeWidgetFigures::currentOffscreenLeisureContext() const
{
    return TimeReviewAgentReading::of(m_data.agentHealth, m_now).away;
}

// Without a current away reading the set is empty, and the preview, the projection and the
// recommended deletions then treat no entry as a mistaken capture. With one, only today's entries
// without replays are grouped and judged.
TimeEntryIDSet TimeWidgetFigures::safeOffscreenLeisureMistakeIDs() const
{
    const std::optional<TimeOffscreenLeisureContext> away = currentOffscreenLeisureContext();
    if (!away)
        return {};
    const auto groups = rules::leisureReviewGroups(todayPendingEntries(), m_catMap, 2);
    TimeEntryIDSet ids;
    for (const TimeEntry& e : likelyLeisureMistakes(groups, away))
        ids.insert(e.id);
    return ids;
}

double TimeWidgetFigures::safeOffscreenLeisureMistakeMinutes() const
{
    const TimeEntryIDSet ids = safeOffscreenLeisureMistakeIDs();
    double sum = 0;
    for (const TimeEntry& e : todayPendingEntries())
        if (ids.count(e.id))
            sum += minutesOf(e);
    return sum;
}

// Suspected mistakes are recommended for deletion, so counting them would distort a rate that
// assumes the suggestions are followed.
std::vector<TimeEntry> TimeWidgetFigures::todayPendingEntriesForProjection() const
{
    return withoutIDs(todayPendingEntries(), safeOffscreenLeisureMistakeIDs());
}

double TimeWidgetFigures::todayPendingSuggestedPushMinutes() const
{
    double sum = 0;
    for (const TimeEntry& e : todayPendingEntriesForProjection()) {
        // The suggestion is used here, not the entry's own category. An entry without a suggestion
        // adds to neither the push nor the awake sum, so it leaves the projected rate unchanged.
        const auto category = review().suggestedCategory(e);
        if (category && category->value_dim == kPush)
            sum += minutesOf(e);
    }
    return sum;
}

double TimeWidgetFigures::todayPendingSuggestedAwakeMinutes() const
{
    double sum = 0;
    for (const TimeEntry& e : todayPendingEntriesForProjection()) {
        const auto category = review().suggestedCategory(e);
        if (category && !isSleepCategory(*category))
            sum += minutesOf(e);
    }
    return sum;
}

// Adds the suggested minutes to the confirmed ones on both sides of the fraction. Confirmed push
// 180 of 480 awake with suggested push 60 of 120 awake gives 240 / 600 * 100 = 40. Without
// suggested awake minutes there is nothing to project, so the result is empty.
std::optional<double> TimeWidgetFigures::projectedPushRateAfterSuggestions() const
{
    const double suggestedAwake = todayPendingSuggestedAwakeMinutes();
    if (!(suggestedAwake > 0))
        return std::nullopt;
    const double awake = suggestedAwake + awakeMinutes();
    if (!(awake > 0))
        return std::nullopt;
    return (pushMinutes() + todayPendingSuggestedPushMinutes()) / awake * 100.0;
}

// Computes the mistake set for this one entry; loops call previewLabel with a set they computed
// once.
QString TimeWidgetFigures::pendingPreviewLabel(const TimeEntry& entry) const
{
    return previewLabel(entry, safeOffscreenLeisureMistakeIDs());
}

// The first match wins: a suspected mistake, then ambiguous messaging, then the suggested
// category's value dimension, then the guessed one. Ambiguous messaging comes before the
// suggestion, so such an entry shows as undecided even when a category is suggested for it.
QString TimeWidgetFigures::previewLabel(const TimeEntry& entry, const TimeEntryIDSet& mistakes) const
{
    if (mistakes.count(entry.id))
        return QStringLiteral("误采候选");
    if (rules::isAmbiguousMessagingActivity(entry))
        return QStringLiteral("通讯待判");
    const auto category = review().suggestedCategory(entry);
    if (category && category->value_dim && !category->value_dim->isEmpty())
        return *category->value_dim;
    const std::optional<QString> guessed = review().guessedValueDim(entry);
    if (guessed && !guessed->isEmpty())
        return *guessed;
    return QStringLiteral("未判定");
}

std::vector<TimePendingPreviewRow> TimeWidgetFigures::todayPendingPreviewRows() const
{
    std::vector<TimePendingPreviewRow> rows;
    const TimeEntryIDSet mistakes = safeOffscreenLeisureMistakeIDs();
    for (const TimeEntry& e : todayPendingEntries()) {
        const QString label = previewLabel(e, mistakes);
        auto it = std::find_if(rows.begin(), rows.end(), [&](const TimePendingPreviewRow& r) { return r.label == label; });
        if (it == rows.end())
            rows.push_back({label, minutesOf(e), TimeWidgetText::previewTint(label)});
        else
            it->minutes += minutesOf(e);
    }
    // At equal minutes the fixed label order decides: "推进" and "消遣" at 30 each put "推进" first,
    // rank 1 against 5. Unlisted labels share the last rank and keep their order of first
    // appearance.
    std::stable_sort(rows.begin(), rows.end(), [](const TimePendingPreviewRow& a, const TimePendingPreviewRow& b) {
        if (a.minutes != b.minutes)
            return a.minutes > b.minutes;
        return previewRank(a.label) < previewRank(b.label);
    });
    return rows;
}

std::vector<TimeBatchConfirmSuggestion> TimeWidgetFigures::todayBatchConfirmableSuggestions() const
{
    return confirmableSuggestions(TimeReviewAgentReading::of(m_data.agentHealth, m_now), todayPendingEntries(), m_catMap,
                                  TimeDaySet{m_today});
}

TimeEntryIDSet TimeWidgetFigures::todayRecommendedConfirmIDs() const
{
    TimeEntryIDSet ids;
    for (const TimeBatchConfirmSuggestion& s : todayBatchConfirmableSuggestions())
        ids.insert(s.entry.id);
    return ids;
}

// Counts in the raw pending list, because todayPendingEntries has already removed the replays.
// Only today's are counted here, while the button title counts those of all days.
int TimeWidgetFigures::todayDuplicatePendingCount() const
{
    const TimeEntryIDSet duplicates = duplicateIDs();
    return int(std::count_if(m_data.pendingEntries.begin(), m_data.pendingEntries.end(),
                             [&](const TimeEntry& e) { return e.date == m_today && duplicates.count(e.id); }));
}

// Each part appears only when its count is above zero, and an empty result tells
// pendingRemainingManualReviewTitle that there is no recommendation to follow.
std::optional<QString> TimeWidgetFigures::pendingRecommendedActionTitle() const
{
    QStringList parts;
    if (const std::size_t n = todayBatchConfirmableSuggestions().size())
        parts << QStringLiteral("确认") + QString::number(n);
    if (const int n = todayDuplicatePendingCount(); n >= 1)
        parts << QStringLiteral("删重复") + QString::number(n);
    if (const std::size_t n = safeOffscreenLeisureMistakeIDs().size())
        parts << QStringLiteral("删误采") + QString::number(n);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" + "));
}

// Collects the ids that the recommendations would confirm or delete and returns today's entries
// outside that set.
std::vector<TimeEntry> TimeWidgetFigures::todayManualReviewEntriesAfterRecommendations() const
{
    TimeEntryIDSet handled = todayRecommendedConfirmIDs();
    handled.merge(safeOffscreenLeisureMistakeIDs());
    handled.merge(duplicateIDs());
    return withoutIDs(todayPendingEntries(), handled);
}

// Describes the state after the recommended actions, so it is empty when there are none. If
// entries remain, a focused summary is preferred; otherwise the text gives their breakdown and
// total minutes.
std::optional<QString> TimeWidgetFigures::pendingRemainingManualReviewTitle() const
{
    if (!pendingRecommendedActionTitle())
        return std::nullopt;
    const std::vector<TimeEntry> rest = todayManualReviewEntriesAfterRecommendations();
    if (rest.empty())
        return QStringLiteral("推荐处理后今日待确认清空");
    if (const auto summary = rules::focusedManualReviewSummary(rest, m_catMap))
        return QStringLiteral("推荐处理后剩 ") + manualReviewSummaryText(*summary);
    return QStringLiteral("推荐处理后剩 ") + rules::reviewBreakdown(rest, m_catMap).displayText() +
        QStringLiteral(" 人工判断 · ") + TimeWidgetText::formatMinutes(kovalt::totalMinutes(rest));
}

QString TimeWidgetFigures::manualReviewSummaryText(const TimeFocusedManualReviewSummary& summary)
{
    return summary.displayName + QLatin1Char(' ') + QString::number(summary.entryCount) + QStringLiteral(" 段 · ") +
        TimeWidgetText::formatMinutes(summary.minutes) + QStringLiteral("，") + summary.actionHint;
}

// ---- health, live line, pending texts ----------------------------------------------------------------

std::optional<TimeCaptureHealthIssue> TimeWidgetFigures::agentHealthIssue() const
{
    // The flag separates "not read yet" from "read, but no reading there". In the second case the
    // empty reading is still passed on to be judged.
    if (!m_data.agentHealthRead)
        return std::nullopt;
    return TimeCaptureHealth::issue(m_data.agentHealth, m_now);
}

// A missing or stale reading, or one without accessibility permission, hides the line. The
// remaining cases are tested in order, so an off-screen candidate is reported as such even when
// Kovalt itself or the login window is in front.
std::optional<TimeLiveCaptureStatus> TimeWidgetFigures::liveCaptureStatus() const
{
    if (!m_data.agentHealth || !m_data.agentHealth->isFresh(m_now) || !m_data.agentHealth->accessibilityTrusted)
        return std::nullopt;
    const TimeCaptureHealth& health = *m_data.agentHealth;
    if (health.isOffscreenCandidate(900))
        return TimeLiveCaptureStatus{QStringLiteral("离屏检测中"),
                                     TimeWidgetText::liveDetail(health, health.offscreenSuppressedDetail()),
                                     QStringLiteral("moon.zzz.fill"), TimeWidgetTint::Gray500};
    if (health.isSelfForeground())
        return TimeLiveCaptureStatus{QStringLiteral("采集器待机"), QStringLiteral("Kovalt 不计入时间"),
                                     QStringLiteral("pause.circle.fill"), TimeWidgetTint::Gray500};
    if (health.bundleID == QLatin1String("com.apple.loginwindow") || health.appName == QLatin1String("loginwindow"))
        return TimeLiveCaptureStatus{QStringLiteral("采集器待机"), QStringLiteral("系统登录窗口不计入时间"),
                                     QStringLiteral("lock.fill"), TimeWidgetTint::Gray500};
    const QString title =
        QStringLiteral("实时采集 ") + (health.appName.isEmpty() ? QStringLiteral("当前应用") : health.appName);
    // An on-screen live segment supplies its display bucket; otherwise the time since the last
    // input is used. For an off-screen segment liveDetail ignores this text.
    const QString fallback = health.liveSegment && !health.liveSegment->isOffscreen
        ? health.liveSegment->displayBucket(health.bundleID)
        : TimeWidgetText::inputText(health.idleSec);
    return TimeLiveCaptureStatus{title, TimeWidgetText::liveDetail(health, fallback),
                                 QStringLiteral("dot.radiowaves.left.and.right"), TimeWidgetTint::Income};
}

QString TimeWidgetFigures::pendingButtonTitle() const
{
    const std::vector<TimeEntry> today = todayPendingEntries();
    const std::size_t unique = uniquePendingEntries().size();
    // Earlier entries are the unique ones not dated today: 5 unique with 3 today leaves 2. Both
    // counts are unsigned, so the min keeps the subtraction from wrapping around. An empty today
    // passes no breakdown, which leaves the "今日" part out.
    return TimeWidgetText::pendingTitle(today.empty() ? std::nullopt : std::optional(todayPendingBreakdownText()),
                                        unique - std::min(unique, today.size()), duplicateIDs().size());
}

// The zero note wins even when a projection exists, since there is no confirmed rate to compare
// with. If all the confirmed time is sleep, the current rate shows as "—" beside the projected
// one. Confirmed time without a projection gives no line.
std::optional<QString> TimeWidgetFigures::pendingRateLine() const
{
    const double total = totalMinutes();
    const std::optional<double> projected = projectedPushRateAfterSuggestions();
    if (total > 0 && projected)
        return QStringLiteral("当前正式推进率 ") + formattedPushRate() + QStringLiteral(" · 按建议确认后 ") + percent(*projected);
    if (total == 0)
        return QStringLiteral("当前正式统计 0m；这里是待确认预览，不会污染账本。");
    return std::nullopt;
}

} // namespace kovalt
