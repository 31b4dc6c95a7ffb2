// SPDX-License-Identifier: MIT
// The desktop portal's settings as a second peer on the session bus serves them: it answers Read
// for the values it holds (each in a variant inside a variant, as the portal does) and sends
// SettingChanged. Only for a process on a bus of its own (tests/app/with-session-bus.sh).
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QPair>

#include <gtest/gtest.h>

#include <cstdint>

namespace kovalt::test {

class FakePortal : public QDBusVirtualObject {
public:
    FakePortal() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    {
        EXPECT_TRUE(m_bus.isConnected());
        EXPECT_TRUE(m_bus.registerVirtualObject(QString::fromLatin1(kPath), this));
        EXPECT_TRUE(m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    ~FakePortal() override
    {
        m_bus.unregisterObject(QString::fromLatin1(kPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    //! The value Read answers from now on (no signal).
    void hold(const QString& group, const QString& key, const QVariant& value) { m_values[{group, key}] = value; }
    //! Holds the value and signals the change.
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        hold(group, key, value);
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                                                         QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        EXPECT_TRUE(m_bus.send(signal));
    }

    void changeColorScheme(std::uint32_t scheme)
    {
        change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QVariant::fromValue(scheme));
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String(kInterface) || message.member() != QLatin1String("Read")
            || message.arguments().size() != 2)
            return false;
        const auto at = m_values.constFind({message.arguments()[0].toString(), message.arguments()[1].toString()});
        if (at == m_values.constEnd()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        const QVariant inner = QVariant::fromValue(QDBusVariant(*at));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }

private:
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.Settings";

    QDBusConnection m_bus;
    QMap<QPair<QString, QString>, QVariant> m_values;
};

} // namespace kovalt::test
