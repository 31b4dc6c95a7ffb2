// SPDX-License-Identifier: MIT
// Notifications and the launcher count against a fake notification service on a private session
// bus. Each run needs a bus of its own, so CTest runs these through tests/app/with-session-bus.sh;
// in the ordinary runs they skip.
#include "platform/DesktopAttention.h"
#include "tests/platform/DBusSignalRecorder.h"
#include "tests/support/Async.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Drives DBusDesktopAttention over a real bus and checks what other peers on it receive. The tests
// skip unless the environment marks the bus as private, because the fake service claims the
// well-known notification name, which a desktop's own server may hold. BusOnlyAttention fills in
// the overrides that have nothing to do with the bus, and FakeNotificationService answers calls
// and records the Notify arguments. Notification tests await the reply before reading those
// records; the launcher test waits for a signal instead.
bool onPrivateBus()
{
    return qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") == QLatin1String("private");
}

//! A desktop that only wants the bus part.
class BusOnlyAttention final : public DBusDesktopAttention {
public:
    using DBusDesktopAttention::DBusDesktopAttention;
    // A fixed answer, so no test depends on a window or its focus.
    bool isApplicationActive() const override { return false; }
    void requestAttention() override {}
};

// The arguments of Notify in the order they are sent, leaving out the icon, which is argument 2.
struct NotifyCall {
    QString appName;
    quint32 replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    qint32 timeout = 0;
};

//! org.freedesktop.Notifications as a second peer on the bus serves it.
class FakeNotificationService final : public QDBusVirtualObject {
public:
    // Opens a named connection of its own, so calls from sessionBus() really cross the bus between
    // two peers.
    explicit FakeNotificationService(QStringList capabilities)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"))),
          m_capabilities(std::move(capabilities))
    {
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(m_bus.isConnected());
        // The object is registered before the name, so a peer that finds the name owned can
        // already call the object.
        EXPECT_TRUE(m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this));
        EXPECT_TRUE(m_bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    // Frees the service name and the connection name, because the markup test makes one fake after
    // another in the same process.
    ~FakeNotificationService() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    }

    std::vector<NotifyCall> calls;

    QString introspect(const QString&) const override { return {}; }
    // Runs in the event loop of this object's thread, which is also the test's, so a test that
    // blocked while waiting for a reply would never get one. Returning false tells Qt the call was
    // not handled, and the caller gets an error.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (member == QLatin1String("GetServerInformation")) {
            connection.send(message.createReply({QStringLiteral("fake"), QStringLiteral("kovalt tests"),
                                                 QStringLiteral("1"), QStringLiteral("1.2")}));
        } else if (member == QLatin1String("GetCapabilities")) {
            // Wrapped in one QVariant so the reply carries a single list of strings, not one
            // argument for each capability.
            connection.send(message.createReply(QVariant(m_capabilities)));
        } else if (member == QLatin1String("Notify")) {
            const QList<QVariant> a = message.arguments();
            // Guards the indexing below, which reads up to a[7].
            if (a.size() != 8) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("eight arguments")));
                return true;
            }
            // The hints arrive still marshalled as a QDBusArgument, so they need qdbus_cast where
            // the plain values convert directly.
            NotifyCall call{a[0].toString(), a[1].toUInt(), a[3].toString(), a[4].toString(), a[5].toStringList(),
                            qdbus_cast<QVariantMap>(a[6]), a[7].toInt()};
            calls.push_back(call);
            // The size is read after the push, so the first reply is 101 and the second 102. No id
            // is 0, which in Notify means "replaces nothing".
            connection.send(message.createReply(QVariant::fromValue(quint32(100 + calls.size()))));
        } else {
            return false;
        }
        return true;
    }

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
};

// The title and the thread id are the same for all callers, so only the request id can decide
// whether one notification replaces another.
DesktopNotification pendingNotification(const QString& body, const QString& requestId)
{
    return {QStringLiteral("确认刚捕获的时间"), body, QStringLiteral("time-pending-confirmation"), requestId};
}

TEST(DesktopAttentionBus, WithoutAServiceOrABusNothingIsAllowedOrPosted)
{
    if (!onPrivateBus())
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    // No fake is alive in this test, so the bus works but nobody owns the notification name.
    BusOnlyAttention noService(QDBusConnection::sessionBus(), QStringLiteral("org.kovalt.Kovalt"));
    EXPECT_FALSE(await(noService.notificationsAllowed()));
    EXPECT_FALSE(await(noService.notify(pendingNotification(QStringLiteral("x"), QStringLiteral("time-pending-1")))));

    // Here there is no connection at all, a different path from a bus without a service.
    BusOnlyAttention noBus(std::nullopt, QStringLiteral("org.kovalt.Kovalt"));
    EXPECT_FALSE(await(noBus.notificationsAllowed()));
    noBus.setBadge(3); // goes nowhere, and does not fail
}

