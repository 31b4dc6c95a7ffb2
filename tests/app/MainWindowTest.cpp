// SPDX-License-Identifier: MIT
#include "tests/support/Wait.h"
#include "app/shell/KAgentAppRuntime.h"
#include "app/shell/MainWindow.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/TempHome.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Builds the runtime on a client with a loopback address and an in-memory secret store that starts
// empty, so the windows open without a token and no test needs a backend.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        OrvaneAPIClientOptions o;
        o.baseURL = QUrl("http://127.0.0.1:9");
        o.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(std::move(o));
        runtime = std::make_unique<KAgentAppRuntime>(AppStateOptions{client.get(), &credentials, nullptr});
    }

    RootViewOptions options()
    {
        RootViewOptions o;
        o.credentials = &credentials;
        return o;
    }

    // Members are built in this order and destroyed in reverse: the home is in place first, and
    // the credentials outlive the client and the runtime that hold pointers to them.
    TempHome home;
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<KAgentAppRuntime> runtime;
};

TEST_F(MainWindowTest, OpensAtItsDefaultSizeOnTheSignInWithoutAToken)
{
    MainWindow window(*runtime, options());
    window.show();
    EXPECT_EQ(window.objectName(), "main");
    EXPECT_EQ(window.windowTitle(), "Kovalt");
    EXPECT_EQ(window.size(), QSize(1100, 720));
    // The sign-in is checked after the start-up has ended, so that it is the outcome and not a
    // passing first view.
    WAIT_TRUE(runtime->bootstrapFinished(), 5000);
    EXPECT_FALSE(window.contentView()->showsRootView());
    EXPECT_EQ(window.contentView()->currentWidget(), window.contentView()->loginView());
}

TEST_F(MainWindowTest, StartUpRunsOncePerProcessAndGeometryIsRestored)
{
    {
        MainWindow first(*runtime, options());
        first.show();
        MainWindow second(*runtime, options());
        second.show();
        WAIT_TRUE(runtime->bootstrapFinished(), 5000);
        // `second` is not resized, so the 1200 by 800 expected below can come from `first` alone.
        first.resize(1200, 800);
        first.close();
    }
    // Attached after the first start-up has finished, so a count of 0 means no second one.
    QSignalSpy again(runtime.get(), &KAgentAppRuntime::bootstrapped);
    MainWindow restored(*runtime, options());
    restored.show();
    EXPECT_EQ(restored.size(), QSize(1200, 800));
    // Shown, and whatever the showing queued has run: a second start-up would have begun by now.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restored));
    QCoreApplication::processEvents();
    EXPECT_EQ(again.count(), 0);
}

TEST_F(MainWindowTest, ANewSizeIsSavedSoonAfterItChangesWithoutAClose)
{
    // The setting holds the opaque bytes of saveGeometry(), so a hidden widget decodes them. With
    // nothing saved yet restoreGeometry() fails, the probe keeps its own size and the wait goes
    // on.
    const auto saved = [] {
        QWidget probe;
        probe.restoreGeometry(QSettings().value(QStringLiteral("window/geometry")).toByteArray());
        return probe.size();
    };
    {
        MainWindow window(*runtime, options());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Two changes in a row: the later size has to be the one that ends up saved.
        window.resize(1150, 760);
        window.resize(1250, 830);
        WAIT_EQ(saved(), QSize(1250, 830), 5000);
        // Gone without a close, as in a crash or when the session ends under it.
    }
    MainWindow restored(*runtime, options());
    // Read without show(), so the size has to be restored by the constructor.
    EXPECT_EQ(restored.size(), QSize(1250, 830));
}

} // namespace
} // namespace kovalt::test
