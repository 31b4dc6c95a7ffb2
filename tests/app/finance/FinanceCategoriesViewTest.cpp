// SPDX-License-Identifier: MIT
// The finance categories screen against the stand-in's demo household, and against a scripted
// server for an empty list, a running load and categories the demo lacks.
#include "tests/app/finance/CategorySheetsFixture.h"

#include "app/finance/categories/CategoryManagementView.h"
#include "app/finance/categories/FinanceCategoriesView.h"
#include "app/finance/FinanceSubScreenView.h"
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "core/store/Detach.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <future>

namespace kovalt::test {
namespace {

// Drives the categories screen from the outside: child widgets are found by object name and
// clicked, then rows, labels and recorded requests are read back. One fixture fills the store
// before each test body, while the scripted one leaves it to the test to define the server's
// replies before a view is shown, because showing a view over an empty store starts a load. Saves
// and deletes travel from view to store to server and back, so checks after them wait for a row or
// request count. The last test also holds one reply back to look at the screen in the middle of a
// load.
bool spinnerShown(FinanceCategoriesView& view)
{
    // isVisibleTo asks whether the spinner would show if the view did, so the answer does not
    // depend on the window really being on screen. The spinner must exist even while hidden, as it
    // is dereferenced directly.
    return view.findChild<Spinner*>("categoriesSpinner")->isVisibleTo(&view);
}

// A widget that was never created counts as not shown, so an expected false passes for both a
// hidden and an absent widget, while an expected true needs it to exist.
bool shownByName(QWidget& view, const char* name)
{
    auto* w = view.findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(&view);
}

class DemoCategoriesScreen : public FinanceStandinTest {
protected:
    void SetUp() override
    {
        FinanceStandinTest::SetUp();
        // Waiting here lets the tests read row counts right after building a view, with no load of
        // their own to wait for.
        await(app->finance().refreshAll());
    }
};

// Opens the page through the section view and its "categories" key, so the key's route to this
// page is checked along with the list.
TEST_F(DemoCategoriesScreen, TheSubScreenListsEveryCategoryInStoreOrderWithoutGroups)
{
    FinanceSubScreenView section(*app, QStringLiteral("categories"));
    // The cast gives null if the key led to another page, and the assertion below then stops the
    // test before the pointer is used.
    auto* view = qobject_cast<FinanceCategoriesView*>(section.page());
    ASSERT_TRUE(view);
    section.resize(1100, 720);
    section.show();
    const std::vector<QString> rows = rowNames(view);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[5], QStringLiteral("日用")); // where the store holds it, not under its group
    EXPECT_EQ(view->findChild<QLabel*>("countLabel")->text(), QStringLiteral("16 个分类"));
    EXPECT_EQ(shownInOrder(view, "rowDivider").size(), 15u); // none after the last row
    EXPECT_FALSE(spinnerShown(*view));
    EXPECT_FALSE(shownByName(*view, "categoriesEmpty"));
    // The section is 1100 wide, so this proves the card keeps its own width limit instead of
    // stretching with the window.
    EXPECT_LE(view->findChild<QWidget*>("categoriesCard")->width(), 620);
    QWidget* rent = rowNamed(view, QStringLiteral("房租"));
    EXPECT_EQ(rent->findChild<QAbstractButton*>("editButton")->accessibleName(), QStringLiteral("编辑分类 房租"));
    EXPECT_EQ(rent->findChild<QLabel*>("orderLine")->text(), QStringLiteral("排序 4"));
    financeShots(*view, QStringLiteral("FinanceCategoriesView-list"), QSize(1100, 720));
}

// Follows the list from 16 rows to 15 through the row's own action, then to 14 through the editor.
TEST_F(DemoCategoriesScreen, RowDeleteGoesAtOnceWhileTheEditorsDeleteAsksFirst)
{
    FinanceCategoriesView view(app->finance());
    view.resize(1100, 720);
    view.show();
    QAction* remove = deleteActionOf(rowNamed(&view, QStringLiteral("订阅")));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->text(), QStringLiteral("删除"));
    remove->trigger();
    EXPECT_FALSE(view.editorSheet());
    WAIT_EQ(rowNames(&view).size(), std::size_t(15), 10000);
    EXPECT_FALSE(rowNamed(&view, QStringLiteral("订阅")));
    EXPECT_EQ(view.findChild<QLabel*>("countLabel")->text(), QStringLiteral("15 个分类"));

    // A click on the row opens the editor; its delete asks "确认删除" before it sends.
    QWidget* travel = rowNamed(&view, QStringLiteral("旅行"));
    ASSERT_TRUE(travel);
    QTest::mouseClick(travel, Qt::LeftButton, {}, QPoint(200, 10));
    // QPointer turns null when the sheet is destroyed, so a sheet that closes itself never leaves
    // a dangling pointer here.
    QPointer<CategoryEditorSheet> sheet = view.editorSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->deleteButton());
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("编辑分类"));
    EXPECT_EQ(sheet->colorRow()->hex(), QStringLiteral("#F59E0B"));
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->deleteConfirmation());
    // With the question still open the row must remain: pressing the sheet's delete button alone
    // removes nothing.
    EXPECT_TRUE(rowNamed(&view, QStringLiteral("旅行")));
    auto* confirm = sheet->deleteConfirmation()->findChild<QPushButton*>("confirmDelete");
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    WAIT_EQ(rowNames(&view).size(), std::size_t(14), 10000);
    EXPECT_FALSE(rowNamed(&view, QStringLiteral("旅行")));
}

