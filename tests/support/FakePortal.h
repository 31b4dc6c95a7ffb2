// SPDX-License-Identifier: MIT
// The desktop portal's settings as a second peer on the session bus serves them: it answers Read
// for the values it holds (each in a variant inside a variant, as the portal does) and sends
// SettingChanged. Only for a process on a bus of its own (tests/app/with-session-bus.sh).
// A portal that must hold its values before the program under test starts runs in a process of
// its own (tests/fake-portal); the program then changes them through changeRemotely().
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QPair>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace kovalt::test {

class FakePortal : public QDBusVirtualObject {
public:
    FakePortal() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")))
    {
        m_serving = m_bus.isConnected() && m_bus.registerVirtualObject(QString::fromLatin1(kPath), this)
                    && m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        EXPECT_TRUE(m_serving);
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

    bool serving() const { return m_serving; }

    //! Offers the file chooser: Properties.Get answers its version, and OpenFile and SaveFile
    //! answer as the program under test sets through fileChooser() (at first: a request handle).
    void serveFileChooser() { m_fileChooser = true; }

    //! What the program under test asks of the portal of another process, through `bus`:
    //! SetFileChooser(s "fail" | "answer"): OpenFile and SaveFile answer with an error, or with a
    //! request handle (then the signal Answered(u requests)) whose Response waits for
    //! Respond(u code, as uris); Requests() gives the number of file requests answered so far and
    //! the last one's method.
    static QDBusMessage fileChooser(const QDBusConnection& bus, const QString& member, const QVariantList& args = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QString::fromLatin1(kPath), QString::fromLatin1(kControl), member);
        call.setArguments(args);
        return bus.call(call, QDBus::Block, 5000);
    }

    //! From now on a Read is answered only at sendHeldAnswers(), with the value held when it was
    //! asked, as a slow portal answers.
    void holdAnswers() { m_holding = true; }
    int heldAnswers() const { return int(m_held.size()); }
    void sendHeldAnswers()
    {
        m_holding = false;
        for (const auto& [connection, answer] : m_held)
            connection.send(answer);
        m_held.clear();
    }

    //! Has the portal of another process change a value, asked through `bus`. It sends
    //! SettingChanged before its answer, but QtDBus may hand this process the answer first: the
    //! change may still be on its way when this returns.
    static bool changeRemotely(const QDBusConnection& bus, const QString& group, const QString& key, const QVariant& value)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QString::fromLatin1(kPath), QString::fromLatin1(kControl),
                                                           QStringLiteral("Change"));
        call << group << key << QVariant::fromValue(QDBusVariant(value));
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, 5000));
        QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
        return answered.wait(5000) && !watcher.isError();
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String(kControl) && message.member() == QLatin1String("Change")
            && message.arguments().size() == 3) {
            const QVariantList args = message.arguments();
            change(args[0].toString(), args[1].toString(), args[2].value<QDBusVariant>().variant());
            connection.send(message.createReply());
            return true;
        }
        if (m_fileChooser && handleFileChooser(message, connection))
            return true;
        if (message.interface() != QLatin1String(kInterface) || message.member() != QLatin1String("Read")
            || message.arguments().size() != 2)
            return false;
        const auto at = m_values.constFind({message.arguments()[0].toString(), message.arguments()[1].toString()});
        const QDBusMessage answer =
            at == m_values.constEnd()
                ? message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                           QStringLiteral("Requested setting not found"))
                : message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(*at)))));
        if (m_holding)
            m_held.push_back({connection, answer});
        else
            connection.send(answer);
        return true;
    }

private:
    bool handleFileChooser(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QVariantList args = message.arguments();
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")
            && args.size() == 2 && args[0].toString() == QLatin1String(kFileChooser)
            && args[1].toString() == QLatin1String("version")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(3u)))));
            return true;
        }
        if (message.interface() == QLatin1String(kFileChooser)
            && (member == QLatin1String("OpenFile") || member == QLatin1String("SaveFile"))) {
            ++m_requests;
            m_lastMethod = member;
            if (m_failFiles) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                                                         QStringLiteral("the file chooser cannot be shown")));
                return true;
            }
            // The handle the portal names after the caller and its token.
            QString sender = message.service().mid(1);
            sender.replace(QLatin1Char('.'), QLatin1Char('_'));
            const QVariantMap options = args.value(2).toMap();
            m_request = {message.service(), QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                                .arg(sender, options.value(QStringLiteral("handle_token"),
                                                                           QStringLiteral("t%1").arg(m_requests))
                                                                 .toString())};
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(m_request.second))));
            // After the handle: whoever hears this has had the handle delivered before it.
            QDBusMessage answered = QDBusMessage::createSignal(QString::fromLatin1(kPath), QString::fromLatin1(kControl),
                                                               QStringLiteral("Answered"));
            answered << m_requests;
            connection.send(answered);
            return true;
        }
        if (message.interface() != QLatin1String(kControl))
            return false;
        if (member == QLatin1String("SetFileChooser") && args.size() == 1) {
            m_failFiles = args[0].toString() == QLatin1String("fail");
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("Requests")) {
            connection.send(message.createReply(QVariantList{QVariant::fromValue(m_requests), m_lastMethod}));
            return true;
        }
        if (member == QLatin1String("Respond") && args.size() == 2) {
            QDBusMessage response = QDBusMessage::createTargetedSignal(m_request.first, m_request.second,
                                                                       QStringLiteral("org.freedesktop.portal.Request"),
                                                                       QStringLiteral("Response"));
            QVariantMap results;
            if (!args[1].toStringList().isEmpty())
                results.insert(QStringLiteral("uris"), args[1].toStringList());
            response << args[0].toUInt() << results;
            connection.send(response);
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
    static constexpr const char* kInterface = "org.freedesktop.portal.Settings";
    //! What changeRemotely() calls; no real portal has it.
    static constexpr const char* kControl = "org.kovalt.test.FakePortal";

    QDBusConnection m_bus;
    bool m_serving = false;
    QMap<QPair<QString, QString>, QVariant> m_values;
    bool m_holding = false;
    std::vector<std::pair<QDBusConnection, QDBusMessage>> m_held;
    bool m_fileChooser = false;
    bool m_failFiles = false;
    std::uint32_t m_requests = 0;
    QString m_lastMethod;
    std::pair<QString, QString> m_request; //!< the last request's caller and handle

};

} // namespace kovalt::test