TEST(DesktopAttentionBus, NotifyArgumentsAndReplacementPerRequestId)
{
    if (!onPrivateBus())
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    FakeNotificationService service({QStringLiteral("body")});
    BusOnlyAttention attention(QDBusConnection::sessionBus(), QStringLiteral("org.kovalt.Kovalt"));
    EXPECT_TRUE(await(attention.notificationsAllowed()));

    const QString body = QStringLiteral("14:05-14:50 等 3 段时间待确认，点击打开 Kovalt。");
    // Each call is awaited before the next, because the id to replace is known only from the
    // server's reply.
    ASSERT_TRUE(await(attention.notify(pendingNotification(body, QStringLiteral("time-pending-7-42")))));
    ASSERT_TRUE(await(attention.notify(pendingNotification(body, QStringLiteral("time-pending-7-42")))));
    ASSERT_TRUE(await(attention.notify(pendingNotification(body, QStringLiteral("time-pending-8")))));
    // Stops here on a missing call, since the lines below index up to calls[2].
    ASSERT_EQ(service.calls.size(), 3u);

    const NotifyCall& first = service.calls[0];
    EXPECT_EQ(first.appName, QStringLiteral("Kovalt"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, QStringLiteral("确认刚捕获的时间"));
    EXPECT_EQ(first.body, body);
    EXPECT_TRUE(first.actions.isEmpty()) << "no action is handled";
    EXPECT_EQ(first.hints.value(QStringLiteral("x-kovalt-thread")).toString(), QStringLiteral("time-pending-confirmation"));
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.kovalt.Kovalt"));
    EXPECT_TRUE(first.hints.value(QStringLiteral("suppress-sound")).toBool());
    // In the notification protocol, -1 leaves the time on screen to the server.
    EXPECT_EQ(first.timeout, -1);

    // The fake answered the first call with 100 + 1, and the second call must send that id back.
    EXPECT_EQ(service.calls[1].replacesId, 101u) << "the same ids replace the server's first notification";
    EXPECT_EQ(service.calls[2].replacesId, 0u) << "other ids are a notification of their own";
}

TEST(DesktopAttentionBus, TheBodyIsEscapedOnlyForAServerThatReadsMarkup)
{
    if (!onPrivateBus())
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    struct Case {
        const char* name;
        QStringList capabilities;
        QString sent;
    };
    // Holds both angle brackets and an ampersand. The ampersand must be escaped once only: "&lt;"
    // must not turn into "&amp;lt;".
    const QString body = QStringLiteral("<b>Tom & Jerry</b> 09:00-09:30");
    const Case cases[] = {
        {"plain server", {QStringLiteral("body")}, body},
        {"markup server", {QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; 09:00-09:30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new service and a new sender, so capabilities learned from one server
        // cannot carry over to the next.
        FakeNotificationService service(c.capabilities);
        BusOnlyAttention attention(QDBusConnection::sessionBus(), QStringLiteral("org.kovalt.Kovalt"));
        ASSERT_TRUE(await(attention.notify(pendingNotification(body, QStringLiteral("time-pending-1")))));
        ASSERT_EQ(service.calls.size(), 1u);
        EXPECT_EQ(service.calls[0].body, c.sent);
    }
}

TEST(DesktopAttentionBus, TheLauncherCountGoesOutAsAnUpdateSignal)
{
    if (!onPrivateBus())
        GTEST_SKIP() << "runs through tests/app/with-session-bus.sh private";
    QDBusConnection listener = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launcher"));
    DBusSignalRecorder recorder;
    // The empty service and path match any sender and any object, so only the interface and the
    // signal name select what is recorded.
    ASSERT_TRUE(listener.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &recorder, SLOT(record(QDBusMessage))));
    BusOnlyAttention attention(QDBusConnection::sessionBus(), QStringLiteral("org.kovalt.Kovalt"));
    struct Case {
        int count;
        qint64 sent;
        bool visible;
    };
    // A count of zero or less is sent as 0 and hidden: -3 must not reach the launcher as a
    // negative number.
    const Case cases[] = {{7, 7, true}, {0, 0, false}, {-3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Without this, front() would still be the signal of the case before.
        recorder.received.clear();
        attention.setBadge(c.count);
        // setBadge gives back nothing to await, so the test waits up to five seconds for the
        // signal itself.
        WAIT_TRUE(!recorder.received.empty(), 5000);
        const QList<QVariant> args = recorder.received.front().arguments();
        ASSERT_EQ(args.size(), 2);
        EXPECT_EQ(args[0].toString(), QStringLiteral("application://org.kovalt.Kovalt.desktop"));
        const QVariantMap properties = qdbus_cast<QVariantMap>(args[1]);
        EXPECT_EQ(properties.value(QStringLiteral("count")).toLongLong(), c.sent);
        EXPECT_EQ(properties.value(QStringLiteral("count-visible")).toBool(), c.visible);
    }
    // Qt keeps a named connection until it is disconnected by name; the local variable going out
    // of scope does not close it.
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
}

} // namespace
} // namespace kovalt::test
