// SPDX-License-Identifier: MIT
// The fake portal's file chooser as a test on tests/app/with-session-bus.sh file-portal drives
// it: how it answers the next request, when it has answered, and the response it sends after.
#pragma once

#include "tests/support/FakePortal.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdint>

namespace kovalt::test {

//! Hears the fake portal say that it has handed out a request's handle: by then Qt has had the
//! handle delivered, and asked on this connection for the handle's response.
class PortalHandles : public QObject {
    Q_OBJECT
public:
    PortalHandles()
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().connect(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.kovalt.test.FakePortal"), QStringLiteral("Answered"), this, SLOT(answered(uint))));
    }
    std::uint32_t handed() const { return m_handed; }

private slots:
    void answered(uint requests) { m_handed = requests; }

private:
    std::uint32_t m_handed = 0;
};

namespace PortalFileChooser {

inline bool runs()
{
    return qEnvironmentVariable("KOVALT_SESSION_BUS_TEST") == QLatin1String("file-portal");
}

inline QDBusMessage ask(const char* member, const QVariantList& args = {})
{
    const QDBusMessage answer = FakePortal::fileChooser(QDBusConnection::sessionBus(), QString::fromLatin1(member), args);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << member << ": " << answer.errorMessage().toStdString();
    return answer;
}

//! The portal was asked for its file chooser on this connection as the application started;
//! its answer has been taken in once an answer to a later question is back and the events
//! already in line have been handled.
inline void ready()
{
    ask("Requests");
    QCoreApplication::sendPostedEvents();
}

//! "fail": the next requests are answered with an error; "answer": with a request handle.
inline void set(const char* mode)
{
    ask("SetFileChooser", {QString::fromLatin1(mode)});
}

inline std::uint32_t requests()
{
    return ask("Requests").arguments().value(0).toUInt();
}

inline QString lastMethod()
{
    return ask("Requests").arguments().value(1).toString();
}

//! Waits until the portal has answered `count` requests.
inline void answered(std::uint32_t count)
{
    WAIT_TRUE(requests() >= count, 5000);
}

//! Waits until the portal has handed out the handle of request `count`, so that its response
//! reaches Qt.
inline void handed(const PortalHandles& handles, std::uint32_t count)
{
    WAIT_TRUE(handles.handed() >= count, 5000);
}

//! The application's file dialog that is on screen as Qt's own, if any.
inline QFileDialog* qtsOwnDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w);
            dialog && dialog->isVisible() && !dialog->testAttribute(Qt::WA_DontShowOnScreen))
            return dialog;
    return nullptr;
}

//! Types `path` as the file's name in Qt's own dialog and presses its button.
inline void type(QFileDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(path);
    QMetaObject::invokeMethod(&dialog, "accept");
}

//! The response to the last request: 0 chosen (with `uris`), 1 cancelled, 2 failed.
inline void respond(std::uint32_t code, const QStringList& uris = {})
{
    ask("Respond", {QVariant::fromValue(code), uris});
}

} // namespace PortalFileChooser
} // namespace kovalt::test
