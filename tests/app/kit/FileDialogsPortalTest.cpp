// SPDX-License-Identifier: MIT
// File dialogs where the desktop's portal serves them: a portal that fails to show one, which Qt
// reports as a cancel, gives way to Qt's own dialog; a cancel stays a cancel. The portal is a fake
// in a process of its own that offers the file chooser before this one starts, so CTest runs
// these cases through tests/app/with-session-bus.sh file-portal; in the ordinary runs they skip.
#include "app/kit/editors/FileDialogs.h"
#include "tests/app/kit/PortalFileChooser.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace kovalt::test {
namespace {

struct PortalCase {
    const char* name;
    const char* mode;                //!< how the portal answers the request
    std::optional<std::uint32_t> response; //!< then the response it sends, if any
    bool qtsOwnDialog;               //!< Qt's own dialog comes in its place
    bool chosen;                     //!< the portal's dialog chose the file
};

void PrintTo(const PortalCase& c, std::ostream* out)
{
    *out << c.name;
}

class FileDialogsPortal : public ::testing::TestWithParam<PortalCase> {
protected:
    void SetUp() override
    {
        if (!PortalFileChooser::runs())
            GTEST_SKIP() << "runs through tests/app/with-session-bus.sh file-portal";
        PortalFileChooser::ready();
        handles.emplace();
    }
    TempHome home;
    std::optional<PortalHandles> handles; //!< on the portal's bus only
};

TEST_P(FileDialogsPortal, AFailureOpensQtsOwnDialogACancelNothing)
{
    const PortalCase& c = GetParam();
    const QString folder = home.path();
    const QString file = QDir(folder).filePath(QStringLiteral("bill.csv"));
    QFile bill(file);
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    bill.close();
    QWidget window;
    window.show();
    PortalFileChooser::set(c.mode);
    const std::uint32_t before = PortalFileChooser::requests();
    QPointer<QFileDialog> dialog = new QFileDialog(&window, QStringLiteral("选择账单"), folder, QStringLiteral("CSV (*.csv)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    QSignalSpy selected(dialog.data(), &QFileDialog::fileSelected);
    filedialogs::open(dialog);
    ASSERT_TRUE(dialog->testAttribute(Qt::WA_DontShowOnScreen)) << "the portal serves it";
    PortalFileChooser::answered(before + 1);
    EXPECT_EQ(PortalFileChooser::lastMethod(), QStringLiteral("OpenFile"));
    if (c.response)
        PortalFileChooser::handed(*handles, before + 1);
    if (c.response)
        PortalFileChooser::respond(*c.response, c.chosen ? QStringList{QUrl::fromLocalFile(file).toString()} : QStringList{});

    if (c.qtsOwnDialog) {
        WAIT_TRUE(PortalFileChooser::qtsOwnDialog(), 5000);
        QPointer<QFileDialog> own = PortalFileChooser::qtsOwnDialog();
        EXPECT_TRUE(own->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(own->windowTitle(), QStringLiteral("选择账单"));
        EXPECT_EQ(own->directory().absolutePath(), folder) << "the same folder";
        EXPECT_EQ(own->nameFilters(), QStringList{QStringLiteral("CSV (*.csv)")});
        EXPECT_EQ(own->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(own->parentWidget(), &window);
        EXPECT_TRUE(own->isModal());
        PortalFileChooser::type(*own, file);
        ASSERT_EQ(selected.count(), 1) << "what is chosen reaches the dialog the screen opened";
        EXPECT_EQ(selected[0][0].toString(), file);
        EXPECT_FALSE(PortalFileChooser::qtsOwnDialog());
        // Both go once Qt's own has closed (deleted later, from here: the test's own turn).
        for (int turn = 0; turn < 2; ++turn)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(own);
        EXPECT_FALSE(dialog);
    } else {
        WAIT_TRUE(!dialog, 5000);
        EXPECT_FALSE(PortalFileChooser::qtsOwnDialog()) << "no dialog of Qt's own after a cancel or a choice";
        ASSERT_EQ(selected.count(), c.chosen ? 1 : 0);
        if (c.chosen) {
            EXPECT_EQ(selected[0][0].toString(), file);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SessionBus, FileDialogsPortal,
    ::testing::Values(PortalCase{"RequestRefused", "fail", std::nullopt, true, false},
                      PortalCase{"ResponseFailed", "answer", 2u, true, false},
                      PortalCase{"Cancelled", "answer", 1u, false, false},
                      PortalCase{"Chosen", "answer", 0u, false, true}),
    [](const ::testing::TestParamInfo<PortalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
