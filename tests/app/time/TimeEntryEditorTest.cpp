// SPDX-License-Identifier: MIT
// The entry editor as a person uses it: against the stand-in for a new entry, and against a
// scripted server for a change, a deletion and the ways out that send nothing. The device zone
// and the clock are Melbourne's.
#include "app/kit/buttons/Buttons.h"
#include "app/kit/editors/AdaptiveHMPicker.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "core/time/TimeStore.h"
#include "tests/app/finance/CategorySheetsFixture.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/DeviceZone.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace kovalt::test {
namespace {

// The scripted server's category list. Entry 42 points at id 1, so a test can tell a category
// restored from the entry apart from one chosen in the form.
const QByteArray kEditorCategories = R"([{"id":1,"name":"工作","color":"#4F46E5","value_dim":"推进"},)"
                                     R"({"id":7,"name":"娱乐","color":"#F97316","value_dim":"消遣"}])";
// The one entry the scripted server lists: finished, 90 minutes long and in category 1. Its
// rest_quality is not among the fields an edit sends, so a test can see that saving leaves it
// alone.
const QByteArray kEntry42 = R"([{"id":42,"date":"2024-05-01","start_time":"09:00","end_time":"10:30",)"
                            R"("activity":"写代码","category_id":1,"source":"manual","confirmed":1,"rest_quality":"active"}])";

// Picks a time as a person would. Setting the index of a QComboBox does not emit activated, which
// Qt keeps for a choice made by the user, so it is emitted by hand. Row numbers serve as values:
// hour 1 and minute 15 are rows 1 and 15 and give 01:15.
void pickTime(AdaptiveHMPicker* picker, int hour, int minute)
{
    picker->hourMenu()->setCurrentIndex(hour);
    emit picker->hourMenu()->activated(hour);
    picker->minuteMenu()->setCurrentIndex(minute);
    emit picker->minuteMenu()->activated(minute);
}

// Reads both menus as one text, so a wrong hour and a wrong minute fail the same comparison. The
// menus show two digits each, as in "09:00".
QString pickerText(AdaptiveHMPicker* picker)
{
    return picker->hourMenu()->currentText() + QLatin1Char(':') + picker->minuteMenu()->currentText();
}

// Visibility relative to the root, so the answer does not depend on the root itself being on
// screen. A null widget counts as not shown.
bool shownIn(QWidget* widget, QWidget* root)
{
    return widget && widget->isVisibleTo(root);
}

// The zone is a member of the derived fixture, so it is set after the base fixture is built and
// released before the base is torn down.
class TimeEntryEditorDemo : public TimeShellStandinTest {
protected:
    DeviceZone zone{"Australia/Melbourne"};
};

// A new entry covers the hour that ends now. At 00:20 that hour began at 23:20 the evening before,
// and the entry must keep the day the caller asked for, with the end falling past midnight.
TEST_F(TimeEntryEditorDemo, CreateAtTwentyPastMidnightSavesTheLastHourOnTheCallersDay)
{
    app->time().setCache(&parts.cache);
    // Awaited before the editor is built, because the default category is taken from the store's
    // list and checked against its first element below.
    await(app->time().refresh());
    // The clock stands on 12 March while the editor is opened for 11 March, so a date taken from
    // the clock would show up as a wrong day.
    clock.set(melbourneTime(QDate(2025, 3, 12), QTime(0, 20)));
    int done = 0;
    TimeEntryEditor editor(app->time(), TimeEditorMode::create(QDate(2025, 3, 11)), [&done] { ++done; }, &clock);
    EXPECT_EQ(editor.editorId(), QStringLiteral("create"));
    editor.show();
    EXPECT_EQ(editor.size(), QSize(480, 560));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("新增记录"));
    EXPECT_EQ(editor.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(editor.deleteButton()) << "nothing to delete yet";
    EXPECT_EQ(editor.dateField()->date(), QDate(2025, 3, 11));
    EXPECT_EQ(pickerText(editor.startPicker()), QStringLiteral("23:20"));
    EXPECT_EQ(pickerText(editor.endPicker()), QStringLiteral("00:20"));
    EXPECT_EQ(editor.durationLabel()->text(), QStringLiteral("1h"));
    EXPECT_TRUE(shownIn(editor.overnightTag(), &editor));
    EXPECT_EQ(editor.overnightTag()->text(), QStringLiteral("跨夜"));
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    // "无分类" first, then the demo's categories; the first of them is chosen.
    ASSERT_TRUE(editor.categoryChip(std::nullopt));
    EXPECT_EQ(editor.categoryChip(std::nullopt)->accessibleName(), QStringLiteral("无分类"));
    EXPECT_EQ(editor.model().categoryID(), app->time().categories().front().id);

    // Only blanks keep "保存" off.
    editor.activityField()->setFocus();
    // The ideographic space is typed along with a plain one, so a check that knows ASCII blanks
    // alone would turn the button on.
    typeText(editor.activityField(), QStringLiteral("\u3000 "));
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    // Typed behind the blanks already there. The entry is looked up later by the bare word, so
    // saving has to trim both ends of the text.
    typeText(editor.activityField(), QStringLiteral("夜读 "));
    EXPECT_TRUE(editor.saveButton()->isEnabled());
    QTest::mouseClick(editor.categoryChip(11), Qt::LeftButton);
    EXPECT_EQ(editor.model().categoryID(), 11);
    timeShots(editor, QStringLiteral("editor-create"), QSize(480, 560));

    QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(editor.isVisible());
    // Returns a pointer into the store's own list, or null while the entry is missing. It searches
    // anew on each call, because the list may change between two passes of the wait.
    const auto added = [&]() -> const TimeEntry* {
        for (const TimeEntry& e : app->time().entries())
            if (e.activity == QStringLiteral("夜读"))
                return &e;
        return nullptr;
    };
    WAIT_TRUE(added(), 10000);
    const TimeEntry& entry = *added();
    EXPECT_EQ(entry.date, QStringLiteral("2025-03-11"));
    EXPECT_EQ(entry.start_time, QStringLiteral("23:20"));
    EXPECT_EQ(entry.end_time, QStringLiteral("00:20"));
    EXPECT_EQ(entry.source, QStringLiteral("manual"));
    EXPECT_EQ(entry.category_id, 11);
    // Counted across midnight: 00:20 minus 23:20 is -1380 minutes, and one day of 1440 added gives
    // 60.
    EXPECT_EQ(entry.duration_min, 60.0);
}

class TimeEntryEditorScripted : public TimeShellFakeTest {
protected:
    // The routes are set before the refresh that reads them. Six neighbouring days are then put in
    // the cache, so that a test can see which of them a write drops; a day without entries still
    // counts as cached.
    TimeEntryEditorScripted()
    {
        server.on("GET", "/time/current", FakeReply::json(R"({"active":false})"));
        server.on("GET", "/time/list", FakeReply::json(kEntry42));
        server.on("GET", "/time/categories", FakeReply::json(kEditorCategories));
        await(app->time().refresh());
        app->time().setCache(&parts.cache);
        for (const char* day : {"2024-04-29", "2024-04-30", "2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04"})
            parts.cache.storeEntries({}, QString::fromLatin1(day));
        // Forgets the requests of the set-up, so the tests count what the editor itself causes.
        server.clearRequests();
    }
    // A write may still be under way when a test body ends. This body runs before the base fixture
    // is destroyed, so the server and the store are still there to finish it.
    ~TimeEntryEditorScripted() override { EXPECT_TRUE(waitUntil([&] { return app->time().writesInFlight() == 0; })); }

