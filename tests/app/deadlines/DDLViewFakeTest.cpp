// SPDX-License-Identifier: MIT
// The deadlines screen and its sheets against a scripted server: ticking, a refused write and
// the banner's retry, the first load's spinner, what the add and edit sheets send, the course
// list's failures, deleting from the item menu, and the done section and the exam rows unfolding
// and folding (or changing at once under reduced motion or off screen).
#include "app/deadlines/list/DDLItemCard.h"
#include "app/deadlines/list/DDLView.h"
#include "app/deadlines/sheets/DDLFormWidgets.h"
#include "app/deadlines/sheets/DDLSheets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Theme.h"
#include "core/deadlines/DDLStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/deadlines/DDLCardDriver.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gate.h"
#include "tests/support/PaintCount.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QGraphicsEffect>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

namespace kovalt::test {
namespace {

// Builds one deadline as the server would send it. The source follows from the id: "manual-a"
// gives "manual", "inbox-b" gives "canvas". Nothing is escaped, so a quote or a raw line break in
// an argument would break the JSON. The due day goes in as given, which lets a test send an empty
// or unreadable one. extra is spliced in before the closing brace and must start with its own
// comma, as in ,"course":"COMP1".
QByteArray ddlJson(const char* id, const char* title, const char* due, int daysLeft, const char* status = "open",
                   const char* kind = "personal", const char* extra = "")
{
    return QByteArray(R"({"id":")") + id + R"(","title":")" + title + R"(","source":")" +
           (QByteArray(id).startsWith("manual-") ? "manual" : "canvas") + R"(","due_at":")" + due + R"(","kind":")" +
           kind + R"(","status":")" + status + R"(","days_left":)" + QByteArray::number(daysLeft) + extra + "}";
}

// Joins the items with commas into the body of a GET /ddl answer. With no items it gives
// {"items":[]}, a good answer with nothing in it rather than a failure.
QByteArray ddlList(std::initializer_list<QByteArray> items)
{
    QByteArray out;
    for (const QByteArray& i : items)
        out += (out.isEmpty() ? "" : ",") + i;
    return R"({"items":[)" + out + "]}";
}

// Bodies are compared as parsed JSON, so the order of keys and the spacing don't matter, while a
// missing or extra key does. A body that isn't JSON throws and fails the test.
nlohmann::json parsed(const QByteArray& body)
{
    return nlohmann::json::parse(body.toStdString());
}

// The store lives as long as the fixture, and the screen is made on it by shown() or by the test
// itself. A test can therefore put a second screen on the same store, or load the store before
// there is any screen.
class DDLViewFake : public StoreTest {
protected:
    // Noon on 2025-03-12 is today for these tests. The add sheet's untouched date field sends that
    // day, and the edit sheet falls back to it when a stored day can't be read.
    DDLViewFake() { clock.set(QDateTime::fromString(QStringLiteral("2025-03-12T12:00:00+11:00"), Qt::ISODate)); }
    void TearDown() override
    {
        // The screen works on the store, so it goes first, while the store and the base fixture
        // are still whole.
        view.reset();
        StoreTest::TearDown();
    }
    // Shows a new screen over the given list and returns once its first load has been answered. It
    // uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value, which a
    // function returning a reference can't do. The reference holds until view is reset or
    // replaced.
    DDLView& shown(std::initializer_list<QByteArray> items)
    {
        // Lets earlier requests finish first, so that none of them is answered from the new list
        // or mistaken for the new screen's load.
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }));
        server.on("GET", "/ddl", FakeReply::json(ddlList(items)));
        // The request log keeps growing through a test, so the load is recognised by the count
        // going up from here, not by there being a request at all.
        const std::size_t lists = requestsTo("GET", "/ddl").size();
        view = std::make_unique<DDLView>(store);
        view->resize(1100, 800);
        view->show();
        // Both halves are needed: no requests in flight is also true before the screen has sent
        // its own, and the higher count is true before the answer has come.
        EXPECT_TRUE(waitUntil([&] { return requestsTo("GET", "/ddl").size() > lists && client.requestsInFlight() == 0; }));
        return *view;
    }
    // Takes the current screen in both looks, at one fixed size so that pictures of different
    // states can be compared.
    void shots(const QString& name)
    {
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("deadlines"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(1100, 800)});
        // The theme is shared, so the look is set to light again for whatever the test does next.
        Theme::shared().setOverride(Appearance::Light);
    }

    // Declared before view: members are destroyed in reverse order, so the store outlives the
    // screen even if TearDown is not reached.
    DDLStore store{context()};
    std::unique_ptr<DDLView> view;
};

TEST_F(DDLViewFake, TickingTheLastOpenItemShowsTheEmptyViewAndARefusedWriteComesBackWithTheBanner)
{
    // One open and one done item, so a single tick empties the open section and moves the done
    // count from 1 to 2.
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2), ddlJson("inbox-b", "旧作业", "2025-03-01", -11, "done")});
    ASSERT_EQ(v.openList()->rows()->rowCount(), 1);
    EXPECT_EQ(v.doneHeaderLabel()->text(), QStringLiteral("已完成 (1)"));

    // The answer has to be in place before the click, since the tick sends its request by itself.
    server.on("PATCH", "/ddl/manual-a", FakeReply::json(ddlJson("manual-a", "交论文", "2025-03-14", 2, "done")));
    ddlClickTick(v.openList(), 0);
    // Checked without waiting for the request: the row must leave the open list because of the
    // click, not because of the server's answer.
    EXPECT_EQ(v.openList()->rows()->rowCount(), 0);
    EXPECT_TRUE(v.emptyView()->isVisible());
    EXPECT_FALSE(v.openSection()->isVisible());
    QStringList texts;
    for (QLabel* label : v.emptyView()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无待办")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Canvas / LMS 自动同步\n或点「添加」手动录入")));
    EXPECT_EQ(v.doneHeaderLabel()->text(), QStringLiteral("已完成 (2)"));
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/ddl/manual-a"); }));
    shots(QStringLiteral("DDLView-empty"));

    // Reopening is refused: the item goes back to done, the lists stay, the banner tells why.
    v.setDoneExpanded(true);
    // Replaces the good answer given to the same path above. The text of the refusal is what the
    // banner must show below.
    server.on("PATCH", "/ddl/manual-a", status(500, "数据库繁忙"));
    ddlClickTick(v.doneList(), v.doneList()->rows()->rowOf(QStringLiteral("manual-a")));
    EXPECT_EQ(v.openList()->rows()->rowCount(), 1) << "shown open at once";
    // The banner is the sign that the refusal has arrived, so the lists are checked for the undone
    // change only after it: open back from 1 to 0, done back to 2.
    ASSERT_TRUE(waitUntil([&] { return v.banner()->isVisible(); }));
    EXPECT_EQ(v.openList()->rows()->rowCount(), 0);
    EXPECT_EQ(v.doneList()->rows()->rowCount(), 2);
    EXPECT_EQ(v.banner()->form(), TimeStatusForm::Error);
    EXPECT_TRUE(v.banner()->findChild<QLabel*>() != nullptr);
    // The message may stand in whichever of the banner's labels, together with other words, so
    // each label is searched for it rather than one compared whole.
    bool showsMessage = false;
    for (QLabel* label : v.banner()->findChildren<QLabel*>())
        showsMessage = showsMessage || label->text().contains(QStringLiteral("数据库繁忙"));
    EXPECT_TRUE(showsMessage);
    shots(QStringLiteral("DDLView-error"));

    // "重试" refreshes; a good answer takes the banner away.
    const std::size_t lists = requestsTo("GET", "/ddl").size();
    auto* retry = v.banner()->findChild<QAbstractButton*>(QStringLiteral("timeStatusRetryButton"));
    ASSERT_TRUE(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    // GET /ddl still answers with the list given to shown(), so this refresh succeeds.
    ASSERT_TRUE(waitUntil([&] { return !v.banner()->isVisible(); }));
    EXPECT_EQ(requestsTo("GET", "/ddl").size(), lists + 1);
}

