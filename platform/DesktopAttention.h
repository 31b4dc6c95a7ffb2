// SPDX-License-Identifier: MIT
// What the application asks of the desktop to get the user's attention while it is in the
// background: a notification (org.freedesktop.Notifications), a count on its launcher icon
// (the com.canonical.Unity.LauncherEntry signal) and the window's urgency hint. The interface
// lets tests stand in for the desktop; the session-bus part is below, the rest belongs to the
// GUI and is filled in there.
#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <map>
#include <optional>

namespace kovalt {

struct DesktopNotification {
    QString summary;
    QString body;      //!< plain text
    QString thread;    //!< groups the application's notifications of one kind
    QString requestId; //!< a later notification with the same id replaces the earlier one
    bool operator==(const DesktopNotification&) const = default;
};

class DesktopAttention {
public:
    virtual ~DesktopAttention() = default;

    //! The application has the user's focus: no other application is visible to it here.
    virtual bool isApplicationActive() const = 0;
    //! This application's desktop id ("org.kovalt.Kovalt"), empty when it has none.
    virtual QString applicationId() const = 0;
    //! Whether notifications can be posted at all. Never asks the user.
    virtual QCoro::Task<bool> notificationsAllowed() = 0;
    //! Whether the notification server took the notification.
    virtual QCoro::Task<bool> notify(DesktopNotification notification) = 0;
    //! The count on the launcher icon; 0 hides it.
    virtual void setBadge(int count) = 0;
    //! Marks the application's window as wanting attention, once.
    virtual void requestAttention() = 0;
};

//! Notifications and the launcher count over the session bus; without a bus nothing is allowed
//! and the count goes nowhere.
class DBusDesktopAttention : public DesktopAttention {
public:
    static constexpr int kCallTimeoutMs = 5000;

    //! `bus` none: the desktop has no session bus. `desktopId` names the launcher entry.
    DBusDesktopAttention(std::optional<QDBusConnection> bus, QString desktopId);

    QString applicationId() const override { return m_desktopId; }
    //! The notification service answers GetServerInformation.
    QCoro::Task<bool> notificationsAllowed() override;
    //! Notify with the body escaped when the server reads markup in it; the server's id of the
    //! last notification with the same request id is replaced.
    QCoro::Task<bool> notify(DesktopNotification notification) override;
    void setBadge(int count) override;

    //! The body as a server offering "body-markup" shows it literally.
    static QString escapeMarkup(const QString& text);

private:
    std::optional<QDBusConnection> m_bus;
    QString m_desktopId;
    std::map<QString, quint32> m_serverIds;
};

} // namespace kovalt
