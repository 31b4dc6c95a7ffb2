// SPDX-License-Identifier: MIT
// The ledger's category sheet against the stand-in's demo household, and against a scripted
// server for the categories the demo lacks and for refused writes.
#include "tests/app/finance/CategorySheetsFixture.h"

#include "app/finance/categories/CategoryManagementView.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Theme.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kovalt::test {
namespace {

// The names come from each header's "group" property, and shownInOrder sorts the headers by
// height, so the result is the section order as seen on screen.
std::vector<QString> sectionNames(QWidget* root)
{
    std::vector<QString> names;
    for (QWidget* header : shownInOrder(root, "groupHeader"))
        names.push_back(header->property("group").toString());
    return names;
}

// No visible header for the group gives an empty string, which fails the colour comparison instead
// of crashing. A matching header must own a CategoryDot named "groupDot".
QString sectionDot(QWidget* root, const QString& group)
{
    for (QWidget* header : shownInOrder(root, "groupHeader"))
        if (header->property("group").toString() == group)
            return header->findChild<CategoryDot*>(QStringLiteral("groupDot"))->hex();
    return {};
}

// Goes through key events because setText does not emit QLineEdit's textEdited signal. The
// selection is deleted first, so a prefilled value such as #9CA3AF does not stay in front of the
// new text.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
}

// isVisibleTo(sheet) ignores whether the sheet itself is on screen and looks only at the label's
// own state below it. Text left in a hidden label therefore counts as no error.
QString errorShown(CategoryFormSheet* sheet)
{
    return sheet->errorLabel()->isVisibleTo(sheet) ? sheet->errorLabel()->text() : QString();
}

class DemoCategorySheet : public FinanceStandinTest {
protected:
    void SetUp() override
    {
        FinanceStandinTest::SetUp();
        // The load is finished before the view is built, so tests can read rows and sections
        // straight away without waiting.
        await(app->finance().refreshAll());
        view = std::make_unique<CategoryManagementView>(app->finance());
        view->show();
    }
    void TearDown() override
    {
        // The view was built on app->finance(), so it is destroyed before the base class tears
        // down what it set up.
        view.reset();
        FinanceStandinTest::TearDown();
    }
    const FinanceCategory* stored(const QString& name) const
    {
        // Tests look the category up anew for each check and do not keep the pointer, because a
        // reload of the store could leave it stale.
        for (const FinanceCategory& c : app->finance().categories())
            if (c.name == name)
                return &c;
        return nullptr;
    }
    std::unique_ptr<CategoryManagementView> view;
};

TEST_F(DemoCategorySheet, DemoCategoriesShowInSectionsByGroupInStoreOrder)
{
    EXPECT_EQ(view->windowTitle(), QStringLiteral("类别管理（16）"));
    EXPECT_EQ(view->size(), QSize(520, 640));
    // Eight groups cover the sixteen categories. Their order is that of each group's first
    // category in the store, not an alphabetical one.
    EXPECT_EQ(sectionNames(view.get()),
              (std::vector<QString>{QStringLiteral("生活"), QStringLiteral("出行"), QStringLiteral("居住"), QStringLiteral("休闲"),
                                    QStringLiteral("健康"), QStringLiteral("成长"), QStringLiteral("收入"), QStringLiteral("系统")}));
    const std::vector<QString> rows = rowNames(view.get());
    // This has to be an ASSERT: the next check builds a range from begin() to begin() + 4, which
    // is undefined with fewer than four rows.
    ASSERT_EQ(rows.size(), 16u);
    // 日用 is the seed's sixth category but the third of 生活.
    EXPECT_EQ(std::vector<QString>(rows.begin(), rows.begin() + 4),
              (std::vector<QString>{QStringLiteral("餐饮"), QStringLiteral("买菜"), QStringLiteral("日用"), QStringLiteral("交通")}));
    // A section's dot takes the colour of its first member. Here that is 餐饮, whose edit sheet is
    // prefilled with the same #F97316.
    EXPECT_EQ(sectionDot(view.get(), QStringLiteral("生活")), QStringLiteral("#F97316"));
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("餐饮"))->findChild<NatureTag*>());
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("工资"))->findChild<NatureTag*>()); // no nature
    financeShots(*view, QStringLiteral("CategoryManagementView"), QSize(520, 640));
}