// Follows one untouched row through unfolding, a refresh with the same answer, another row's tick
// and folding. Rows are told apart by where their pills lie in memory: equal values at a new
// address would mean the row had been rebuilt.
TEST_F(DDLViewFake, TheFoldALoadAndATickLeaveTheOtherOpenRowsAsMade)
{
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2), ddlJson("inbox-b", "旧作业", "2025-03-01", -11, "done"),
                        ddlJson("inbox-c", "读文献", "2025-03-20", 8)});
    const DDLSectionModel* open = v.openList()->rows();
    ASSERT_EQ(open->rowCount(), 2);
    // A row made again or copied would hold its pills elsewhere.
    const auto pillsOf = [open](const char* id) { return open->row(open->rowOf(QString::fromLatin1(id))).tags.data(); };
    const ddl::DDLPillFace* a = pillsOf("manual-a");
    const ddl::DDLPillFace* c = pillsOf("inbox-c");

    v.setDoneExpanded(true);
    EXPECT_EQ(v.doneList()->rows()->rowCount(), 1);
    EXPECT_EQ(pillsOf("manual-a"), a) << "unfolding the done section";
    EXPECT_EQ(pillsOf("inbox-c"), c) << "unfolding the done section";

    const std::size_t lists = requestsTo("GET", "/ddl").size();
    // Sends the banner's signal directly, which asks for a refresh although no error is showing
    // and there is no button to press.
    emit v.banner()->retry();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/ddl").size() > lists && client.requestsInFlight() == 0; }));
    EXPECT_EQ(pillsOf("manual-a"), a) << "the same list again";
    EXPECT_EQ(pillsOf("inbox-c"), c) << "the same list again";

    server.on("PATCH", "/ddl/manual-a", FakeReply::json(ddlJson("manual-a", "交论文", "2025-03-14", 2, "done")));
    ddlClickTick(v.openList(), open->rowOf(QStringLiteral("manual-a")));
    ASSERT_EQ(open->rowCount(), 1);
    EXPECT_EQ(pillsOf("inbox-c"), c) << "another row ticked off";
    EXPECT_EQ(v.openCountLabel()->text(), QStringLiteral("1 项"));
    EXPECT_EQ(v.doneHeaderLabel()->text(), QStringLiteral("已完成 (2)"));
    EXPECT_EQ(v.doneList()->rows()->rowCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/ddl/manual-a") && client.requestsInFlight() == 0; }));

    v.setDoneExpanded(false);
    // Waits, since a fold that animates keeps the cards until they are out of sight.
    EXPECT_TRUE(waitUntil([&] { return v.doneList()->rows()->rowCount() == 0; }));
    EXPECT_EQ(pillsOf("inbox-c"), c) << "folding the done section";
}

// A tick's layouts run turn by turn (the sections', the page's, then the cards' placing): painted
// after each, the page would be painted two to four times per change. It is painted once, where
// they end up, for the tick and again for the refusal that takes it back.
TEST_F(DDLViewFake, ATickAndItsRefusalArePaintedOnceEach)
{
    // Three open items and one done, so that both sections stay on screen before and after the
    // change and every counted widget has a reason to repaint.
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2), ddlJson("inbox-c", "读文献", "2025-03-20", 8),
                        ddlJson("inbox-d", "复习", "2025-03-22", 10), ddlJson("inbox-b", "旧作业", "2025-03-01", -11, "done")});
    v.setDoneExpanded(true);
    // One layout can post the next, so a single pass could stop halfway and leave a paint to be
    // counted later. Five rounds leave room for the chain of sections, page and cards.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    settle();
    // Holds the refusal back until the test opens it. Otherwise it could arrive while the tick is
    // settling, and the two changes would be painted and counted together.
    Gate refusal;
    server.on("PATCH", "/ddl/manual-a", refusal.hold(status(500, "数据库繁忙")));
    // Applies one change, lets it settle and expects one paint for each widget: zero would mean
    // the change doesn't show, two or more that a half-finished layout was painted.
    const auto paintedOnce = [&](const char* change, const std::function<void()>& apply) {
        // All four change in both directions. The tick takes the open count from 3 to 2 and the
        // done count from 1 to 2, and a card leaves one list for the other; the refusal turns all
        // of this back.
        const std::vector<QWidget*> moved{v.openCountLabel(), v.doneHeaderLabel(), v.openList()->viewport(),
                                          v.doneList()->viewport()};
        std::vector<PaintCount*> paints; // owned by the widgets they count
        for (QWidget* widget : moved)
            paints.push_back(new PaintCount(widget));
        apply();
        settle();
        for (std::size_t i = 0; i < moved.size(); ++i)
            EXPECT_EQ(paints[i]->count(), 1) << change << ": " << qPrintable(moved[i]->objectName()) << " "
                                             << moved[i]->metaObject()->className();
        // Removed now rather than with their widgets, so that the counters of the first change are
        // not still attached during the second.
        for (PaintCount* count : paints)
            delete count;
    };
    paintedOnce("the tick", [&] { ddlClickTick(v.openList(), v.openList()->rows()->rowOf(QStringLiteral("manual-a"))); });
    EXPECT_EQ(v.doneList()->rows()->rowCount(), 2);
    // The wait is part of the change, so paints made while the refusal is on its way are counted
    // as well. A failed ASSERT here leaves just this lambda, and the checks after it still run.
    paintedOnce("the refusal", [&] {
        refusal.open();
        ASSERT_TRUE(waitUntil([&] { return v.banner()->isVisible(); }));
    });
    EXPECT_EQ(v.openList()->rows()->rowCount(), 3);
}