TEST_F(DemoCategoriesScreen, TheEditorRenamesThroughTheStore)
{
    FinanceCategoriesView view(app->finance());
    view.resize(1100, 720);
    view.show();
    QWidget* utilities = rowNamed(&view, QStringLiteral("水电网"));
    ASSERT_TRUE(utilities);
    QTest::mouseClick(utilities->findChild<QAbstractButton*>("editButton"), Qt::LeftButton);
    QPointer<CategoryEditorSheet> sheet = view.editorSheet();
    ASSERT_TRUE(sheet);
    // Selecting the old name first makes the typed text replace it; otherwise the two names would
    // be joined.
    sheet->nameField()->selectAll();
    typeText(sheet->nameField(), QStringLiteral("水电燃气"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(rowNamed(&view, QStringLiteral("水电燃气")), 10000);
    // The sort order was not sent, so the stand-in kept it.
    EXPECT_EQ(rowNamed(&view, QStringLiteral("水电燃气"))->findChild<QLabel*>("orderLine")->text(), QStringLiteral("排序 5"));
}

// ---- against a scripted server ------------------------------------------------------------------

class ScriptedCategoriesScreen : public FinanceFakeTest {};

TEST_F(ScriptedCategoriesScreen, AnEmptyListShowsTheEmptyCardWhoseActionCreates)
{
    // The replies must be in place before the view is shown, since showing it sends the first
    // request.
    serveCategoryLedger(server, "[]");
    server.on("POST", "/finance/categories", FakeReply::json(R"({"ok":true})"));
    FinanceCategoriesView view(app->finance());
    view.resize(1100, 720);
    view.show();
    // Shown with an empty store, the screen loads once.
    WAIT_EQ(requestCount(server, "GET", "/finance/categories"), 1, 10000);
    // The request is counted when the server receives it, which is before the store has taken in
    // the answer, so the end of the load needs its own wait.
    WAIT_TRUE(!app->finance().state().isLoading, 10000);
    ASSERT_TRUE(shownByName(view, "categoriesEmpty"));
    EXPECT_TRUE(showsText(&view, QStringLiteral("还没有财务分类")));
    EXPECT_TRUE(showsText(&view, QStringLiteral("新增分类后，记账时就能分类汇总、查看支出分布")));
    EXPECT_FALSE(shownByName(view, "categoriesCard"));
    EXPECT_TRUE(shownByName(view, "addRow"));
    EXPECT_FALSE(spinnerShown(view));
    EXPECT_EQ(view.findChild<QLabel*>("countLabel")->text(), QStringLiteral("0 个分类"));
    financeShots(view, QStringLiteral("FinanceCategoriesView-empty"), QSize(1100, 720));

    auto* action = view.findChild<EmptyStateCard*>("categoriesEmpty")->actionButton();
    EXPECT_EQ(action->text(), QStringLiteral("新增分类"));
    QTest::mouseClick(action, Qt::LeftButton);
    QPointer<CategoryEditorSheet> sheet = view.editorSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("新增分类"));
    // A category that does not exist yet has nothing to delete, so the sheet leaves the button
    // out.
    EXPECT_FALSE(sheet->deleteButton());
    typeText(sheet->nameField(), QStringLiteral(" 咖啡 "));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_EQ(requestCount(server, "POST", "/finance/categories"), 1, 10000);
    // The name was typed with a space on each side and is sent trimmed; the colour is the editor's
    // default, sent though nobody picked one. Comparing parsed JSON keeps key order and spacing
    // out of the check.
    EXPECT_EQ(firstBody(server, "POST", "/finance/categories"), nlohmann::json::parse(R"({"name":"咖啡","color":"#4F46E5"})"));
}

TEST_F(ScriptedCategoriesScreen, ALoadedListIsNotFetchedAgainAndUnchangedSavesStillSend)
{
    serveCategoryLedger(server, R"([{"id":1,"name":"A","color":"red"},{"id":2,"name":"B"}])");
    server.on("PUT", "/finance/categories/1", FakeReply::json(R"({"ok":true})"));
    server.on("PUT", "/finance/categories/2", FakeReply::json(R"({"ok":true})"));
    await(app->finance().refreshAll());
    // Forgets the requests of the refresh above, so the zero expected below counts what showing
    // the view sends and nothing earlier.
    server.clearRequests();
    auto view = std::make_unique<FinanceCategoriesView>(app->finance());
    view->resize(1100, 720);
    view->show();
    // Hiding and showing again proves that a second show does not fetch either.
    view->hide();
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(requestCount(server, "GET", "/finance/categories"), 0);

    // "red" is no colour: a neutral grey dot, and the editor starts at its default.
    QWidget* a = rowNamed(view.get(), QStringLiteral("A"));
    // The dot keeps the text as the server sent it; turning an unreadable colour into grey happens
    // later, in colorFromHex.
    EXPECT_EQ(a->findChild<CategoryDot*>()->hex(), QStringLiteral("red"));
    EXPECT_EQ(colorFromHex(QStringLiteral("red")), SystemColor::standardGray());
    EXPECT_FALSE(a->findChild<QLabel*>("orderLine"));
    EXPECT_EQ(rowNamed(view.get(), QStringLiteral("B"))->findChild<CategoryDot*>()->hex(), QStringLiteral("#9CA3AF"));
    const struct {
        const char* row;
        const char* path;
        const char* body;
    } saves[] = {{"A", "/finance/categories/1", R"({"name":"A","color":"#4F46E5"})"},
                 {"B", "/finance/categories/2", R"({"name":"B","color":"#9CA3AF"})"}};
    // Each sheet is confirmed untouched. A's "red" cannot be read, so the editor's default #4F46E5
    // is sent in its place, while B, which came without a colour, sends the grey #9CA3AF its dot
    // already shows.
    for (const auto& s : saves) {
        QTest::mouseClick(rowNamed(view.get(), QString::fromLatin1(s.row))->findChild<QAbstractButton*>("editButton"),
                          Qt::LeftButton);
        QPointer<CategoryEditorSheet> sheet = view->editorSheet();
        ASSERT_TRUE(sheet) << s.row;
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        WAIT_EQ(requestCount(server, "PUT", s.path), 1, 10000);
        EXPECT_EQ(firstBody(server, "PUT", s.path), nlohmann::json::parse(s.body)) << s.row;
        // The sheet must be gone before the next round, so that editorSheet() then returns the new
        // row's sheet and not this one.
        WAIT_TRUE(!sheet, 5000);
    }
}

//! Holds the transaction list's answer until released, so the store's load stays running.
class HeldTransactions {
public:
    explicit HeldTransactions(FakeServer& server)
    {
        // The handler captures its own copy of the shared future, so it stays valid after this
        // object is gone. Once released the future stays ready, and later requests are answered
        // without delay.
        server.on("GET", "/finance/transactions", [released = m_released](const ReceivedRequest&) {
            released.wait();
            return FakeReply::json("[]");
        });
    }
    // Releasing here as well means that leaving the scope early cannot leave a reply waiting for
    // ever.
    ~HeldTransactions() { release(); }
    void release()
    {
        // A promise takes its value once and throws on a second try; the flag lets an explicit
        // release be followed by the destructor's.
        if (!m_done) {
            m_done = true;
            m_release.set_value();
        }
    }

private:
    std::promise<void> m_release;
    // Must stay declared after m_release, from which it is initialised, as members are built in
    // order of declaration.
    std::shared_future<void> m_released = m_release.get_future().share();
    bool m_done = false;
};

TEST_F(ScriptedCategoriesScreen, TheSpinnerStandsInOnlyForAnEmptyListWhileLoading)
{
    serveCategoryLedger(server, "[]");
    {
        HeldTransactions held(server);
        // Detached, not awaited: the load cannot end before the release below, so awaiting it here
        // would never return.
        detach(app->finance().refreshTransactions(), "test transaction load");
        WAIT_TRUE(app->finance().state().isLoading, 10000);
        FinanceCategoriesView view(app->finance());
        view.resize(1100, 720);
        view.show();
        EXPECT_TRUE(spinnerShown(view));
        EXPECT_FALSE(shownByName(view, "categoriesCard"));
        EXPECT_FALSE(shownByName(view, "categoriesEmpty"));
        EXPECT_TRUE(shownByName(view, "addRow"));
        held.release();
        WAIT_TRUE(!app->finance().state().isLoading, 10000);
        EXPECT_FALSE(spinnerShown(view));
        EXPECT_TRUE(shownByName(view, "categoriesEmpty"));
        // The screen's own full refresh may still be running: a refresh asked while it runs
        // joins it and would keep its empty list, so let it end before the next one.
        await(app->finance().refreshAll());
    }

    serveCategoryLedger(server, R"([{"id":1,"name":"A"}])");
    await(app->finance().refreshAll());
    // The first holder is already released and stays so, hence a fresh one to hold the second
    // load.
    HeldTransactions held(server);
    detach(app->finance().refreshTransactions(), "test transaction load");
    WAIT_TRUE(app->finance().state().isLoading, 10000);
    FinanceCategoriesView view(app->finance());
    view.resize(1100, 720);
    view.show();
    // The same running load as before, but with one category in the store: the rows stay visible
    // and no spinner replaces them.
    EXPECT_FALSE(spinnerShown(view));
    EXPECT_TRUE(shownByName(view, "categoriesCard"));
    EXPECT_EQ(rowNames(&view), std::vector<QString>{QStringLiteral("A")});
    held.release();
    // Lets the detached load finish before the test ends, so it does not run on into the teardown.
    WAIT_TRUE(!app->finance().state().isLoading, 10000);
}

} // namespace
} // namespace kovalt::test
