// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingAttention.h"

#include "platform/SessionBus.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace kovalt {

namespace {

//! The session bus for notifications and the launcher; the application's own state and windows
//! for the rest.
class ApplicationDesktopAttention final : public DBusDesktopAttention {
public:
    // The desktop file name is read once, when applicationDesktop() first builds this object; a
    // name given to the application later does not reach it.
    ApplicationDesktopAttention() : DBusDesktopAttention(sessionbus::connection(), QGuiApplication::desktopFileName()) {}

    bool isApplicationActive() const override
    {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }

    void requestAttention() override
    {
        // The urgency hint of one window stands for the application's.
        QWidget* window = QApplication::activeWindow();
        // An application in the background usually has no active window, so the first visible
        // top-level window stands in; with none visible, nothing is alerted.
        if (!window) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) {
                    window = top;
                    break;
                }
        }
        if (window)
            QApplication::alert(window);
    }
};

//! Newest first: date, then start (as text), then id.
bool newerForNotification(const TimeEntry& a, const TimeEntry& b)
{
    // The times compare as text, so "14:05" ranks as newer than "09:30" on the same date. The id
    // settles equal dates and starts, which leaves two different entries never tied.
    if (a.date != b.date)
        return a.date > b.date;
    if (a.start_time != b.start_time)
        return a.start_time > b.start_time;
    return a.id > b.id;
}

} // namespace

QString attentionResultName(TimePendingBackgroundAttentionResult result)
{
    switch (result) {
    case TimePendingBackgroundAttentionResult::None:
        return QStringLiteral("none");
    case TimePendingBackgroundAttentionResult::DeliveredNotification:
        return QStringLiteral("deliveredNotification");
    case TimePendingBackgroundAttentionResult::RequestedUserAttention:
        return QStringLiteral("requestedUserAttention");
    }
    return QStringLiteral("none");
}

DesktopAttention& TimePendingAttention::applicationDesktop()
{
    // Built on the first call and never deleted, so the reference stays valid until the process
    // ends, even while static objects are being destroyed.
    static auto* desktop = new ApplicationDesktopAttention;
    return *desktop;
}

void TimePendingAttention::updateBadge(int count)
{
    m_desktop->setBadge(std::clamp(count, 0, kBadgeMaximum));
}

bool TimePendingAttention::isFrontmostApplication() const
{
    return m_desktop->isApplicationActive() && !m_desktop->applicationId().isEmpty();
}

QCoro::Task<bool> TimePendingAttention::ensureNotificationPermission()
{
    auto asking = m_desktop->notificationsAllowed();
    const bool allowed = co_await asking;
    co_return allowed;
}

QCoro::Task<TimePendingBackgroundAttentionResult> TimePendingAttention::notifyIfBackground(
    std::vector<TimeEntry> newEntries, TimeEntryIDSet newIDs, std::int64_t actionableCount)
{
    // Both early answers come before the first suspension, so the desktop is not asked in vain.
    // The front check is not repeated: an application activated while the permission is awaited
    // still gets its notification.
    if (newIDs.empty())
        co_return TimePendingBackgroundAttentionResult::None;
    if (m_desktop->isApplicationActive() && isFrontmostApplication())
        co_return TimePendingBackgroundAttentionResult::None;
    // The pointer and the by-value arguments live in the coroutine's own frame, and what follows
    // uses no member. The desktop has to outlive the task; this object need not.
    DesktopAttention* desktop = m_desktop;
    auto asking = desktop->notificationsAllowed();
    const bool allowed = co_await asking;
    if (!allowed) {
        desktop->requestAttention();
        co_return TimePendingBackgroundAttentionResult::RequestedUserAttention;
    }
    // Only entries among `newIDs` may lend their time to the text. When none matches, `named` is
    // empty and the body falls back to the count alone.
    std::vector<TimeEntry> named;
    std::copy_if(newEntries.begin(), newEntries.end(), std::back_inserter(named),
                 [&newIDs](const TimeEntry& e) { return newIDs.contains(e.id); });
    DesktopNotification notification{QStringLiteral("确认刚捕获的时间"), notificationBody(named, actionableCount),
                                      QStringLiteral("time-pending-confirmation"), requestIdentifier(newIDs)};
    auto posting = desktop->notify(std::move(notification));
    const bool delivered = co_await posting;
    if (delivered)
        co_return TimePendingBackgroundAttentionResult::DeliveredNotification;
    desktop->requestAttention();
    co_return TimePendingBackgroundAttentionResult::RequestedUserAttention;
}

QString TimePendingAttention::notificationBody(const std::vector<TimeEntry>& entries, std::int64_t actionableCount)
{
    // With "newer" as the less-than, the minimum is the newest entry, found without sorting or
    // changing the list; an empty list gives end().
    const auto newest = std::min_element(entries.begin(), entries.end(), newerForNotification);
    if (newest == entries.end()) {
        if (actionableCount == 1)
            return QStringLiteral("有 1 段时间待处理，点击打开 Kovalt。");
        return QStringLiteral("有 ") + QString::number(actionableCount) + QStringLiteral(" 段时间待处理，点击打开 Kovalt。");
    }
    // An entry from 14:05 to 14:50 reads "14:05-14:50"; one without an end reads "14:05".
    QString range = newest->start_time;
    if (newest->end_time)
        range += QLatin1Char('-') + *newest->end_time;
    // The number is the caller's count, not the size of `entries`: one new entry with a count of 3
    // still speaks of 3 segments.
    if (actionableCount > 1)
        return range + QStringLiteral(" 等 ") + QString::number(actionableCount) +
               QStringLiteral(" 段时间待确认，点击打开 Kovalt。");
    return range + QStringLiteral(" 这段时间待确认，点击打开 Kovalt。");
}

QString TimePendingAttention::requestIdentifier(const TimeEntryIDSet& ids)
{
    // Sorted as numbers before they become text: {103, 9} gives "time-pending-9-103", whatever
    // order the set yields. An empty set gives just "time-pending".
    std::vector<std::int64_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts{QStringLiteral("time-pending")};
    for (std::int64_t id : sorted)
        parts << QString::number(id);
    return parts.join(QLatin1Char('-'));
}

} // namespace kovalt