// The screen is built by hand because shown() waits for the load to finish, and here the answer is
// held at the gate to keep the loading state in view.
TEST_F(DDLViewFake, AFirstLoadWithNothingCachedShowsTheSpinnerNotTheEmptyView)
{
    Gate gate;
    server.on("GET", "/ddl", gate.hold(FakeReply::json(ddlList({}))));
    view = std::make_unique<DDLView>(store);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return store.state().isLoading; }));
    EXPECT_TRUE(view->busyRow()->isVisible());
    EXPECT_FALSE(view->emptyView()->isVisible());
    gate.open();
    // With the empty answer in, the spinner gives way to the empty view, and the done section
    // stays hidden because it has nothing to count.
    ASSERT_TRUE(waitUntil([&] { return !store.state().isLoading; }));
    EXPECT_FALSE(view->busyRow()->isVisible());
    EXPECT_TRUE(view->emptyView()->isVisible());
    EXPECT_FALSE(view->doneSection()->isVisible());
}

// Each case opens a fresh sheet, fills it as a user would and compares the whole body sent. Fields
// left empty must be missing from the body, not sent as empty strings, while the day and the kind
// are there in every case.
TEST_F(DDLViewFake, TheAddSheetSendsWhatItsFieldsHold)
{
    struct Case {
        const char* name;
        FakeReply courses;
        // Runs once the course list has been answered, so it finds the course field in its final
        // form.
        std::function<void(DDLAddSheet&)> fill;
        const char* body;
    };
    const FakeReply twoCourses = FakeReply::json(R"({"courses":["COMP1","MATH2"]})");
    // Sets the picker and then sends its signal by hand, standing in for a user's choice. The
    // sheet must learn of the new kind, as the course and exam rows depend on it.
    auto kind = [](DDLAddSheet& s, DDLKind k) {
        s.kindPicker()->setSelection(static_cast<int>(k));
        emit s.kindPicker()->selectionChanged(static_cast<int>(k));
    };
    const std::vector<Case> cases = {
        {"title only, typed with spaces", twoCourses, [](DDLAddSheet& s) { s.titleField()->insert(QStringLiteral(" 交论文 ")); },
         R"({"title":"交论文","due_at":"2025-03-12","kind":"personal"})"},
        {"exam time kept after switching to 作业", twoCourses,
         [&](DDLAddSheet& s) {
             s.titleField()->insert(QStringLiteral("x"));
             kind(s, DDLKind::Exam);
             // Typed while the exam rows are showing. Switching to another school kind hides the
             // field but must not drop its text, so 14:15 is still in the expected body.
             s.examTimeField()->insert(QStringLiteral("14:15"));
             kind(s, DDLKind::Assignment);
             EXPECT_FALSE(s.showsExamRows());
         },
         R"({"title":"x","due_at":"2025-03-12","kind":"assignment","exam_time":"14:15"})"},
        {"a course chosen, then 无", twoCourses,
         [&](DDLAddSheet& s) {
             s.titleField()->insert(QStringLiteral("x"));
             kind(s, DDLKind::Assignment);
             // Entry 0 of the picker is 无 and the courses follow it, so 1 is a real course. Going
             // back to 0 must leave the course key out of the body altogether.
             s.courseField()->picker()->setCurrentIndex(1);
             s.courseField()->picker()->setCurrentIndex(0);
         },
         R"({"title":"x","due_at":"2025-03-12","kind":"assignment"})"},
        {"empty course list: the typed name", FakeReply::json(R"({"courses":[]})"),
         [&](DDLAddSheet& s) {
             s.titleField()->insert(QStringLiteral("x"));
             kind(s, DDLKind::Assignment);
             // With no courses to pick from, the field offers typing instead, and without a button
             // back to a list that would be empty.
             EXPECT_EQ(s.courseField()->form(), ddl::DDLCourseForm::Custom);
             EXPECT_FALSE(s.courseField()->pickListButton()->isVisibleTo(&s));
             s.courseField()->customField()->insert(QStringLiteral("PHYS3"));
         },
         R"({"title":"x","due_at":"2025-03-12","course":"PHYS3","kind":"assignment"})"},
        {"failed course list: the typed name", status(500),
         [&](DDLAddSheet& s) {
             s.titleField()->insert(QStringLiteral("x"));
             kind(s, DDLKind::Exam);
             // A failed list must end like an empty one, with a field to type in, so that a server
             // error doesn't keep the user from naming the course.
             s.courseField()->customField()->insert(QStringLiteral("PHYS3"));
         },
         R"({"title":"x","due_at":"2025-03-12","course":"PHYS3","kind":"exam"})"},
        {"a note of line breaks only, another day", twoCourses,
         [](DDLAddSheet& s) {
             s.titleField()->insert(QStringLiteral("x"));
             // The title is trimmed before it is sent, the note is not: its two line breaks arrive
             // as they were typed and don't count as an empty note.
             s.noteField()->setPlainText(QStringLiteral("\n\n"));
             s.dateField()->setDate(QDate(2025, 5, 20));
         },
         R"({"title":"x","due_at":"2025-05-20","kind":"personal","note":"\n\n"})"},
    };
    DDLView& v = shown({});
    // One answer serves all the cases. What it says doesn't matter, since the checks look at the
    // request.
    server.on("POST", "/ddl", FakeReply::json(ddlJson("manual-new", "x", "2025-03-12", 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/ddl/courses", c.courses);
        const std::size_t posts = requestsTo("POST", "/ddl").size();
        v.openAddSheet();
        DDLAddSheet* sheet = v.addSheet();
        ASSERT_TRUE(sheet);
        // Until the list is answered the field is in its loading form, with neither the picker nor
        // the typing field that the cases use settled.
        ASSERT_TRUE(waitUntil([&] { return sheet->courseField()->form() != ddl::DDLCourseForm::Loading; }));
        c.fill(*sheet);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        // Counted from before the sheet opened, so the last request in the log is this case's and
        // not the one before it.
        ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", "/ddl").size() == posts + 1; }));
        EXPECT_FALSE(v.addSheet());
        EXPECT_EQ(parsed(requestsTo("POST", "/ddl").back().body), nlohmann::json::parse(c.body));
    }
}

// Covers both sheets: a title of nothing but white space must disable the confirm button, and a
// click on it must neither close the sheet nor send anything.
TEST_F(DDLViewFake, ABlankTitleKeepsTheSheetsOpenWithEverythingTyped)
{
    server.on("GET", "/ddl/courses", FakeReply::json(R"({"courses":[]})"));
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2)});
    v.openAddSheet();
    DDLAddSheet* add = v.addSheet();
    ASSERT_TRUE(waitUntil([&] { return add->isVisible(); }));
    // Every row's control starts at the same column, the kind pill too.
    const auto left = [add](const QWidget* w) { return w->mapTo(add, QPoint(0, 0)).x(); };
    EXPECT_EQ(left(add->findChild<QWidget*>(QStringLiteral("ddlKindSegmented"))), left(add->titleField()));
    EXPECT_EQ(left(add->dateField()), left(add->titleField()));
    // Spaces around a tab, so a check for an empty string or for plain spaces alone would let it
    // through.
    add->titleField()->insert(QStringLiteral(" \t "));
    add->timeField()->insert(QStringLiteral("下午"));
    EXPECT_FALSE(add->confirmButton()->isEnabled());
    QTest::mouseClick(add->confirmButton(), Qt::LeftButton);
    // The same sheet object must still be there, not a new one in its place, as a new one would
    // have lost the typed text.
    EXPECT_EQ(v.addSheet(), add);
    EXPECT_EQ(add->timeField()->text(), QStringLiteral("下午"));
    add->reject();
    // Waits for the sheet to be gone before the edit sheet is opened, so the two don't stand on
    // the screen together.
    ASSERT_TRUE(waitUntil([&] { return !v.addSheet(); }));

    v.openEditSheet(v.openList()->rows()->row(0).item);
    DDLEditSheet* edit = v.editSheet();
    edit->titleField()->setText(QStringLiteral("\t  "));
    EXPECT_FALSE(edit->confirmButton()->isEnabled());
    QTest::mouseClick(edit->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(v.editSheet(), edit);
    edit->reject();
    ASSERT_TRUE(waitUntil([&] { return !v.editSheet(); }));
    EXPECT_FALSE(received("POST", "/ddl"));
    EXPECT_FALSE(received("PATCH", "/ddl/manual-a"));
}

