// SPDX-License-Identifier: MIT
// The deadlines screen over the demo owner's deadlines in the stand-in started in this process:
// the open list by due day, the cards' chips, pills and details, menus only on manual open
// cards, the done section folding, the add and edit sheets with the owner's course list.
#include "app/deadlines/list/DDLItemCard.h"
#include "app/deadlines/list/DDLView.h"
#include "app/deadlines/sheets/DDLFormWidgets.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/Tags.h"
#include "core/deadlines/DDLStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/deadlines/DDLCardDriver.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include "app/kit/theme/Theme.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace kovalt::standin::test {
namespace {

// Runs the view, the store and the client together, so an expectation on a row covers the path
// from a served deadline through the store into the list model. The view is built over the store,
// and the store over the client and the clock, so they are made in that order and dropped in
// reverse. A test calls shown() first, since there is no view before it. Replies arrive later, so
// the tests wait for a state instead of reading it straight after a click. Edits go in through the
// sheets and are read back from the open list.
class DDLViewStandin : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
        // Day counts hang on this clock: with it pinned, the rent's 3 days left and the new exam's
        // 0 hold on whatever day the test runs.
        clock.set(pinnedNow());
        store = std::make_unique<DDLStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    void TearDown() override
    {
        // The view was built on a reference to the store, so it has to go first.
        view.reset();
        // Lets running requests finish while the store that may have started them still exists. A
        // timeout is only an EXPECT, so the rest of the teardown still runs.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
        store.reset();
        StandinClientFixture::TearDown();
    }
    //! The screen, shown (which refreshes) and loaded.
    DDLView& shown()
    {
        view = std::make_unique<DDLView>(*store);
        view->resize(1100, 800);
        view->show();
        // lastRefreshedAt stays empty until a refresh has completed. ASSERT cannot be used here,
        // because it returns void and this method returns the view.
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return store->state().lastRefreshedAt.has_value(); }));
        return *view;
    }
    //! The row of the card titled `title`; none (and a failure) when the list has none.
    static const DDLSectionModel::Row* rowOf(const DDLCardList* list, const QString& title)
    {
        const int row = kovalt::test::ddlRowTitled(list, title);
        if (row < 0) {
            ADD_FAILURE() << "no card " << title.toStdString();
            return nullptr;
        }
        // Points at the list's own row, not at a copy, so look the card up again after a change to
        // the list.
        return &list->rows()->row(row);
    }
    //! "编辑" in the menu of the card titled `title`.
    static void edit(DDLCardList* list, const QString& title)
    {
        const int row = kovalt::test::ddlRowTitled(list, title);
        // A failed ASSERT leaves only this helper, not the test, so callers check the sheet
        // pointer themselves afterwards.
        ASSERT_GE(row, 0) << title.toStdString();
        std::unique_ptr<QMenu> menu(list->menuFor(row));
        ASSERT_TRUE(menu) << title.toStdString();
        // Taken by position, not by its text: the edit action has to stay first in the menu.
        // Triggering it directly avoids popping the menu up.
        menu->actions().front()->trigger();
    }
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            kovalt::test::screenshot(view.get(), QStringLiteral("deadlines"),
                                     name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                                     {dark, 1.0, QSize(1100, 800)});
        // The theme object is shared by the whole process and the dark shot comes last, so light
        // is set again for what follows.
        Theme::shared().setOverride(Appearance::Light);
    }

    kovalt::test::TestClock clock;
    std::unique_ptr<DDLStore> store;
    std::unique_ptr<DDLView> view;
};

