// SPDX-License-Identifier: MIT
// The day page's state: the day shown, its confirmed entries and summary (from the time store or
// the day cache at once, then from the backend), the day's unconfirmed segments with the capture
// agent's reading, the timeline's selection and deletes, and what triggers a reload. Days and
// "today" are those of the zone given. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "app/time/capture/TimeCaptureHealth.h"
#include "app/time/day/TimeDayModels.h"
#include "app/time/TimeViewModel.h"
#include "core/time/TimeReviewGroups.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace kovalt {

class AppState;
class Clock;
class KovaltChatStore;
class TimeStore;

class TimeDayViewModel : public QObject {
    Q_OBJECT
public:
    //! Starts on today in `context.zone`; loads nothing until start().
    TimeDayViewModel(AppState& app, TimeScreenContext context, QObject* parent = nullptr);

    TimeStore& store() const;
    const Clock& clock() const { return *m_clock; }

    // ---- the day -------------------------------------------------------------------------------
    QDate anchor() const { return m_anchor; }
    QDate today() const;
    bool isToday() const { return m_anchor == today(); }
    QString ymd() const;
    QString prevYmd() const;
    //! Moves by whole days; the selection goes and the new day loads.
    void shiftDay(int delta);
    void goToToday();
    //! The day picked in the calendar; the day already shown changes nothing. True when it moved.
    bool pickDate(QDate day);

    // ---- what the page shows -------------------------------------------------------------------
    const std::vector<TimeEntry>& dayEntries() const { return m_dayEntries; }
    const std::optional<TimeSummary>& summary() const { return m_summary; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_errorText; }
    //! The page's own error, else (while nothing loads) a refused write's message in the store.
    std::optional<QString> statusError() const;
    std::vector<TimeEntry> sortedEntries() const { return sortedDayEntries(m_dayEntries, ymd()); }
    int entryMinutesOnAnchor(const TimeEntry& entry) const { return anchorDayMinutes(entry, ymd()); }
    std::optional<TimeDayLongest> longestOnAnchor() const { return longestOnDay(m_dayEntries, ymd()); }
    //! The summary's total, 0 without one.
    double totalMinutes() const;
    //! The first day's categories of the summary, in the order given.
    std::vector<TimeCategoryMinutes> breakdownItems() const;
    TimeCategoryMap categoryMap() const;
    TimeDayCategoryLook resolve(std::optional<std::int64_t> categoryID) const;

    // ---- the day's unconfirmed segments --------------------------------------------------------
    const std::vector<TimeEntry>& pendingDayEntries() const { return m_pendingDayEntries; }
    const std::optional<TimeCaptureHealth>& agentHealth() const { return m_agentHealth; }
    std::optional<TimeOffscreenLeisureContext> currentOffscreenLeisureContext() const;
    TimeEntryIDSet safeOffscreenLeisureMistakeIDs() const;
    std::optional<QString> pendingDayRecommendedActionTitle() const;
    QString pendingTitle() const { return pendingDayTitle(isToday(), m_pendingDayEntries); }
    QString pendingSummary() const { return pendingDaySummary(m_pendingDayEntries); }
    //! "处理": the confirmation queue, with no analysis range or return target left over.
    void openConfirmQueue();

    // ---- the timeline --------------------------------------------------------------------------
    bool timelineExpanded() const { return m_timelineExpanded; }
    void toggleTimeline();
    bool isSelecting() const { return m_selecting; }
    const std::set<std::int64_t>& selectedIds() const { return m_selectedIds; }
    void beginSelecting();
    void endSelecting();
    void toggleSelection(std::int64_t id);
    //! "删除", or "删除 N" with a selection.
    QString batchDeleteLabel() const;
    //! The row leaves at once; the store sends the deletion and brings it back on a failure.
    void deleteOne(const TimeEntry& entry);
    //! Every selected row leaves at once, one deletion each; selection mode ends.
    void deleteSelected();

    // ---- loading --------------------------------------------------------------------------------
    //! The first load, and the watching of the store's and the chat's change counters.
    void start();
    //! Brings the page to the anchor day. Not forced: what the store or the day cache holds shows
    //! at once and the backend's answer follows; forced (or nothing held): waits for the backend,
    //! after refreshing the store first when it has no categories or shows a message.
    QCoro::Task<void> reload(bool force);
    void startReload(bool force);
    //! The day's entries and summary from the backend; shown only while the page still shows `day`.
    QCoro::Task<void> fetchAndApply(QString day, QString prevDay);
    //! The day's unconfirmed segments and the agent's reading; kept only while the page shows `day`.
    //! A failed list leaves the segments of `day` shown before.
    QCoro::Task<void> fetchPendingPreview(QString day);
    void apply(const std::vector<TimeEntry>& own, const std::vector<TimeEntry>& prev, std::optional<TimeSummary> summary);

signals:
    void changed();

private:
    void setAnchor(QDate day);
    void watchCounters();

    AppState& m_app;
    TimeScreenContext m_context;
    const Clock* m_clock;
    QPointer<KovaltChatStore> m_chat;
    QDate m_anchor;
    std::vector<TimeEntry> m_dayEntries;
    std::vector<TimeEntry> m_pendingDayEntries;
    std::optional<TimeCaptureHealth> m_agentHealth;
    std::optional<TimeSummary> m_summary;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    bool m_timelineExpanded = true;
    bool m_selecting = false;
    std::set<std::int64_t> m_selectedIds;
    //! Only the newest reload ends the loading row.
    LatestLoad m_reloads;
    std::int64_t m_seenDirectVersion = 0;
    std::int64_t m_seenChatActivity = 0;
    bool m_started = false;
};

} // namespace kovalt