// An edit sends the time of day and the note in every case, changed or not, but the day and the
// course only when the user has changed them. A stored value that the sheet can't show must
// therefore be missing from the body rather than overwritten.
TEST_F(DDLViewFake, TheEditSheetSendsOnlyWhatChangedAndNeverMovesAnUnreadableDay)
{
    int authFailures = 0;
    // Counts sign-outs over all the cases. The case answered with 401 is the one that could raise
    // it.
    store.setOnAuthFailure([&](const AuthFailure&) { ++authFailures; });
    // Spliced into the stored item of every case, so the values expected in the bodies, 9:00 and
    // n, come from here unless the case changes them.
    const char* extra = R"(,"course":"COMP1","time_of_day":"9:00","note":"n")";
    struct Case {
        const char* name;
        const char* due;
        FakeReply courses;
        std::function<void(DDLEditSheet&)> edit;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"untouched", "2025-05-20", FakeReply::json(R"({"courses":["COMP1","MATH2"]})"),
         [](DDLEditSheet& s) {
             EXPECT_EQ(s.dateField()->date(), QDate(2025, 5, 20));
             EXPECT_EQ(s.courseField()->picker()->currentText(), QStringLiteral("COMP1"));
             EXPECT_TRUE(s.findChild<QLabel*>(QStringLiteral("ddlKindFixedNote"))->isVisibleTo(&s));
         },
         R"({"time_of_day":"9:00","note":"n"})"},
        {"note changed, stored course missing from the list", "2025-05-20", FakeReply::json(R"({"courses":["MATH2"]})"),
         [](DDLEditSheet& s) {
             // No entry matches COMP1, so none is selected. That must not be read as choosing 无:
             // the body carries no course key, and the stored course stays.
             EXPECT_EQ(s.courseField()->picker()->currentIndex(), -1);
             s.noteField()->setPlainText(QStringLiteral("m"));
         },
         R"({"time_of_day":"9:00","note":"m"})"},
        {"a rejected token on the list: the stored course typed", "2025-05-20", status(401, "Not authenticated"),
         [](DDLEditSheet& s) {
             // The refused list leaves a typing field already holding the stored course. It is
             // cleared first, so that the new name replaces COMP1 instead of being added to it.
             EXPECT_EQ(s.courseField()->form(), ddl::DDLCourseForm::Custom);
             EXPECT_EQ(s.courseField()->customField()->text(), QStringLiteral("COMP1"));
             s.courseField()->customField()->clear();
             s.courseField()->customField()->insert(QStringLiteral("PHYS3"));
         },
         R"({"course":"PHYS3","time_of_day":"9:00","note":"n"})"},
        {"unreadable day, untouched", "2025-5-20", FakeReply::json(R"({"courses":[]})"),
         [](DDLEditSheet& s) { EXPECT_EQ(s.dateField()->date(), QDate(2025, 3, 12)); }, R"({"time_of_day":"9:00","note":"n"})"},
        {"empty day, changed", "", FakeReply::json(R"({"courses":[]})"),
         [](DDLEditSheet& s) { s.dateField()->setDate(QDate(2025, 3, 13)); },
         R"({"due_at":"2025-03-13","time_of_day":"9:00","note":"n"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // shown() builds the new screen before it lets go of the old one, so without this two
        // screens would work on the same store for a moment.
        view.reset();
        DDLView& v = shown({ddlJson("manual-a", "交论文", c.due, 2, "open", "assignment", extra)});
        // Set after the screen is up and before its edit sheet opens, since it is the sheet that
        // asks for the courses.
        server.on("GET", "/ddl/courses", c.courses);
        server.on("PATCH", "/ddl/manual-a", FakeReply::json(ddlJson("manual-a", "交论文", c.due, 2, "open", "assignment", extra)));
        const std::size_t patches = requestsTo("PATCH", "/ddl/manual-a").size();
        // The caller owns the menu, which is deleted at the end of this statement. Its first
        // action is 编辑, and the sheet it opens belongs to the screen and stays.
        std::unique_ptr<QMenu>(v.openList()->menuFor(0))->actions().front()->trigger();
        DDLEditSheet* sheet = v.editSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitUntil([&] { return sheet->courseField()->form() != ddl::DDLCourseForm::Loading; }));
        c.edit(*sheet);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return requestsTo("PATCH", "/ddl/manual-a").size() == patches + 1; }));
        EXPECT_EQ(parsed(requestsTo("PATCH", "/ddl/manual-a").back().body), nlohmann::json::parse(c.body));
    }
    EXPECT_EQ(authFailures, 0) << "a refused course list signs nobody out";
    // A course list that fails is the sheet's own matter: it must not show up as an error of the
    // deadlines screen.
    EXPECT_FALSE(store.state().errorMessage);
}

