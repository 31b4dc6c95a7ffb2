// SPDX-License-Identifier: MIT
// What the dashboard time card derives from its state at a given moment: today's totals and push
// rate, the activity rows, the live capture line, the pending projection and its texts. Every value
// is computed from the state and `now` alone; the pending list's review context is read once per
// figures and shared by the values that ask for it. "Today" is Melbourne's day. QtCore only.
#pragma once

#include "app/time/capture/TimeCaptureHealth.h"
#include "core/records/Models.h"
#include "core/time/TimeReviewGroups.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

namespace TimePendingConfirmationRules {
class ReviewContext;
}

//! The token colours the card's derived lines name; the widget maps them to the design colours.
enum class TimeWidgetTint { Income, Expense, Warning, Gray500 };

//! What the card holds between two reloads (its prompt flags aside).
struct TimeWidgetData {
    std::vector<TimeEntry> todayEntries;
    std::vector<TimeCategory> categories;
    //! Today's unconfirmed entries, replays included.
    std::vector<TimeEntry> pendingEntries;
    std::optional<TimeCaptureHealth> agentHealth;
    //! The agent's file was read at least once: before that, nothing is known of the agent.
    bool agentHealthRead = false;
};

struct TimeActivityMinutes {
    QString name;
    double minutes = 0;
    bool operator==(const TimeActivityMinutes&) const = default;
};

struct TimePendingPreviewRow {
    QString label;
    double minutes = 0;
    TimeWidgetTint tint = TimeWidgetTint::Gray500;
    bool operator==(const TimePendingPreviewRow&) const = default;
};

//! The live capture line; none when the line is hidden.
struct TimeLiveCaptureStatus {
    QString title;
    QString detail;
    QString symbol;
    TimeWidgetTint tint = TimeWidgetTint::Gray500;
    bool operator==(const TimeLiveCaptureStatus&) const = default;
};

namespace TimeWidgetText {
//! Whole minutes, truncated: "59m", "1h 0m", "2h 5m".
QString formatMinutes(double minutes);
//! The prompt state line, or none when nothing is a candidate. `open`: a prompt is on screen.
std::optional<QString> promptStatus(const TimeEntryIDSet& candidates, bool open, const TimeEntryIDSet& prompted,
                                    const TimeEntryIDSet& dismissed);
//! "已离屏 3m · 不计入时间账本", "待写入 1m · 编程", or the fallback without a live segment.
QString liveDetail(const TimeCaptureHealth& health, const QString& fallback);
//! "输入状态未知", "输入刚刚", "输入 14m 前".
QString inputText(std::optional<std::int64_t> idleSec);
TimeWidgetTint previewTint(const QString& label);
//! The pending button's title from today's breakdown ("3 段"; none when nothing is pending today),
//! the unique entries of earlier days and the replays.
QString pendingTitle(const std::optional<QString>& todayBreakdown, std::size_t historyCount, std::size_t duplicateCount);
} // namespace TimeWidgetText

//! The card's derived values over `data` at `now`. Holds a reference: `data` outlives it.
class TimeWidgetFigures {
public:
    TimeWidgetFigures(const TimeWidgetData& data, QDateTime now);

    const QDateTime& now() const { return m_now; }
    const QString& today() const { return m_today; }
    const TimeCategoryMap& catMap() const { return m_catMap; }

    // ---- today's confirmed time ----------------------------------------------------------------
    static bool isSleepCategory(const TimeCategory& category);
    //! By the known category when there is one, else by the activity text.
    bool isSleep(const TimeEntry& entry) const;
    double totalMinutes() const;
    double sleepMinutes() const;
    //! Awake entries whose known category counts as "推进".
    double pushMinutes() const;
    //! max(total − sleep, 0).
    double awakeMinutes() const;
    //! Push share of the awake minutes in percent; none while total does not exceed sleep.
    std::optional<double> pushRate() const;
    //! "38%" or "—".
    QString formattedPushRate() const;
    //! Minutes per exact activity ("其他" for an empty one), largest first.
    std::vector<TimeActivityMinutes> byActivity() const;

    // ---- pending projection --------------------------------------------------------------------
    std::vector<TimeEntry> uniquePendingEntries() const;
    std::vector<TimeEntry> todayPendingEntries() const;
    double todayPendingMinutes() const;
    //! "3 段" or "3 项/7 段" of today's pending entries.
    QString todayPendingBreakdownText() const;
    std::optional<TimeOffscreenLeisureContext> currentOffscreenLeisureContext() const;
    TimeEntryIDSet safeOffscreenLeisureMistakeIDs() const;
    double safeOffscreenLeisureMistakeMinutes() const;
    std::vector<TimeEntry> todayPendingEntriesForProjection() const;
    double todayPendingSuggestedPushMinutes() const;
    double todayPendingSuggestedAwakeMinutes() const;
    std::optional<double> projectedPushRateAfterSuggestions() const;
    QString pendingPreviewLabel(const TimeEntry& entry) const;
    std::vector<TimePendingPreviewRow> todayPendingPreviewRows() const;
    std::vector<TimeBatchConfirmSuggestion> todayBatchConfirmableSuggestions() const;
    TimeEntryIDSet todayRecommendedConfirmIDs() const;
    int todayDuplicatePendingCount() const;
    //! "确认3 + 删重复2 + 删误采1"; none without any part.
    std::optional<QString> pendingRecommendedActionTitle() const;
    std::vector<TimeEntry> todayManualReviewEntriesAfterRecommendations() const;
    std::optional<QString> pendingRemainingManualReviewTitle() const;
    //! "微信 3 段 · 25m，选工作/学习/社交".
    static QString manualReviewSummaryText(const TimeFocusedManualReviewSummary& summary);

    // ---- health, live line, pending texts ------------------------------------------------------
    //! None until the agent's file was first read.
    std::optional<TimeCaptureHealthIssue> agentHealthIssue() const;
    std::optional<TimeLiveCaptureStatus> liveCaptureStatus() const;
    //! "今日 3 段待确认", "今日 3 段 · 历史 2 段 · 重复 1 · 待确认", "重复 2待处理", "暂无待确认".
    QString pendingButtonTitle() const;
    //! The hero's rate line: the confirmed and projected rates, the 0m note, or none.
    std::optional<QString> pendingRateLine() const;

private:
    std::optional<TimeCategory> knownCategory(const std::optional<std::int64_t>& id) const;
    TimeEntryIDSet duplicateIDs() const;
    //! The suggestions against every pending entry, built on first use and shared by copies.
    const TimePendingConfirmationRules::ReviewContext& review() const;
    QString previewLabel(const TimeEntry& entry, const TimeEntryIDSet& mistakes) const;

    const TimeWidgetData& m_data;
    QDateTime m_now;
    QString m_today;
    TimeCategoryMap m_catMap;
    mutable std::shared_ptr<const TimePendingConfirmationRules::ReviewContext> m_review;
};

} // namespace kovalt