TEST_F(DDLViewStandin, TheDemoListShowsEachDeadlineAsItsCardAndTheDoneSectionFolds)
{
    DDLView& v = shown();
    DDLCardList* open = v.openList();
    EXPECT_EQ(kovalt::test::ddlTitles(open), (QStringList{"交下个月房租", "COMP90054 Assignment 2：规划器实现", "下学期选课截止",
                                         "准备续签签证材料", "COMP90054 期末考试"}));
    // Counts the open cards only; the finished project is counted in the done header instead.
    EXPECT_EQ(v.openCountLabel()->text(), QStringLiteral("5 项"));
    EXPECT_FALSE(v.emptyView()->isVisible());

    const DDLSectionModel::Row* rent = rowOf(open, QStringLiteral("交下个月房租"));
    ASSERT_TRUE(rent);
    ASSERT_TRUE(rent->chip);
    EXPECT_EQ(rent->chip->text, QStringLiteral("还剩 3d"));
    EXPECT_EQ(rent->border.colour.light, QStringLiteral("#ff9500"));
    EXPECT_EQ(rent->border.width, 0.5);
    EXPECT_TRUE(rent->menu);

    const DDLSectionModel::Row* exam = rowOf(open, QStringLiteral("COMP90054 期末考试"));
    ASSERT_TRUE(exam);
    QStringList pills;
    for (const auto& pill : exam->tags)
        pills << pill.text;
    EXPECT_EQ(pills, (QStringList{"Canvas", "COMP90054 AI Planning", "考试"}));
    QStringList details;
    for (const auto& d : exam->details)
        details << d.icon + u'=' + d.text;
    EXPECT_EQ(details, (QStringList{"clock=14:15–16:15", "mappin=Royal Exhibition Building", "ticket=B-112",
                                    "doc.text=闭卷"}));
    for (int i = 0; i < open->rows()->rowCount(); ++i) {
        const DDLItem& item = open->rows()->row(i).item;
        EXPECT_EQ(!open->menuButtonRect(i).isEmpty(), item.isManual()) << item.id.toStdString();
        // menuFor hands over a menu the caller owns, or null for a card that is not manual. The
        // temporary unique_ptr deletes it after the comparison.
        EXPECT_EQ(std::unique_ptr<QMenu>(open->menuFor(i)) != nullptr, item.isManual()) << item.id.toStdString();
    }
    shots(QStringLiteral("DDLView-demo"));

    // Folded at first; the header opens and closes it.
    EXPECT_EQ(v.doneHeaderLabel()->text(), QStringLiteral("已完成 (1)"));
    EXPECT_FALSE(v.isDoneExpanded());
    // Folded means that the model holds no rows, not just that the list is hidden, although the
    // header already counts one.
    EXPECT_EQ(v.doneList()->rows()->rowCount(), 0);
    EXPECT_FALSE(v.doneList()->isVisible());
    QTest::mouseClick(v.doneHeader(), Qt::LeftButton);
    ASSERT_EQ(v.doneList()->rows()->rowCount(), 1);
    EXPECT_TRUE(v.doneList()->isVisible());
    // Refers into the rows that the second header click empties, so it is read only before that
    // click.
    const DDLSectionModel::Row& done = v.doneList()->rows()->row(0);
    EXPECT_EQ(done.item.title, QStringLiteral("COMP90049 Project 1"));
    EXPECT_TRUE(v.doneList()->card()->isDimmed());
    EXPECT_FALSE(done.menu);
    EXPECT_FALSE(done.chip) << "overdue but done: no chip";
    EXPECT_TRUE(done.details.empty());
    EXPECT_TRUE(DDLItemCard::titleFont(done.item.isDone()).strikeOut());
    EXPECT_EQ(done.border.colour.token, QStringLiteral("gray200"));
    shots(QStringLiteral("DDLView-done-expanded"));
    QTest::mouseClick(v.doneHeader(), Qt::LeftButton);
    EXPECT_EQ(v.doneList()->rows()->rowCount(), 0);
}