// Three kinds of card: manual and open, synced and open, manual and done. Only the first may have
// a menu. The 500-character title and the day counts of 100000 check at the same time that extreme
// values don't stretch a card.
TEST_F(DDLViewFake, AManualCardIsDeletedFromItsMenuAtOnceAndSyncedOrDoneCardsHaveNoMenu)
{
    QString longTitle;
    for (int i = 0; i < 500; ++i)
        longTitle += QChar(u'长');
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2),
                        ddlJson("inbox-b", longTitle.toUtf8().constData(), "2025-03-20", 100000),
                        ddlJson("manual-c", "旧", "2025-03-01", -100000, "done")});
    server.on("DELETE", "/ddl/manual-a", FakeReply::json(kOk));
    DDLCardList* open = v.openList();
    const int synced = open->rows()->rowOf(QStringLiteral("inbox-b"));
    ASSERT_GE(synced, 0);
    EXPECT_FALSE(open->rows()->row(synced).menu);
    EXPECT_TRUE(open->menuButtonRect(synced).isEmpty());
    // The menu comes as a null pointer for a card without one. The unique_ptr would delete a menu
    // returned by mistake, so a failing test doesn't leak it.
    EXPECT_FALSE(std::unique_ptr<QMenu>(open->menuFor(synced)));
    EXPECT_EQ(open->rows()->row(synced).chip->text, QStringLiteral("还剩 100000d"));
    // The card gets its height only when the list has been laid out, so this waits for it instead
    // of reading it once.
    EXPECT_TRUE(waitUntil([&] { return open->visualRect(open->rows()->index(synced)).height() <= 120; }))
        << "a long title keeps two lines";
    EXPECT_EQ(DDLItemCard::titleLines(open->rows()->row(synced), open->viewport()->width()).size(), 2);

    // The ellipsis button pops the menu up.
    QMenu* menu = ddlClickMenuButton(open, open->rows()->rowOf(QStringLiteral("manual-a")));
    ASSERT_TRUE(menu);
    const QList<QAction*> actions = menu->actions();
    // The separator counts as an action, so two entries make three.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("编辑"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("删除"));
    ddlChoose(menu, QStringLiteral("删除"));
    EXPECT_EQ(open->rows()->rowOf(QStringLiteral("manual-a")), -1) << "gone at once, no question asked";
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/ddl/manual-a"); }));

    // Unfolded to fill the done list. Its card is manual like the deleted one, so a missing menu
    // can only come from the section it stands in.
    v.setDoneExpanded(true);
    ASSERT_EQ(v.doneList()->rows()->rowCount(), 1);
    EXPECT_FALSE(v.doneList()->rows()->row(0).menu) << "a manual deadline in the done section";
    EXPECT_FALSE(std::unique_ptr<QMenu>(v.doneList()->menuFor(0)));
    EXPECT_TRUE(v.doneList()->menuButtonRect(0).isEmpty());
}

// Mouse, menu button and keyboard must reach the same actions, and the text for screen readers
// must name just the keys that work on that card: Space on both, the menu key on the manual one
// alone.
TEST_F(DDLViewFake, TheCardsAnswerTheKeyboardAndTheContextMenuAsTheirButtonsDo)
{
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2), ddlJson("inbox-b", "读论文", "2025-03-20", 8)});
    DDLCardList* open = v.openList();
    server.on("PATCH", "/ddl/inbox-b", FakeReply::json(ddlJson("inbox-b", "读论文", "2025-03-20", 8, "done")));
    // Plain model indexes are good only until the rows change. Both are used up to the Space key
    // below, which removes a row, and after that the row is looked up by id.
    const QModelIndex manual = open->rows()->index(open->rows()->rowOf(QStringLiteral("manual-a")));
    const QModelIndex synced = open->rows()->index(open->rows()->rowOf(QStringLiteral("inbox-b")));
    EXPECT_EQ(manual.data(Qt::AccessibleTextRole).toString(), QStringLiteral("交论文"));
    EXPECT_EQ(manual.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("还剩 2d，2025-03-14，空格：标记完成，菜单键：更多操作"));
    EXPECT_EQ(synced.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("还剩 8d，2025-03-20，空格：标记完成"));

    // The buttons show the pointing hand; a press on the tick box let go on the title is no click.
    const QRect tick = ddlCardPart(open, synced.row(), &DDLCardList::tickRect);
    const QRect title = open->titleRect(synced.row());
    ASSERT_TRUE(tick.isValid());
    QTest::mouseMove(open->viewport(), tick.center());
    EXPECT_EQ(open->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(open->viewport(), title.center());
    EXPECT_EQ(open->viewport()->cursor().shape(), Qt::ArrowCursor);
    // Pressed on one part and let go on another, the way a user backs out of a click. Both rows
    // must stay in the open list.
    QTest::mousePress(open->viewport(), Qt::LeftButton, {}, tick.center());
    QTest::mouseRelease(open->viewport(), Qt::LeftButton, {}, title.center());
    EXPECT_EQ(open->rows()->rowCount(), 2);

    // A right click opens nothing: the menu is the card's own button.
    auto rightClick = [&](const QModelIndex& index) {
        const QPoint at = open->visualRect(index).center();
        // The event is built and sent directly because simulated mouse clicks don't bring a
        // context menu event with them. It carries the mouse as its reason, which sets it apart
        // from the menu key tested below.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, open->viewport()->mapToGlobal(at));
        QApplication::sendEvent(open->viewport(), &event);
    };
    rightClick(synced);
    EXPECT_FALSE(ddlPoppedMenu());
    rightClick(manual);
    EXPECT_FALSE(ddlPoppedMenu());
    QMenu* menu = ddlClickMenuButton(open, manual.row());
    ASSERT_TRUE(menu);
    ddlChoose(menu, QStringLiteral("编辑"));
    ASSERT_TRUE(v.editSheet());
    EXPECT_EQ(v.editSheet()->titleField()->text(), QStringLiteral("交论文"));
    v.editSheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return !v.editSheet(); }));

    // The keyboard: the menu key opens the current card's menu, Space ticks the current card.
    open->setCurrentIndex(manual);
    // Keys go to the list itself, which has the current card, while the mouse events above go to
    // its viewport.
    QTest::keyClick(open, Qt::Key_Menu);
    menu = ddlPoppedMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 3);
    menu->close();
    // The next check expects no menu, so this one has to be gone first or it would be taken for
    // the synced card's.
    ASSERT_TRUE(waitUntil([] { return !ddlPoppedMenu(); }));
    open->setCurrentIndex(synced);
    QTest::keyClick(open, Qt::Key_Menu);
    EXPECT_FALSE(ddlPoppedMenu());
    QTest::keyClick(open, Qt::Key_Space);
    EXPECT_EQ(open->rows()->rowOf(QStringLiteral("inbox-b")), -1);
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/ddl/inbox-b"); }));
    // A tick sends the status alone. Sending the whole item could overwrite fields changed
    // elsewhere in the meantime.
    EXPECT_EQ(parsed(requestsTo("PATCH", "/ddl/inbox-b").back().body), nlohmann::json::parse(R"({"status":"done"})"));
}

