// SPDX-License-Identifier: MIT
// Getting the user's attention for captured time while the application is in the background:
// a notification when the desktop takes notifications, otherwise the window's urgency hint, and
// the count of waiting segments on the launcher icon.
#pragma once

#include "core/records/Models.h"
#include "core/time/TimeReviewGroups.h"
#include "platform/DesktopAttention.h"

#include <QCoroTask>

#include <vector>

namespace kovalt {

enum class TimePendingBackgroundAttentionResult { None, DeliveredNotification, RequestedUserAttention };

//! "none", "deliveredNotification" or "requestedUserAttention".
QString attentionResultName(TimePendingBackgroundAttentionResult result);

class TimePendingAttention {
public:
    static constexpr int kBadgeMaximum = 99;

    explicit TimePendingAttention(DesktopAttention& desktop) : m_desktop(&desktop) {}

    //! The application's desktop: the session bus and its own windows.
    static DesktopAttention& applicationDesktop();

    //! The launcher count: `count` up to 99; none for 0 or less.
    void updateBadge(int count);
    //! Tells the user of `newIDs` unless there are none or the application is in front: a
    //! notification when allowed and taken, the urgency hint otherwise.
    QCoro::Task<TimePendingBackgroundAttentionResult> notifyIfBackground(std::vector<TimeEntry> newEntries,
                                                                         TimeEntryIDSet newIDs,
                                                                         std::int64_t actionableCount);
    //! This application is in front: it is active and has a desktop id.
    bool isFrontmostApplication() const;
    //! The desktop takes notifications; nobody is asked.
    QCoro::Task<bool> ensureNotificationPermission();

    //! "14:05-14:50 等 3 段时间待确认，点击打开 Kovalt。" after the newest entry, or the count alone.
    static QString notificationBody(const std::vector<TimeEntry>& entries, std::int64_t actionableCount);
    //! "time-pending-7-42": the ids ascending, so one set always gives one id.
    static QString requestIdentifier(const TimeEntryIDSet& ids);

    DesktopAttention& desktop() const { return *m_desktop; }

private:
    DesktopAttention* m_desktop;
};

} // namespace kovalt
