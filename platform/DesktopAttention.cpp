// SPDX-License-Identifier: MIT
#include "platform/DesktopAttention.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace kovalt {

namespace {

// Talks to the desktop over the session bus: notification calls go through callAndWait, which
// turns a D-Bus reply into something a coroutine can await, while the launcher count is a signal
// nobody answers. Posting first asks the server what it can show, then sends the notification and
// keeps the id it got, so that the next one with the same request id can replace it. That map is
// used after the awaits, so the object must outlive a running notify.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

//! The reply, or an error reply when the call failed or timed out.
QCoro::Task<QDBusMessage> callAndWait(QDBusConnection bus, QDBusMessage message)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, DBusDesktopAttention::kCallTimeoutMs));
    // A call that has already finished needs no wait; its reply can be read at once.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

} // namespace

DBusDesktopAttention::DBusDesktopAttention(std::optional<QDBusConnection> bus, QString desktopId)
    : m_bus(std::move(bus)), m_desktopId(std::move(desktopId))
{
}

QString DBusDesktopAttention::escapeMarkup(const QString& text)
{
    return text.toHtmlEscaped();
}

QCoro::Task<bool> DBusDesktopAttention::notificationsAllowed()
{
    if (!m_bus || !m_bus->isConnected())
        co_return false;
    const QDBusMessage call = notificationsCall(QStringLiteral("GetServerInformation"));
    auto asking = callAndWait(*m_bus, call);
    const QDBusMessage reply = co_await asking;
    // Any normal reply proves that a server is there; what it says about itself is not read.
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<bool> DBusDesktopAttention::notify(DesktopNotification notification)
{
    if (!m_bus || !m_bus->isConnected())
        co_return false;
    const QDBusMessage capabilitiesCall = notificationsCall(QStringLiteral("GetCapabilities"));
    auto askingCapabilities = callAndWait(*m_bus, capabilitiesCall);
    const QDBusMessage capabilities = co_await askingCapabilities;
    // A failed or empty answer counts as no markup, and the body then goes out unescaped.
    const bool markup = capabilities.type() == QDBusMessage::ReplyMessage && !capabilities.arguments().isEmpty() &&
                        capabilities.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));

    const auto earlier = m_serverIds.find(notification.requestId);
    // Id 0 tells the server to make a new notification instead of replacing one.
    const quint32 replaces = earlier == m_serverIds.end() ? 0 : earlier->second;
    QVariantMap hints{{QStringLiteral("x-kovalt-thread"), notification.thread},
                      {QStringLiteral("suppress-sound"), true}};
    if (!m_desktopId.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_desktopId);
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    // The order and integer types must match the Notify signature: the id unsigned, the timeout
    // signed, where -1 leaves the duration to the server.
    call << QStringLiteral("Kovalt") << replaces << m_desktopId << notification.summary
         << (markup ? escapeMarkup(notification.body) : notification.body) << QStringList() << hints << qint32(-1);
    auto posting = callAndWait(*m_bus, call);
    const QDBusMessage reply = co_await posting;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    bool isId = false;
    const quint32 id = reply.arguments().constFirst().toUInt(&isId);
    // Only a usable id is kept; with any other, the notification still counts as taken and the
    // earlier entry stays.
    if (isId && id != 0)
        m_serverIds[notification.requestId] = id;
    co_return true;
}

void DBusDesktopAttention::setBadge(int count)
{
    if (!m_bus || !m_bus->isConnected() || m_desktopId.isEmpty())
        return;
    // A negative count is treated as 0: -3 sends count 0 with count-visible false, which hides the
    // badge.
    const int shown = std::max(count, 0);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/kovalt/Kovalt/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << QStringLiteral("application://") + m_desktopId + QStringLiteral(".desktop")
           << QVariantMap{{QStringLiteral("count"), qint64(shown)}, {QStringLiteral("count-visible"), shown > 0}};
    m_bus->send(signal);
}

} // namespace kovalt