    // Needs a list that is not empty. The tests call it afresh after each change and so read the
    // entry as the store holds it now.
    const TimeEntry& stored() const { return app->time().entries().front(); }
    // Sorted, so the comparison does not hang on the order the cache hands out its keys. ISO dates
    // sorted as text are in date order.
    QStringList cachedDays() const
    {
        QStringList days = parts.cache.entriesByDate().keys();
        days.sort();
        return days;
    }

    DeviceZone zone{"Australia/Melbourne"};
};

TEST_F(TimeEntryEditorScripted, EditMovesTheEntryToAnotherDay)
{
    server.on("PATCH", "/time/42", FakeReply::json(R"({"ok":true})"));
    int done = 0;
    TimeEntryEditor editor(app->time(), TimeEditorMode::edit(stored()), [&done] { ++done; }, &clock);
    EXPECT_EQ(editor.editorId(), QStringLiteral("edit-42"));
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("编辑记录"));
    EXPECT_EQ(editor.activityField()->text(), QStringLiteral("写代码"));
    EXPECT_EQ(pickerText(editor.startPicker()), QStringLiteral("09:00"));
    EXPECT_EQ(pickerText(editor.endPicker()), QStringLiteral("10:30"));
    EXPECT_EQ(editor.durationLabel()->text(), QStringLiteral("1h30m"));
    EXPECT_FALSE(shownIn(editor.overnightTag(), &editor));
    ASSERT_TRUE(editor.deleteButton());
    EXPECT_EQ(editor.deleteButton()->text(), QStringLiteral("删除这条记录"));
    timeShots(editor, QStringLiteral("editor-edit"), QSize(480, 560));

    editor.dateField()->setDate(QDate(2024, 5, 2));
    // An end before the start is taken as the next day: 09:00 to midnight is 15 hours, and 1h15m
    // more gives 16h15m.
    pickTime(editor.endPicker(), 1, 15);
    EXPECT_EQ(editor.durationLabel()->text(), QStringLiteral("16h15m"));
    EXPECT_TRUE(shownIn(editor.overnightTag(), &editor));
    QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(stored().date, QStringLiteral("2024-05-02")) << "the store shows the change at once";
    EXPECT_EQ(stored().rest_quality, QStringLiteral("active"));
    // The days around the old day and around the new one are dropped from the cache.
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2024-04-29")} << QStringLiteral("2024-05-04"));
    ASSERT_TRUE(waitUntil([&] { return requestCount(server, "PATCH", "/time/42") == 1; }));
    // Compared as parsed JSON, so key order does not matter. An extra field such as rest_quality
    // would fail the comparison.
    EXPECT_EQ(firstBody(server, "PATCH", "/time/42"),
              nlohmann::json::parse(R"({"date":"2024-05-02","start_time":"09:00","end_time":"01:15","activity":"写代码","category_id":1})"));
}