TEST_F(DemoCategorySheet, CreateSendsTheTrimmedNameAndKeepsTheDraftAcrossCancel)
{
    view->openCreate();
    // QPointer becomes null when the sheet is destroyed, which is how the tests below notice that
    // a sheet has closed: they wait for !sheet.
    QPointer<CategoryFormSheet> sheet = view->createSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->colorField()->text(), QStringLiteral("#9CA3AF"));
    typeText(sheet->nameField(), QStringLiteral("  咖啡  "));
    // The hash and the length are right but G is no hexadecimal digit, so the colour alone keeps
    // the button off although the name is valid.
    retype(sheet->colorField(), QStringLiteral("#GGGGGG"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    retype(sheet->colorField(), QStringLiteral("#FF9500"));
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());

    // "取消" keeps both texts for the next "新增" while the sheet lives.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 5000);
    // The first sheet is already destroyed here, so the texts found in the new one must come from
    // a draft kept outside it. The draft holds the name as typed, blanks included; trimming
    // happens only when it is sent.
    view->openCreate();
    sheet = view->createSheet();
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("  咖啡  "));
    EXPECT_EQ(sheet->colorField()->text(), QStringLiteral("#FF9500"));

    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 10000);
    // The row is awaited on its own, since the sheet closing does not by itself show that the list
    // has been redrawn. Finding it by the bare name also shows that the blanks were removed.
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("咖啡")), 10000);
    ASSERT_TRUE(stored(QStringLiteral("咖啡")));
    EXPECT_EQ(stored(QStringLiteral("咖啡"))->color, QStringLiteral("#FF9500"));
    // None of the demo's categories falls under 其他, so this section is new. It stands last because
    // sections follow their first member and the new category comes at the end of the list.
    EXPECT_EQ(sectionNames(view.get()).back(), QStringLiteral("其他")); // no group given
    EXPECT_EQ(view->windowTitle(), QStringLiteral("类别管理（17）"));

    // A successful create drops the draft, unlike a cancel: the next sheet starts with an empty
    // name and the default grey.
    view->openCreate();
    EXPECT_EQ(view->createSheet()->nameField()->text(), QString());
    EXPECT_EQ(view->createSheet()->colorField()->text(), QStringLiteral("#9CA3AF"));
}

TEST_F(DemoCategorySheet, ARefusedCreateKeepsTheSheetWithTheMessageAndBothTexts)
{
    view->openCreate();
    QPointer<CategoryFormSheet> sheet = view->createSheet();
    // The demo already has a category of this name. The form has no objection, so the refusal has
    // to come from the backend.
    typeText(sheet->nameField(), QStringLiteral("餐饮"));
    retype(sheet->colorField(), QStringLiteral("#123456"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    // Waiting for the message first makes the checks below meaningful: before the answer arrives,
    // the sheet would be open with both texts in any case.
    WAIT_EQ(errorShown(sheet), QStringLiteral("分类已存在"), 10000);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("餐饮"));
    EXPECT_EQ(sheet->colorField()->text(), QStringLiteral("#123456"));
    EXPECT_EQ(rowNames(view.get()).size(), 16u);
}

TEST_F(DemoCategorySheet, EditKeepsItsTitleRefusesAnEmptyNameAndKeepsTheSortOrder)
{
    QTest::mouseClick(rowNamed(view.get(), QStringLiteral("餐饮"))->findChild<QPushButton*>("editButton"), Qt::LeftButton);
    QPointer<CategoryEditSheet> sheet = view->editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("编辑 餐饮"));
    EXPECT_EQ(sheet->size(), QSize(420, 320));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("餐饮"));
    EXPECT_EQ(sheet->colorField()->text(), QStringLiteral("#F97316"));
    // A blank and a tab trim to nothing, so this counts as an empty name even though the field
    // holds two characters.
    retype(sheet->nameField(), QStringLiteral(" \t"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    retype(sheet->nameField(), QStringLiteral("外出就餐"));
    // The title belongs to the category as it was opened. It does not follow the name field, which
    // already reads 外出就餐.
    EXPECT_EQ(sheet->findChild<QLabel*>("sheetTitle")->text(), QStringLiteral("编辑 餐饮"));
    financeShots(*sheet, QStringLiteral("CategoryEditSheet"), QSize(420, 320));

    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 10000);
    WAIT_TRUE(rowNamed(view.get(), QStringLiteral("外出就餐")), 10000);
    // The save sends a name and a colour but no sort order, so the stored value of 1 outlives the
    // rename.
    EXPECT_EQ(stored(QStringLiteral("外出就餐"))->sort_order, 1);
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("餐饮")));
}