// Forty equal cards make the page much taller than the 800 pixels of the screen, so there is a
// position to lose when the list is loaded again.
TEST_F(DDLViewFake, ARefreshKeepsTheScrollPositionAndTheCurrentCard)
{
    std::vector<QByteArray> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(ddlJson(QByteArray("inbox-" + QByteArray::number(i)).constData(), "作业", "2025-03-20", 8));
    // Joined by hand because ddlList takes an initializer list, which can't be made from a vector
    // whose length is set at run time.
    QByteArray list;
    for (const QByteArray& i : items)
        list += (list.isEmpty() ? "" : ",") + i;
    DDLView& v = shown({});
    server.on("GET", "/ddl", FakeReply::json(R"({"items":[)" + list + "]}"));
    const std::size_t lists = requestsTo("GET", "/ddl").size();
    // The screen starts empty and gets its forty cards through a refresh, the same way as the
    // later lists.
    emit v.banner()->retry();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/ddl").size() > lists && client.requestsInFlight() == 0; }));
    ASSERT_EQ(v.openList()->rows()->rowCount(), 40);
    QScrollBar* bar = v.scrollArea()->verticalScrollBar();
    // The scroll range grows only after the new cards are laid out. Setting a position before that
    // would be cut down to the old range.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 1000; })) << "the screen scrolls its cards";
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    DDLCardList* open = v.openList();
    open->setCurrentIndex(open->rows()->index(20));

    // The same list again, and then one deadline fewer above the current one.
    emit v.banner()->retry();
    // The first refresh already took the count to lists + 1, so this one is recognised by going
    // past that.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/ddl").size() > lists + 1 && client.requestsInFlight() == 0; }));
    EXPECT_EQ(bar->value(), scrolled);
    // Takes out inbox-3, above the current card. That card moves from row 20 to row 19, so a
    // screen that remembered the row number would end up on inbox-21.
    items.erase(items.begin() + 3);
    list.clear();
    for (const QByteArray& i : items)
        list += (list.isEmpty() ? "" : ",") + i;
    server.on("GET", "/ddl", FakeReply::json(R"({"items":[)" + list + "]}"));
    emit v.banner()->retry();
    ASSERT_TRUE(waitUntil([&] { return open->rows()->rowCount() == 39 && client.requestsInFlight() == 0; }));
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(open->currentIndex().data(DDLSectionModel::ItemIdRole).toString(), QStringLiteral("inbox-20"));
}

// A card measures its title once and keeps the measure: at every width, asked in any order, its
// lines must be those the kit's line limiting gives at that width, and its height must follow.
//! The screen with animations on or off: a change that animates ends where the static one is.
class DDLViewMotion : public DDLViewFake {
protected:
    //! No height limit and no fading effect left behind.
    static bool atRest(QWidget* w)
    {
        // QWIDGETSIZE_MAX is Qt's value for no limit. A reveal works through these two properties,
        // and one left set would keep the widget cut short or faded after the animation.
        return w->maximumHeight() == QWIDGETSIZE_MAX && w->graphicsEffect() == nullptr;
    }
};

// Runs the same clicks with and without animation and expects the same end states. The second pass
// counts on the first having left the section folded, as each click only flips it.
TEST_F(DDLViewMotion, TheDoneSectionUnfoldsAndFoldsToItsStaticStates)
{
    DDLView& v = shown({ddlJson("manual-a", "交论文", "2025-03-14", 2), ddlJson("inbox-b", "旧作业", "2025-03-01", -11, "done"),
                        ddlJson("inbox-c", "旧测验", "2025-03-02", -10, "done")});
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        DDLCardList* done = v.doneList();

        QTest::mouseClick(v.doneHeader(), Qt::LeftButton);
        EXPECT_TRUE(v.isDoneExpanded());
        EXPECT_TRUE(done->isVisible());
        EXPECT_EQ(done->rows()->rowCount(), 2) << "the cards are there from the first frame";
        if (animated) {
            // Read straight after the click: the cards are already in the list, but its height
            // limit is still below what they need.
            EXPECT_LT(done->maximumHeight(), done->heightForWidth(done->width())) << "unfolding from the header";
            ASSERT_TRUE(waitUntil([&] { return atRest(done); }));
        }
        // Reached without any waiting under reduced motion, so there the click alone must bring
        // the final state.
        EXPECT_TRUE(atRest(done));
        EXPECT_TRUE(done->isVisible());
        EXPECT_TRUE(waitUntil([&] { return done->height() == done->heightForWidth(done->width()); })) << "every card shows";

        QTest::mouseClick(v.doneHeader(), Qt::LeftButton);
        EXPECT_FALSE(v.isDoneExpanded());
        if (animated) {
            EXPECT_TRUE(done->isVisible()) << "folding";
            EXPECT_EQ(done->rows()->rowCount(), 2) << "the cards stay until out of sight";
            // Folding is over when the list is hidden. Its rows may be dropped only then, or the
            // user would watch an empty space close.
            ASSERT_TRUE(waitUntil([&] { return !done->isVisible(); }));
        }
        EXPECT_FALSE(done->isVisible());
        EXPECT_TRUE(atRest(done));
        EXPECT_EQ(done->rows()->rowCount(), 0) << "folded cards are not kept";
    }
}

TEST_F(DDLViewMotion, OffScreenTheDoneSectionUnfoldsAndFoldsAtOnce)
{
    // Nobody sees a reveal off screen, and each of its frames would lay the whole page out again.
    server.on("GET", "/ddl", FakeReply::json(ddlList({ddlJson("manual-a", "交论文", "2025-03-14", 2),
                                                      ddlJson("inbox-b", "旧作业", "2025-03-01", -11, "done")})));
    // Loads the store before there is a screen, since this screen is never shown and has to find
    // its items already there.
    await(store.refresh());
    Motion::shared().setOverride(true);
    // A local screen in place of the fixture's view, and without show(), which is what makes it
    // off screen even though animations are on.
    DDLView v(store);
    v.resize(1100, 800);
    DDLCardList* done = v.doneList();
    v.setDoneExpanded(true);
    EXPECT_TRUE(atRest(done));
    // isHidden is asked and not isVisible: a child of a window that isn't shown is never visible,
    // so isVisible couldn't tell folded from unfolded.
    EXPECT_FALSE(done->isHidden());
    EXPECT_EQ(done->rows()->rowCount(), 1);
    v.setDoneExpanded(false);
    EXPECT_TRUE(atRest(done));
    EXPECT_TRUE(done->isHidden());
    EXPECT_EQ(done->rows()->rowCount(), 0);
    // The setting is shared and would outlast this test, so animations are turned off again.
    Motion::shared().setOverride(false);
}