// The form is moved to another day before the deletion, so the days dropped from the cache tell
// which date was used. 1 May clears 30 April to 2 May; 3 May would clear 2 to 4 May.
TEST_F(TimeEntryEditorScripted, DeleteAsksFirstAndDeletesOnTheStoredDay)
{
    server.on("DELETE", "/time/42", FakeReply::json(R"({"ok":true})"));
    int done = 0;
    TimeEntryEditor editor(app->time(), TimeEditorMode::edit(stored()), [&done] { ++done; }, &clock);
    editor.show();
    editor.dateField()->setDate(QDate(2024, 5, 3)); // changed in the form, never saved

    // "取消" in the question closes only the question.
    QTest::mouseClick(editor.deleteButton(), Qt::LeftButton);
    // The box may be deleted once it closes. The guarded pointer then turns null, which the wait
    // below accepts as closed.
    QPointer<QMessageBox> question = editor.deleteQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("删除这条时间记录？"));
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton);
    WAIT_TRUE(!question || !question->isVisible(), 2000);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.model().isConfirmingDelete());
    EXPECT_EQ(app->time().entries().size(), 1u);

    QTest::mouseClick(editor.deleteButton(), Qt::LeftButton);
    question = editor.deleteQuestion();
    ASSERT_TRUE(question);
    ASSERT_TRUE(question->isVisible()) << "asked again";
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(app->time().entries().empty());
    const QStringList allDays = cachedDays();
    EXPECT_EQ(allDays.size(), 6) << "the cache stays whole until the answer";
    ASSERT_TRUE(waitUntil([&] { return app->time().writesInFlight() == 0; }));
    EXPECT_EQ(requestCount(server, "DELETE", "/time/42"), 1);
    EXPECT_EQ(cachedDays(), QStringList{QStringLiteral("2024-04-29")} << QStringLiteral("2024-05-03") << QStringLiteral("2024-05-04"))
        << "the stored day's neighbourhood, not the form's";
    // The date changed in the form is lost with the entry and is not sent on the way out.
    EXPECT_EQ(requestCount(server, "PATCH", "/time/42"), 0);
}

TEST_F(TimeEntryEditorScripted, CancelSendsNothingAndCallsNoCompletion)
{
    int done = 0;
    TimeEntryEditor editor(app->time(), TimeEditorMode::edit(stored()), [&done] { ++done; }, &clock);
    editor.show();
    editor.activityField()->selectAll();
    typeText(editor.activityField(), QStringLiteral("改了"));
    QTest::mouseClick(editor.categoryChip(std::nullopt), Qt::LeftButton);
    QTest::mouseClick(editor.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(done, 0);
    // Lets queued work run first, so a request posted to the event loop would be seen by the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(stored().activity, QStringLiteral("写代码"));

    // Shown again, it starts over from the entry.
    editor.show();
    // Both the text and the category were changed before the cancel, so this shows that neither
    // edit outlives it.
    EXPECT_EQ(editor.activityField()->text(), QStringLiteral("写代码"));
    EXPECT_EQ(editor.model().categoryID(), 1);
}

// A running entry has no end time, yet the form must show something in the end picker. The start
// time stands in there, and saving must not turn that display into a real end.
TEST_F(TimeEntryEditorScripted, ARunningEntryStaysRunningUnlessItsEndIsSet)
{
    // Takes the place of the fixture's list answer. The second refresh is needed because the store
    // already holds the finished entry.
    server.on("GET", "/time/list", FakeReply::json(R"([{"id":42,"date":"2024-05-01","start_time":"09:00",)"
                                                   R"("activity":"写代码","source":"manual","confirmed":1}])"));
    await(app->time().refresh());
    server.on("PATCH", "/time/42", FakeReply::json(R"({"ok":true})"));
    TimeEntryEditor editor(app->time(), TimeEditorMode::edit(stored()), [] {}, &clock);
    editor.show();
    EXPECT_EQ(pickerText(editor.endPicker()), QStringLiteral("09:00"));
    EXPECT_EQ(editor.durationLabel()->text(), QStringLiteral("0m"));
    EXPECT_TRUE(editor.saveButton()->isEnabled()) << "a zero duration may be saved";
    typeText(editor.activityField(), QStringLiteral("！"));
    QTest::mouseClick(editor.saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requestCount(server, "PATCH", "/time/42") == 1; }));
    // Sending the displayed 09:00 would end the entry with a length of zero.
    EXPECT_FALSE(firstBody(server, "PATCH", "/time/42").contains("end_time"));
    EXPECT_EQ(stored().end_time, std::nullopt) << "still running";
}

} // namespace
} // namespace kovalt::test