TEST_F(DemoCategorySheet, ARefusedRenameKeepsTheEditSheetWithTheMessage)
{
    QTest::mouseClick(rowNamed(view.get(), QStringLiteral("买菜"))->findChild<QPushButton*>("editButton"), Qt::LeftButton);
    QPointer<CategoryEditSheet> sheet = view->editSheet();
    // 交通 is the name of another demo category, so the rename collides. The row must keep its old
    // name while the sheet keeps the typed one.
    retype(sheet->nameField(), QStringLiteral("交通"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_EQ(errorShown(sheet), QStringLiteral("分类已存在"), 10000);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("交通"));
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("买菜")));
}

TEST_F(DemoCategorySheet, DeletingTheLastMemberOfAGroupRemovesItsSection)
{
    // 医疗 is the only member of 健康, so deleting it must take the section header along: eight
    // sections become seven, with the others in unchanged order.
    QWidget* row = rowNamed(view.get(), QStringLiteral("医疗"));
    ASSERT_TRUE(deleteActionOf(row));
    EXPECT_EQ(deleteActionOf(row)->text(), QStringLiteral("删"));
    // trigger() runs the action directly, without opening the context menu. The two checks that
    // follow run before control returns to the event loop, so they see the state ahead of the
    // server's answer.
    deleteActionOf(row)->trigger();
    // No question, and the row stays until the store has reloaded.
    EXPECT_FALSE(view->findChild<QDialog*>());
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("医疗")));
    WAIT_EQ(rowNames(view.get()).size(), std::size_t(15), 10000);
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("医疗")));
    EXPECT_EQ(sectionNames(view.get()),
              (std::vector<QString>{QStringLiteral("生活"), QStringLiteral("出行"), QStringLiteral("居住"), QStringLiteral("休闲"),
                                    QStringLiteral("成长"), QStringLiteral("收入"), QStringLiteral("系统")}));

    // The Delete key on a focused row does the same.
    QApplication::setActiveWindow(view.get());
    // The row is looked up only after the first delete has settled, because the list may have been
    // rebuilt since and older row pointers could be dead.
    QWidget* education = rowNamed(view.get(), QStringLiteral("教育"));
    education->setFocus();
    // Qt gives keyboard focus only inside the active window, hence the activation above. Focus can
    // arrive late, and a key sent too early would not test a focused row.
    WAIT_TRUE(education->hasFocus(), 5000);
    QTest::keyClick(education, Qt::Key_Delete);
    WAIT_EQ(rowNames(view.get()).size(), std::size_t(14), 10000);
    EXPECT_FALSE(rowNamed(view.get(), QStringLiteral("教育")));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("类别管理（14）"));
}

// ---- against a scripted server ------------------------------------------------------------------

class ScriptedCategorySheet : public FinanceFakeTest {
protected:
    void SetUp() override
    {
        // Each entry fills a gap in the demo: A has a group but no colour, B has no group, a sort
        // order of 0 and an empty nature, and C shares A's group with a colour of its own. The
        // routes must be in place before refreshAll asks for them.
        serveCategoryLedger(server, R"([
            {"id":1,"name":"A","group_name":"餐饮"},
            {"id":2,"name":"B","color":"#10B981","sort_order":0,"nature":""},
            {"id":3,"name":"C","group_name":"餐饮","color":"#FF0000","nature":"必要"}])");
        await(app->finance().refreshAll());
        view = std::make_unique<CategoryManagementView>(app->finance());
        view->show();
    }
    void TearDown() override { view.reset(); }
    std::unique_ptr<CategoryManagementView> view;
};