// The exam rows animate only while the card around them stays. When the whole 学校 card comes or
// goes with the kind, they must already be in their final state, or two changes would run at once.
TEST_F(DDLViewMotion, TheExamRowsUnfoldBetweenSchoolKindsAndTheCardComesAtOnce)
{
    server.on("GET", "/ddl/courses", FakeReply::json(R"({"courses":[]})"));
    DDLView& v = shown({});
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        // Each pass gets a new sheet, which starts at 个人 with the school card hidden.
        v.openAddSheet();
        DDLAddSheet* sheet = v.addSheet();
        ASSERT_TRUE(sheet);
        QWidget* rows = sheet->examRows();
        const auto pick = [sheet](DDLKind k) {
            sheet->kindPicker()->setSelection(static_cast<int>(k));
            emit sheet->kindPicker()->selectionChanged(static_cast<int>(k));
        };
        // 个人 → 考试: the 学校 card comes at once, exam rows and all.
        pick(DDLKind::Exam);
        EXPECT_TRUE(sheet->schoolCard()->isVisible());
        EXPECT_TRUE(rows->isVisible());
        // Holds with animations on as well, and without waiting: the rows come with their card and
        // don't unfold inside it.
        EXPECT_TRUE(atRest(rows));

        pick(DDLKind::Assignment);
        // The sheet's answer changes at once, while the rows themselves stay visible until the
        // fold has ended.
        EXPECT_FALSE(sheet->showsExamRows());
        if (animated) {
            EXPECT_TRUE(rows->isVisible()) << "folding";
            ASSERT_TRUE(waitUntil([&] { return !rows->isVisible(); }));
        }
        EXPECT_FALSE(rows->isVisible());
        EXPECT_TRUE(atRest(rows));

        pick(DDLKind::Exam);
        EXPECT_TRUE(sheet->showsExamRows());
        EXPECT_TRUE(rows->isVisible());
        if (animated) {
            // The first frame of unfolding: the rows count as visible but are held to no height,
            // from where they grow.
            EXPECT_EQ(rows->maximumHeight(), 0) << "unfolding from the course row";
            ASSERT_TRUE(waitUntil([&] { return atRest(rows); }));
        }
        EXPECT_TRUE(atRest(rows));
        EXPECT_TRUE(sheet->examTimeField()->isVisible());

        // 考试 → 个人: the card goes at once.
        pick(DDLKind::Personal);
        EXPECT_FALSE(sheet->schoolCard()->isVisible());
        EXPECT_TRUE(atRest(rows));
        sheet->reject();
        // The next pass opens its own sheet, so this one has to be gone for addSheet() to return
        // the new one.
        ASSERT_TRUE(waitUntil([&] { return !v.addSheet(); }));
    }
}

//! The list keeps its rows' heights between changes: every change of the rows must drop them.
//! A synced personal item due in two days, as the card tests draw it.
DDLItem cardItem(const QString& id, const QString& title, const char* status = "open")
{
    DDLItem d;
    d.id = id;
    d.title = title;
    // Any source but manual would do for a card without a menu. The test that needs manual cards
    // sets the source afterwards.
    d.source = QStringLiteral("canvas");
    d.due_at = QStringLiteral("2025-03-14");
    d.kind = QStringLiteral("personal");
    d.status = QString::fromLatin1(status);
    d.days_left = 2;
    return d;
}

// Takes the fixture for its store, which a card list is built on. These tests show no screen.
class DDLCardListHeights : public DDLViewFake {};

// One model and one list go through all the steps, so a height kept from an earlier step and not
// dropped shows up as a wrong sum. The order matters: each step differs from the one before by the
// kind of change it names.
TEST_F(DDLCardListHeights, FollowEveryChangeOfTheRows)
{
    const auto item = [](const char* id, const QString& title) { return cardItem(QString::fromLatin1(id), title); };
    const QString shortTitle = QStringLiteral("交论文");
    const QString longTitle = QString(80, QChar(u'长'));
    struct Step {
        const char* change;
        std::vector<DDLItem> items;
    };
    // The first six keep an id on its title wherever it stays, apart from the wrap, which changes
    // a's title under the same id. The last has two rows with the same id, which must still give
    // two heights.
    const std::vector<Step> steps{
        {"first rows", {item("a", shortTitle), item("b", shortTitle)}},
        {"a title wraps in place", {item("a", longTitle), item("b", shortTitle)}},
        {"the rows swap", {item("b", shortTitle), item("a", longTitle)}},
        {"a row comes", {item("b", shortTitle), item("a", longTitle), item("c", longTitle)}},
        {"the first row goes", {item("a", longTitle), item("c", longTitle)}},
        {"two rows come first", {item("d", shortTitle), item("e", shortTitle), item("a", longTitle), item("c", longTitle)}},
        {"a reset", {item("c", shortTitle), item("c", shortTitle)}},
    };
    DDLSectionModel rows(true);
    // The list holds a pointer to the model, so the model is declared first and destroyed last.
    DDLCardList list(&rows, store, false);
    const int width = 400;
    for (const Step& step : steps) {
        rows.setItems(step.items);
        int expected = 0;
        for (int i = 0; i < rows.rowCount(); ++i)
            expected += list.card()->rowHeight(rows.row(i), width, i == 0);
        EXPECT_EQ(list.heightForWidth(width), expected) << step.change;
        // The rows are checked one by one too, as two wrong heights could cancel out in the sum: a
        // tall and a short row swapped give the same total.
        for (int i = 0; i < rows.rowCount(); ++i)
            EXPECT_EQ(list.rowHeightAt(i, width), list.card()->rowHeight(rows.row(i), width, i == 0))
                << step.change << ", row " << i;
    }
}

