// SPDX-License-Identifier: MIT
#include "tests/app/login/AccountScreenFixture.h"

#include "tests/support/Async.h"

#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/standin/StandinFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>
#include <QWidget>

namespace kovalt::test {

// Gives the account-screen tests a client and an application state, and takes both down in an
// order that lets the server stop promptly. connectTo builds the client first and the state over
// it, signIn drives that state, and disconnect releases them in reverse. StandinBackendTest starts
// its server before connecting and disconnects before stopping it. The destructor may disconnect a
// second time; the pointers are null by then, so that only drains events.
AccountScreenTest::~AccountScreenTest()
{
    disconnect();
}

void AccountScreenTest::disconnect()
{
    // A request still travelling when the client goes away would never resume its caller.
    if (client)
        waitUntil([this] { return client->requestsInFlight() == 0; });
    app.reset();
    client.reset();
    // The client's connections close only once their sockets are deleted; a server stopped
    // before that waits for its idle keep-alive connections to time out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void AccountScreenTest::connectTo(const QUrl& base)
{
    OrvaneAPIClientOptions o;
    o.baseURL = base;
    o.credentials = &credentials;
    // Pauses end at once, so no test sits through a delay; a cancelled token still throws.
    o.pause = [](std::chrono::milliseconds, CancelToken cancel) -> QCoro::Task<void> {
        cancel.throwIfCancelled();
        co_return;
    };
    // The old state holds a raw pointer to the old client, so it must go before the next line
    // destroys that client.
    app.reset();
    client = std::make_unique<OrvaneAPIClient>(std::move(o));
    app = std::make_unique<AppState>(AppStateOptions{client.get(), &credentials, &clock});
}

void AccountScreenTest::signIn(const QString& username, const QString& password)
{
    await(app->login(username, password));
}

void AccountScreenTest::screenshots(QWidget& widget, const QString& name, QSize size)
{
    for (const bool dark : {false, true})
        screenshot(&widget, QStringLiteral("login"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                   ShotOptions{dark, 1.0, size});
    // The theme is shared by the whole process, so later tests start from light again.
    Theme::shared().setOverride(Appearance::Light);
}

standin::StandinOptions StandinBackendTest::standinOptions() const
{
    standin::StandinOptions o;
    o.dataDir = dir.path().toStdString();
    o.seedDemo = true;
    o.demoPassword = kDemoPassword;
    o.relayToken = kRelayToken;
    o.passwordIterations = 1000;
    // Noon in Melbourne is 01:00 UTC that day, as daylight saving (UTC+11) applies in March.
    o.clock = [] {
        return QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))).toUTC();
    };
    return o;
}

void StandinBackendTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    standin::test::startStandin(standin, standinOptions());
    connectTo(QUrl(QString::fromStdString(standin.baseUrl())));
}

void StandinBackendTest::TearDown()
{
    disconnect();
    standin.stop();
}

QUrl StandinBackendTest::relayUrl() const
{
    return QUrl(QString::fromStdString(standin.relayUrl()));
}

} // namespace kovalt::test