TEST_F(DDLViewStandin, TheSheetsOfferTheOwnersCoursesAndWriteThroughTheStore)
{
    DDLView& v = shown();
    QTest::mouseClick(v.addButton(), Qt::LeftButton);
    DDLAddSheet* add = v.addSheet();
    ASSERT_TRUE(add);
    DDLCourseField* field = add->courseField();
    // Waits for the end of loading, not for the picker, so a load ending in another form fails at
    // the next line instead of running out the 10 seconds.
    WAIT_TRUE(field->form() != ddl::DDLCourseForm::Loading, 10000);
    EXPECT_EQ(field->form(), ddl::DDLCourseForm::Picker);
    // The "无" entry plus three courses, so index 2, chosen below, is the second course.
    ASSERT_EQ(field->picker()->count(), 4);
    EXPECT_EQ(field->picker()->itemText(0), QStringLiteral("无"));
    EXPECT_EQ(field->picker()->currentIndex(), 0);

    // The blanks around the title are deliberate: the card is looked up below as "期中小测", without
    // them.
    add->titleField()->insert(QStringLiteral(" 期中小测 "));
    add->kindPicker()->setSelection(static_cast<int>(DDLKind::Exam));
    // Emitted by hand so that the sheet hears of the kind whether or not a selection set in code
    // signals by itself.
    emit add->kindPicker()->selectionChanged(static_cast<int>(DDLKind::Exam));
    EXPECT_TRUE(add->showsExamRows());
    field->picker()->setCurrentIndex(2);
    const QString chosen = field->picker()->itemText(2);
    EXPECT_EQ(chosen, QStringLiteral("COMP90054 AI Planning"));
    add->examTimeField()->insert(QStringLiteral("10:00"));
    for (const bool dark : {false, true})
        kovalt::test::screenshot(add, QStringLiteral("deadlines"),
                                 QStringLiteral("DDLAddSheet-exam-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")), {dark});
    Theme::shared().setOverride(Appearance::Light);
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!v.addSheet(), 5000);

    // Shown at once, then the stand-in's own copy with its id.
    auto createdRow = [&] { return kovalt::test::ddlRowTitled(v.openList(), QStringLiteral("期中小测")); };
    // The title alone would already match the temporary card, whose id starts with "manual-temp-".
    // The check for a row comes first so that row() is not asked for -1.
    WAIT_TRUE(createdRow() >= 0 &&
                  !v.openList()->rows()->row(createdRow()).item.id.startsWith(QStringLiteral("manual-temp-")),
              10000);
    // A copy, so the checks below do not depend on the list staying as it is.
    const DDLItem created = v.openList()->rows()->row(createdRow()).item;
    EXPECT_EQ(created.kind, QStringLiteral("exam"));
    EXPECT_EQ(created.course, chosen);
    EXPECT_EQ(created.exam_time, QStringLiteral("10:00"));
    // No date was entered, so the sheet's own default counts: the pinned day, hence 0 days left.
    EXPECT_EQ(created.due_at, QStringLiteral("2025-03-12"));
    EXPECT_EQ(created.days_left, 0);

    // The new exam's edit sheet: its course chosen in the list, then typed.
    edit(v.openList(), QStringLiteral("期中小测"));
    DDLEditSheet* exam = v.editSheet();
    ASSERT_TRUE(exam);
    WAIT_TRUE(exam->courseField()->form() == ddl::DDLCourseForm::Picker, 10000);
    EXPECT_EQ(exam->courseField()->picker()->currentText(), chosen);
    EXPECT_TRUE(exam->showsExamRows());
    EXPECT_EQ(exam->examTimeField()->text(), QStringLiteral("10:00"));
    for (const bool dark : {false, true})
        kovalt::test::screenshot(exam, QStringLiteral("deadlines"),
                                 QStringLiteral("DDLEditSheet-course-list-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")), {dark});
    QTest::mouseClick(exam->courseField()->customButton(), Qt::LeftButton);
    EXPECT_EQ(exam->courseField()->form(), ddl::DDLCourseForm::Custom);
    exam->courseField()->customField()->insert(QStringLiteral("COMP90054 Quiz"));
    for (const bool dark : {false, true})
        kovalt::test::screenshot(exam, QStringLiteral("deadlines"),
                                 QStringLiteral("DDLEditSheet-course-typed-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")), {dark});
    Theme::shared().setOverride(Appearance::Light);
    // Left by cancel: the typed course serves the form check and the shots, while saving an edit
    // is covered by the visa deadline below.
    QTest::mouseClick(exam->cancelButton(), Qt::LeftButton);
    WAIT_TRUE(!v.editSheet(), 5000);

    // The edit sheet of the visa deadline: a personal one, no 学校 card, the kind fixed.
    edit(v.openList(), QStringLiteral("准备续签签证材料"));
    // From here on this local hides the edit() helper, so a further call to the helper in this
    // test needs another name here.
    DDLEditSheet* edit = v.editSheet();
    ASSERT_TRUE(edit);
    // isVisibleTo asks whether the card itself is hidden within the sheet, so the answer does not
    // depend on the sheet being on screen.
    EXPECT_FALSE(edit->schoolCard()->isVisibleTo(edit));
    EXPECT_EQ(edit->dateField()->date(), QDate(2025, 3, 26));
    EXPECT_EQ(edit->noteField()->toPlainText(), QStringLiteral("体检报告和银行流水"));
    edit->noteField()->setPlainText(QStringLiteral("体检报告"));
    QTest::mouseClick(edit->confirmButton(), Qt::LeftButton);
    WAIT_TRUE(!v.editSheet(), 5000);
    // A closed sheet does not show that the note has reached the list, so this waits for the
    // card's details to be exactly the one new note.
    WAIT_TRUE(rowOf(v.openList(), QStringLiteral("准备续签签证材料"))->details ==
                  (std::vector<ddl::DDLDetail>{{QStringLiteral("note.text"), QStringLiteral("体检报告")}}),
              10000);
}

} // namespace
} // namespace kovalt::standin::test