TEST_F(ScriptedCategorySheet, SectionsDotsSortLinesAndNatureTags)
{
    EXPECT_EQ(sectionNames(view.get()), (std::vector<QString>{QStringLiteral("餐饮"), QStringLiteral("其他")}));
    // C joins the section that A opened, so the rows read A, C, B although the server sent A, B,
    // C.
    EXPECT_EQ(rowNames(view.get()), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(sectionDot(view.get(), QStringLiteral("餐饮")), QStringLiteral("#9CA3AF")); // A has none; C's does not count
    EXPECT_EQ(sectionDot(view.get(), QStringLiteral("其他")), QStringLiteral("#10B981"));
    QWidget* a = rowNamed(view.get(), QStringLiteral("A"));
    QWidget* b = rowNamed(view.get(), QStringLiteral("B"));
    // A has neither a sort order nor a nature, so both widgets are missing altogether. B's sort
    // order of 0 is a value like any other and gets its line.
    EXPECT_FALSE(a->findChild<QLabel*>("sortLine"));
    EXPECT_FALSE(a->findChild<NatureTag*>());
    ASSERT_TRUE(b->findChild<QLabel*>("sortLine"));
    EXPECT_EQ(b->findChild<QLabel*>("sortLine")->text(), QStringLiteral("sort 0"));
    ASSERT_TRUE(b->findChild<NatureTag*>()); // an empty nature still draws its pill
    EXPECT_TRUE(b->findChild<NatureTag*>()->isVisibleTo(b));
}

TEST_F(ScriptedCategorySheet, AnUnchangedSaveSendsNameAndGreyButNeverTheSortOrder)
{
    server.on("PUT", "/finance/categories/1", FakeReply::json(R"({"ok":true})"));
    QTest::mouseClick(rowNamed(view.get(), QStringLiteral("A"))->findChild<QPushButton*>("editButton"), Qt::LeftButton);
    QPointer<CategoryEditSheet> sheet = view->editSheet();
    // A has no stored colour, so the field is prefilled with the grey. Saving without a change
    // therefore writes that grey to the category.
    EXPECT_EQ(sheet->colorField()->text(), QStringLiteral("#9CA3AF"));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 10000);
    // The whole body is compared, so an extra key such as sort_order, group_name or nature would
    // fail the test.
    EXPECT_EQ(firstBody(server, "PUT", "/finance/categories/1"), nlohmann::json::parse(R"({"name":"A","color":"#9CA3AF"})"));
}

TEST_F(ScriptedCategorySheet, AFailedDeleteKeepsTheRowAndAnOlderMessageDoesNotHoldACreatedSheet)
{
    server.on("DELETE", "/finance/categories/3", FakeReply::json(R"({"detail":"分类不存在"})", 404));
    // SetUp has already fetched the category list. Clearing the log lets the count of 0 below
    // refer only to what happens after the delete.
    server.clearRequests();
    deleteActionOf(rowNamed(view.get(), QStringLiteral("C")))->trigger();
    WAIT_EQ(app->finance().state().errorMessage, std::optional<QString>(QStringLiteral("分类不存在")), 10000);
    EXPECT_TRUE(rowNamed(view.get(), QStringLiteral("C")));
    // A refused delete does not reload the list; the row stays because nothing was changed.
    EXPECT_EQ(requestCount(server, "GET", "/finance/categories"), 0);

    // The message above is still in the store when this create succeeds: the sheet closes.
    server.on("POST", "/finance/categories", FakeReply::json(R"({"ok":true})"));
    view->openCreate();
    QPointer<CategoryFormSheet> sheet = view->createSheet();
    typeText(sheet->nameField(), QStringLiteral("\t咖啡 "));
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!sheet, 10000);
    // The tab and the blank around the name are gone, and the grey is sent although the colour
    // field was never touched.
    EXPECT_EQ(firstBody(server, "POST", "/finance/categories"), nlohmann::json::parse(R"({"name":"咖啡","color":"#9CA3AF"})"));
}

} // namespace
} // namespace kovalt::test
