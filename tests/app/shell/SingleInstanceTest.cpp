// SPDX-License-Identifier: MIT
// One running instance per user: the claim is a lock file in a private runtime folder of the
// user's own, and a later start asks the first to show its window over a socket next to it.
#include "app/shell/SingleInstance.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

class SingleInstanceTest : public TempHomeTest {
protected:
    //! A folder standing in for $XDG_RUNTIME_DIR, with the given permissions.
    QString runtimeDir(QFileDevice::Permissions permissions)
    {
        const QString dir = home.path() + QStringLiteral("/run-user");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, permissions);
        return dir;
    }
};

TEST_F(SingleInstanceTest, ASecondStartRaisesTheFirst)
{
    const QString folder = home.path() + QStringLiteral("/instance");
    SingleInstance first(folder);
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    SingleInstance second(folder);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(raised.wait(2000));
}

TEST_F(SingleInstanceTest, AStartThatHoldsTheLockButDoesNotListenYetStillWins)
{
    // Two starts at the same moment: the one that took the lock is still on its way to listening.
    const QString folder = home.path() + QStringLiteral("/instance");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QLockFile earlier(folder + QStringLiteral("/kovalt.lock"));
    ASSERT_TRUE(earlier.tryLock(0));

    SingleInstance later(folder);
    EXPECT_FALSE(later.claim());
}

TEST_F(SingleInstanceTest, TheClaimLivesInThePrivateRuntimeFolderOfTheUser)
{
    const QString runtime = runtimeDir(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    home.setEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
    SingleInstance instance;
    ASSERT_TRUE(instance.claim());

    const QString folder = runtime + QStringLiteral("/Kovalt");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/kovalt.lock")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/kovalt.sock")));
    EXPECT_EQ(QFile::permissions(folder) & kOthers, QFileDevice::Permissions());
}

TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeFolderAPrivateFolderOfOursIsUsed)
{
    const struct {
        const char* name;
        std::optional<QFileDevice::Permissions> runtime; // none: XDG_RUNTIME_DIR unset
    } cases[] = {
        {"unset", std::nullopt},
        {"readable by others",
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther},
        {"writable by the group", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtime)
            home.setEnv("XDG_RUNTIME_DIR", runtimeDir(*c.runtime).toUtf8());
        else
            home.unsetEnv("XDG_RUNTIME_DIR");
        const QString folder = SingleInstance::runtimeFolder();
        EXPECT_EQ(folder, home.dataHome() + QStringLiteral("/Kovalt/run"));
        SingleInstance instance;
        EXPECT_TRUE(instance.claim());
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/kovalt.sock")));
        EXPECT_EQ(QFile::permissions(folder) & kOthers, QFileDevice::Permissions());
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/run-user/Kovalt")));
    }
}

} // namespace
} // namespace kovalt::test
