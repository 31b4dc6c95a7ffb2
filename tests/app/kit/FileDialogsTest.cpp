// SPDX-License-Identifier: MIT
// Where file dialogs start, and Qt's own texts in Chinese.
#include "app/kit/editors/FileDialogs.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Checks which folder the save and open dialogs start in, using temporary homes with different
// folders present, and then that Qt's own strings turn Chinese while the installed translator is
// active.
TEST(FileDialogs, DialogsStartInTheUsersFoldersOrHomeNeverTheWorkingFolder)
{
    const struct {
        const char* name;
        bool documents;
        bool downloads;
    } cases[] = {{"both folders", true, true}, {"neither", false, false}, {"only Downloads", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so folders made for one case do not exist in the next.
        TempHome home;
        const QString documents = home.path() + QStringLiteral("/Documents");
        const QString downloads = home.path() + QStringLiteral("/Downloads");
        if (c.documents) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        if (c.downloads) {
            ASSERT_TRUE(QDir().mkpath(downloads));
        }
        // The two fall back separately: with only Downloads present, saving starts in the home
        // folder while opening still starts in Downloads.
        EXPECT_EQ(filedialogs::saveFolder(), c.documents ? documents : home.path());
        EXPECT_EQ(filedialogs::openFolder(), c.downloads ? downloads : home.path());
    }
}

TEST(FileDialogs, QtsOwnTextsReadChinese)
{
    QTranslator* translator = filedialogs::installQtTranslations(*QCoreApplication::instance());
    ASSERT_TRUE(translator) << "scripts/bootstrap installs Qt's translations";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    // The translator belongs to the whole application, so it is taken out again, and the last
    // check proves that English is back for later tests.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
} // namespace kovalt::test
