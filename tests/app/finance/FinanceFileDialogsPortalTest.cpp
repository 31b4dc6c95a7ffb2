// SPDX-License-Identifier: MIT
// The bill import, the statement reconcile and the month export where the desktop's portal offers
// file dialogs but fails to show them: each screen's own dialog comes from Qt instead, and what is
// chosen there reaches the screen. Runs through tests/app/with-session-bus.sh file-portal (see
// tests/app/kit/FileDialogsPortalTest.cpp); in the ordinary runs it skips.
#include "app/finance/import/FinanceImportView.h"
#include "app/finance/reconcile/FinanceReconcileView.h"
#include "app/finance/reports/FinanceExportView.h"
#include "core/finance/ReconcileStore.h"
#include "tests/app/finance/FinanceScreenFixture.h"
#include "tests/app/kit/PortalFileChooser.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <memory>

namespace kovalt::test {
namespace {

struct Screen {
    const char* name;
    const char* button;  //!< what the user presses to choose a file
    const char* again;   //!< what the user presses first to choose another, if anything
    const char* method;  //!< what the screen asks of the portal
    const char* fileName;
    std::function<std::unique_ptr<QWidget>(AppState&, TestCards&, const Clock&)> make;
    //! What the screen shows once it has the file.
    std::function<bool(QWidget&, AppState&, const QString& fileName)> took;
};

void PrintTo(const Screen& s, std::ostream* out)
{
    *out << s.name;
}

class FinanceFileDialogsPortal : public FinanceStandinTest, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override
    {
        if (!PortalFileChooser::runs())
            GTEST_SKIP() << "runs through tests/app/with-session-bus.sh file-portal";
        FinanceStandinTest::SetUp();
        PortalFileChooser::ready();
        handles.emplace();
    }
    //! Presses the screen's button and waits for the portal to have answered (and, when it hands
    //! out a handle, for Qt to have it).
    void press(QWidget& view, bool handle)
    {
        const std::uint32_t before = PortalFileChooser::requests();
        auto* button = view.findChild<QAbstractButton*>(QString::fromLatin1(GetParam().button));
        ASSERT_TRUE(button);
        WAIT_TRUE(button->isEnabled(), 10000);
        QTest::mouseClick(button, Qt::LeftButton);
        PortalFileChooser::answered(before + 1);
        EXPECT_EQ(PortalFileChooser::lastMethod(), QString::fromLatin1(GetParam().method));
        if (handle)
            PortalFileChooser::handed(*handles, before + 1);
    }
    std::optional<PortalHandles> handles; //!< on the portal's bus only
};

TEST_P(FinanceFileDialogsPortal, QtsOwnDialogComesWhenThePortalFailsAndWhatItChoosesArrives)
{
    const Screen& s = GetParam();
    const QString first = writeFile(files, QStringLiteral("first.csv"), "date,amount,description\n2025-03-11,-31.40,BUNNINGS 4410\n");
    const QString second = QDir(files.path()).filePath(QString::fromLatin1(s.fileName));
    if (QByteArray(s.method) == "OpenFile")
        writeFile(files, QString::fromLatin1(s.fileName), "date,amount,description\n2025-03-10,-12.00,COLES 0810\n");
    std::unique_ptr<QWidget> view = s.make(*app, cards, clock);
    view->resize(1100, 720);
    view->show();

    // A portal that works: its choice arrives.
    PortalFileChooser::set("answer");
    press(*view, true);
    PortalFileChooser::respond(0, {QUrl::fromLocalFile(first).toString()});
    WAIT_TRUE(s.took(*view, *app, QStringLiteral("first.csv")), 10000);

    // A portal that cannot show its dialog: Qt's own comes, and its choice arrives.
    PortalFileChooser::set("fail");
    if (s.again)
        QTest::mouseClick(view->findChild<QAbstractButton*>(QString::fromLatin1(s.again)), Qt::LeftButton);
    press(*view, false);
    WAIT_TRUE(PortalFileChooser::qtsOwnDialog(), 5000);
    QPointer<QFileDialog> dialog = PortalFileChooser::qtsOwnDialog();
    EXPECT_FALSE(s.took(*view, *app, QString::fromLatin1(s.fileName)));
    PortalFileChooser::type(*dialog, second);
    WAIT_TRUE(s.took(*view, *app, QString::fromLatin1(s.fileName)), 10000);
    EXPECT_FALSE(PortalFileChooser::qtsOwnDialog());
}

INSTANTIATE_TEST_SUITE_P(
    SessionBus, FinanceFileDialogsPortal,
    ::testing::Values(
        Screen{"Import", "dropZone", "reselect", "OpenFile", "bill.csv",
               [](AppState& app, TestCards& cards, const Clock&) -> std::unique_ptr<QWidget> {
                   return std::make_unique<FinanceImportView>(app, cards.cards());
               },
               [](QWidget& view, AppState&, const QString& name) {
                   const QLabel* label = shownLabel(&view, "fileName");
                   return label && label->text() == name;
               }},
        Screen{"Reconcile", "pickStatement", nullptr, "OpenFile", "statement.csv",
               [](AppState& app, TestCards&, const Clock& clock) -> std::unique_ptr<QWidget> {
                   return std::make_unique<FinanceReconcileView>(app, nullptr, clock);
               },
               [](QWidget&, AppState& app, const QString& name) {
                   return !app.reconcile().isMatching() && app.reconcile().lastUploadedFileName() == name;
               }},
        Screen{"Export", "exportButton", nullptr, "SaveFile", "march.csv",
               [](AppState& app, TestCards&, const Clock& clock) -> std::unique_ptr<QWidget> {
                   return std::make_unique<FinanceExportView>(app, nullptr, clock);
               },
               [](QWidget& view, AppState&, const QString& name) {
                   const auto& saved = static_cast<FinanceExportView&>(view).model().successMessage();
                   return saved && *saved == QStringLiteral("已保存到 ") + name;
               }}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