// Where the test before keeps one list, this one makes a new one for each step but repeats the
// ids. A height kept with the deadline may be used again on another screen only if title, status,
// section and width all still agree.
TEST_F(DDLCardListHeights, KeptWithTheRowFollowTheDeadlineAndTheWidthOnEveryScreen)
{
    const QString shortTitle = QStringLiteral("交论文");
    // Two lines at 400 wide, one at 900.
    const QString longTitle = QString(30, QChar(u'长'));
    struct Step {
        const char* screen;
        QString title;
        const char* status;
        bool editable; //!< a manual card of an editable section has the menu button under its due day
        int width;
    };
    // Steps come back to earlier states on purpose: the long title goes from 400 to 900 and to 400
    // again, and the short one returns last, so an old measure must neither stick nor be given out
    // for the wrong width.
    const std::vector<Step> steps{
        {"a first screen", shortTitle, "open", false, 400},
        {"another, the same", shortTitle, "open", false, 400},
        {"an editable section", shortTitle, "open", true, 400},
        {"the title wraps", longTitle, "open", false, 400},
        {"wide enough for it", longTitle, "open", false, 900},
        {"narrow again", longTitle, "open", false, 400},
        {"ticked off", longTitle, "done", false, 900},
        {"the title back", shortTitle, "open", false, 400},
    };
    for (const Step& step : steps) {
        // Each screen has its own sections and lists.
        DDLSectionModel rows(step.editable);
        DDLCardList list(&rows, store, false);
        // Two cards, so that one is measured as the first row and one as a later row in every
        // step.
        std::vector<DDLItem> items{cardItem(QStringLiteral("manual-kept-1"), step.title, step.status),
                                   cardItem(QStringLiteral("manual-kept-2"), step.title, step.status)};
        // Manual cards, so that the editable flag of the section alone decides whether there is a
        // menu button to make room for.
        for (DDLItem& item : items)
            item.source = QStringLiteral("manual");
        rows.setItems(items);
        for (int i = 0; i < rows.rowCount(); ++i)
            EXPECT_EQ(list.rowHeightAt(i, step.width), list.card()->rowHeight(rows.row(i), step.width, i == 0))
                << step.screen << ", row " << i;
    }
}

// Collects the pills and chips the cards can draw, then measures each in both looks. The faces
// hold colour names and not finished colours, so they can be gathered once, before the look is
// set.
TEST(DDLItemCardColours, EveryPillAndChipReadsOnItsCapsuleInBothLooks)
{
    std::vector<std::pair<std::string, ddl::DDLPillFace>> faces;
    for (const char* source : {"canvas", "zevazad", "manual"})
        faces.emplace_back(source, ddl::sourcePill(QString::fromLatin1(source)));
    for (const char* kind : {"assignment", "exam", "personal", "milestone"}) {
        DDLItem item;
        item.source = QStringLiteral("manual");
        item.kind = QString::fromLatin1(kind);
        item.course = QStringLiteral("COMP90054");
        const std::vector<ddl::DDLPillFace> row = ddl::tagRow(item);
        // The row starts with the source, then the course, and ends with the kind. at() throws if
        // the course pill is missing, so a changed order or a dropped pill fails here instead of
        // being measured under the wrong name.
        faces.emplace_back(std::string(kind) + " course", row.at(1));
        faces.emplace_back(kind, row.back());
    }
    // Days past, today and several distances ahead, so that each step of the countdown's colouring
    // has a chance to be measured.
    for (const std::int64_t days : {-2, 0, 1, 3, 5, 10})
        faces.emplace_back("countdown " + std::to_string(days), *ddl::countdownChip(days, false));

    for (const Appearance look : {Appearance::Light, Appearance::Dark}) {
        Theme::shared().setOverride(look);
        // Asked for after the look is set, because the system colour differs between light and
        // dark.
        const QColor card = SystemColor::controlBackground();
        for (const auto& [name, face] : faces) {
            SCOPED_TRACE(name + (look == Appearance::Dark ? " in dark" : " in light"));
            // The colours may let the ground shine through, so they are laid over each other as on
            // screen: the capsule over the card, then the text over that result. Contrast measured
            // on the raw colours would be that of a card nobody sees.
            const QColor capsule = test::over(ddlColour(face.background), card);
            EXPECT_GE(test::contrast(test::over(ddlColour(face.foreground), capsule), capsule), 3.0)
                << "readable, not faint as a disabled control";
        }
    }
    Theme::shared().setOverride(Appearance::Light);
}

// Compares the card's kept title lines with a fresh run of the kit's line limiting, over titles
// chosen for the places where a shortcut would go wrong: breaks, hanging spaces, combined
// characters and words that can't be split.
TEST(DDLItemCardTitleLines, FollowTheKitsLineLimitingAtEveryWidthInAnyOrder)
{
    struct Title {
        const char* name;
        QString text;
        const char* status;
    };
    const std::vector<Title> titles{
        {"short", QStringLiteral("交论文"), "open"},
        {"medium", QStringLiteral("COMP30027 Machine Learning 作业二：实现与报告"), "open"},
        {"medium, done", QStringLiteral("COMP30027 Machine Learning 作业二：实现与报告"), "done"},
        {"long", QString(80, QChar(u'长')), "open"},
        {"a line break", QStringLiteral("第一行\n第二行"), "open"},
        {"spaces around", QStringLiteral("  交论文  "), "open"},
        // Wider than narrow lines, yet a single line: nothing to break between, or only spaces
        // that hang past the line's end.
        {"one emoji", QStringLiteral("\U0001F44D"), "open"},
        {"a letter and its accent", QStringLiteral("e\u0301"), "open"},
        {"spaces after", QStringLiteral("交论文") + QString(60, QChar(u' ')), "open"},
        {"spaces before", QString(60, QChar(u' ')) + QStringLiteral("交论文"), "open"},
        {"ideographic spaces after", QStringLiteral("交论文交论文\u3000\u3000\u3000\u3000\u3000\u3000"), "open"},
        {"only spaces", QString(60, QChar(u' ')), "done"},
        {"one long word", QStringLiteral("Supercalifragilisticexpialidocious").repeated(3), "open"},
    };
    std::vector<DDLItem> items;
    // The number makes each id different, so titles that are equal but differ in status are still
    // separate deadlines.
    for (std::size_t i = 0; i < titles.size(); ++i)
        items.push_back(cardItem(QStringLiteral("inbox-%1").arg(i), titles[i].text, titles[i].status));
    DDLSectionModel rows(true);
    rows.setItems(items);
    ASSERT_EQ(rows.rowCount(), int(titles.size()));
    // Out of order and with 900 and 260 asked twice, so a measure kept for one width can't pass
    // for another, and coming back to a width must give its first answer again.
    for (const int width : {900, 260, 140, 900, 60, 110, 260}) {
        for (int i = 0; i < rows.rowCount(); ++i) {
            const DDLSectionModel::Row& row = rows.row(i);
            // The font depends on whether the item is done, so the same title is in the list once
            // open and once done.
            const QFont font = DDLItemCard::titleFont(row.item.isDone());
            const DDLCardGeometry g = DDLItemCard::geometry(row, width);
            // The title gets the middle width of the card, not the whole of it, so the expected
            // lines are worked out from the card's own geometry.
            const QStringList expected = limitedLines(row.item.title, font, g.middleWidth, 2);
            EXPECT_EQ(DDLItemCard::titleLines(row, width), expected) << titles[std::size_t(i)].name << " at " << width;
            // Two lines give twice the line spacing. A title that yields no lines at all still
            // takes the height of one, so its card doesn't collapse.
            EXPECT_EQ(g.title.height(), std::max<int>(1, int(expected.size())) * QFontMetrics(font).lineSpacing())
                << titles[std::size_t(i)].name << " at " << width;
        }
    }
}

} // namespace
} // namespace kovalt::test
