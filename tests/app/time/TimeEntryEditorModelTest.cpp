// SPDX-License-Identifier: MIT
// The entry editor's rules without widgets: identities, duration across midnight, prefill, the
// device-zone clock times and the requests a save hands to the store. The device zone is
// Melbourne; nothing here talks to a server.
#include "app/time/editor/TimeEntryEditorModel.h"
#include "core/records/Json.h"
#include "core/time/TimeStore.h"
#include "tests/support/DeviceZone.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace kovalt::test {
namespace {

// Pins the instant to Melbourne explicitly, so clock settings and expected values stay the same
// whatever the process's local zone is.
QDateTime editorMelbourneAt(QDate day, QTime time)
{
    return QDateTime(day, time, QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
}

// Resolves the time in the process's local zone instead of a named one. The tests feed these
// values to setStart and setEnd, so the fixture's zone has to be in force before this is called.
QDateTime editorLocalAt(QDate day, QTime time)
{
    return QDateTime(day, time, Qt::LocalTime);
}

// A null end stands for an entry that is still running. The id is fixed at 42, which is where the
// "edit-42" identity comes from, and confirmed is set to 1 so that the edit test can show an
// update leaves it out.
TimeEntry savedEntry(const QString& date, const QString& start, std::optional<QString> end, const QString& activity,
                      std::optional<std::int64_t> category = std::nullopt)
{
    TimeEntry e;
    e.id = 42;
    e.date = date;
    e.start_time = start;
    e.end_time = std::move(end);
    e.activity = activity;
    e.category_id = category;
    e.source = QStringLiteral("manual");
    e.confirmed = 1;
    return e;
}

// Parses the encoded bytes back into JSON, so comparisons ignore key order and spacing but still
// tell a missing key from a null one. The auto parameter lets create and update requests share
// this helper.
nlohmann::json editorBodyOf(const auto& request)
{
    const QByteArray bytes = encode(request);
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

class TimeEntryEditorModelTest : public ::testing::Test {
protected:
    // The order matters: category 3 comes first and is the one a new entry is expected to pick.
    // Category 5 exists so that an edit can prove it keeps the stored category and not that
    // default.
    TimeEntryEditorModelTest()
    {
        TimeCategory work{3, QStringLiteral("工作"), QStringLiteral("#4F46E5"), 10, QStringLiteral("推进")};
        TimeCategory meal{5, QStringLiteral("吃饭"), std::nullopt, 20, QStringLiteral("维持")};
        store.setCategories({work, meal});
    }

    // Runs prefill straight after construction, so each test starts from the state of a first
    // showing. The model works against the fixture's clock, and a later clock.set followed by
    // prefill changes the times it offers.
    std::unique_ptr<TimeEntryEditorModel> editor(TimeEditorMode mode)
    {
        auto model = std::make_unique<TimeEntryEditorModel>(store, std::move(mode), clock);
        model->prefill();
        return model;
    }

    TempHome home;
    // Members are built in declaration order and destroyed in reverse, so the zone is set up
    // before the clock and store and outlives both.
    DeviceZone zone{"Australia/Melbourne"};
    // Noon on 12 March 2025 is also the fallback the edit test expects, as 12:00 and that date,
    // when a stored time or day cannot be read.
    TestClock clock{editorMelbourneAt(QDate(2025, 3, 12), QTime(12, 0))};
    TimeStore store;
};

// The create identity carries no day, while the edit identity carries the entry's id.
TEST_F(TimeEntryEditorModelTest, ModesAreIdentifiedByKindAndEntry)
{
    EXPECT_EQ(TimeEditorMode::create(QDate(2025, 3, 12)).id(), QStringLiteral("create"));
    EXPECT_EQ(TimeEditorMode::edit(savedEntry("2024-05-01", "09:00", "10:00", "写代码")).id(), QStringLiteral("edit-42"));
    EXPECT_EQ(editor(TimeEditorMode::create(QDate(2025, 3, 12)))->title(), QStringLiteral("新增记录"));
    EXPECT_EQ(editor(TimeEditorMode::edit(savedEntry("2024-05-01", "09:00", "10:00", "写代码")))->title(),
              QStringLiteral("编辑记录"));
}

TEST_F(TimeEntryEditorModelTest, DurationCountsAcrossMidnight)
{
    struct Case {
        const char* name;
        QTime start;
        QTime end;
        std::int64_t minutes;
        const char* text;
        bool overnight;
    };
    // An end earlier than the start counts as the next day: 23:00 to 01:30 is 60 + 90 = 150
    // minutes, and 10:00 to 09:59 is 1440 - 1 = 1439. Equal times must give 0, not a full 1440,
    // and must not count as overnight.
    const Case cases[] = {
        {"late evening into the night", QTime(23, 0), QTime(1, 30), 150, "2h30m", true},
        {"one minute short of a day", QTime(10, 0), QTime(9, 59), 1439, "23h59m", true},
        {"equal times are no time at all", QTime(10, 0), QTime(10, 0), 0, "0m", false},
        {"within the day", QTime(9, 0), QTime(10, 15), 75, "1h15m", false},
    };
    auto model = editor(TimeEditorMode::create(QDate(2025, 3, 12)));
    // Saving needs an activity, so one is set up front; otherwise the canSave check below would
    // fail for a reason unrelated to duration.
    model->setActivity(QStringLiteral("写代码"));
    for (const Case& c : cases) {
        // Both setters get the same calendar day even in the overnight cases, so the crossing has
        // to be worked out from the clock times alone.
        model->setStart(editorLocalAt(QDate(2025, 3, 12), c.start));
        model->setEnd(editorLocalAt(QDate(2025, 3, 12), c.end));
        EXPECT_EQ(model->durationMinutes(), c.minutes) << c.name;
        EXPECT_EQ(model->durationText(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(model->crossesMidnight(), c.overnight) << c.name;
        EXPECT_TRUE(model->canSave()) << c.name << ": the duration plays no part";
    }
}

TEST_F(TimeEntryEditorModelTest, SavingNeedsAnActivityBesidesBlanksAndTabs)
{
    struct Case {
        const char* name;
        QString activity;
        bool canSave;
    };
    // Only blanks and tabs are stripped, the ideographic space included. QString::trimmed would
    // also remove the line break and turn that case into an empty activity.
    const Case cases[] = {
        {"empty", QString(), false},
        {"spaces", QStringLiteral("   "), false},
        {"ideographic space and tab", QStringLiteral("\u3000\t "), false},
        {"a line break is text", QStringLiteral("\n"), true},
        {"words with blanks around", QStringLiteral("  写代码 "), true},
    };
    auto model = editor(TimeEditorMode::create(QDate(2025, 3, 12)));
    for (const Case& c : cases) {
        model->setActivity(c.activity);
        EXPECT_EQ(model->canSave(), c.canSave) << c.name;
    }
}

TEST_F(TimeEntryEditorModelTest, CreatePrefillsTheLastHourOnTheCallersDay)
{
    // Twenty past midnight makes the last hour start on the previous day: 00:20 less 60 minutes is
    // 23:20, which exercises the overnight path during prefill.
    clock.set(editorMelbourneAt(QDate(2025, 3, 12), QTime(0, 20)));
    // The day passed in differs from the clock's day, which shows that the date comes from the
    // mode and only the times come from the clock.
    auto model = editor(TimeEditorMode::create(QDate(2025, 3, 9)));
    EXPECT_EQ(model->date(), QDate(2025, 3, 9));
    EXPECT_EQ(timeeditor::hmString(model->start()), QStringLiteral("23:20"));
    EXPECT_EQ(timeeditor::hmString(model->end()), QStringLiteral("00:20"));
    EXPECT_EQ(model->durationText(), QStringLiteral("1h"));
    EXPECT_TRUE(model->crossesMidnight());
    EXPECT_EQ(model->categoryID(), 3) << "the store's first category";
    EXPECT_FALSE(model->canSave());

    // A second showing starts over from the mode but keeps what was typed.
    model->setActivity(QStringLiteral("夜读"));
    // Clearing the category before the second prefill shows that it is reset to the first one, 3,
    // unlike the activity, which survives.
    model->setCategoryID(std::nullopt);
    clock.set(editorMelbourneAt(QDate(2025, 3, 12), QTime(8, 5)));
    model->prefill();
    EXPECT_EQ(model->activity(), QStringLiteral("夜读"));
    EXPECT_EQ(timeeditor::hmString(model->start()), QStringLiteral("07:05"));
    EXPECT_EQ(model->categoryID(), 3);

    // With no categories to choose from, a new editor must end up with no category at all.
    store.setCategories({});
    EXPECT_EQ(editor(TimeEditorMode::create(QDate(2025, 3, 9)))->categoryID(), std::nullopt) << "无分类";
}

TEST_F(TimeEntryEditorModelTest, EditPrefillsTheStoredEntry)
{
    struct Case {
        const char* name;
        TimeEntry entry;
        QDate date;
        const char* start;
        const char* end;
        QString activity;
        std::optional<std::int64_t> category;
    };
    // A running entry has no end, so the editor shows its start twice. One unreadable part spoils
    // the whole value: with month 13 even the readable 09:00 is dropped, and both times fall back
    // to the clock's 12:00. Blanks around the activity stay visible here, because trimming happens
    // only when the request is built.
    const Case cases[] = {
        {"a finished entry", savedEntry("2024-05-01", "09:00", "10:30", "写代码", 5), QDate(2024, 5, 1), "09:00", "10:30",
         QStringLiteral("写代码"), 5},
        {"a running entry ends where it starts", savedEntry("2024-05-01", "09:00", std::nullopt, "写代码"),
         QDate(2024, 5, 1), "09:00", "09:00", QStringLiteral("写代码"), std::nullopt},
        {"seconds are dropped", savedEntry("2024-05-01", "08:30:00", "09:15:00", "晨读"), QDate(2024, 5, 1), "08:30",
         "09:15", QStringLiteral("晨读"), std::nullopt},
        {"a time that does not read starts now", savedEntry("2024-05-01", "25:00", "26:00", "晨读"), QDate(2024, 5, 1),
         "12:00", "12:00", QStringLiteral("晨读"), std::nullopt},
        {"a day that does not read starts today", savedEntry("2024-13-01", "09:00", "10:00", "晨读"), QDate(2025, 3, 12),
         "12:00", "12:00", QStringLiteral("晨读"), std::nullopt},
        {"the activity as stored", savedEntry("2024-05-01", "09:00", "10:00", "  写代码 "), QDate(2024, 5, 1), "09:00",
         "10:00", QStringLiteral("  写代码 "), std::nullopt},
    };
    for (const Case& c : cases) {
        auto model = editor(TimeEditorMode::edit(c.entry));
        EXPECT_EQ(model->date(), c.date) << c.name;
        EXPECT_EQ(timeeditor::hmString(model->start()), QString::fromLatin1(c.start)) << c.name;
        EXPECT_EQ(timeeditor::hmString(model->end()), QString::fromLatin1(c.end)) << c.name;
        EXPECT_EQ(model->activity(), c.activity) << c.name;
        EXPECT_EQ(model->categoryID(), c.category) << c.name;
    }
}

TEST_F(TimeEntryEditorModelTest, CombineFindsTheWallTimeOfTheDeviceZone)
{
    // Melbourne's clocks went forward at 02:00 on 5 October 2025 and back at 03:00 on 6 April 2025.
    struct Case {
        const char* name;
        const char* ymd;
        const char* hm;
        std::optional<QDateTime> expected;
    };
    const QTimeZone melbourne(QByteArrayLiteral("Australia/Melbourne"));
    // The skipped 02:30 lands on 03:00, the first minute after the gap, and not on 03:30. The
    // repeated 02:30 is expected at +11:00, the daylight offset of the first pass; the second pass
    // would be at +10:00, an hour later. Unreadable input gives no value instead of a guess.
    const Case cases[] = {
        {"an ordinary time", "2025-03-12", "08:30", editorMelbourneAt(QDate(2025, 3, 12), QTime(8, 30))},
        {"seconds are ignored", "2025-03-12", "08:30:59", editorMelbourneAt(QDate(2025, 3, 12), QTime(8, 30))},
        {"a skipped time moves forward", "2025-10-05", "02:30", editorMelbourneAt(QDate(2025, 10, 5), QTime(3, 0))},
        {"a repeated time takes the first", "2025-04-06", "02:30",
         QDateTime::fromString(QStringLiteral("2025-04-06T02:30:00+11:00"), Qt::ISODate)},
        {"a day that does not read", "2025/03/12", "08:30", std::nullopt},
        {"a time that does not read", "2025-03-12", "25:00", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> got = timeeditor::combine(QString::fromLatin1(c.ymd), QString::fromLatin1(c.hm));
        // This has to be an ASSERT: it leaves the test on a mismatch, so the dereference of the
        // expected value below is reached only when both sides hold one.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            // Comparing instants tells the two passes of 02:30 apart, although both read the same
            // on a wall clock.
            EXPECT_EQ(got->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch()) << c.name;
            EXPECT_EQ(got->toTimeZone(melbourne).time().second(), 0) << c.name;
        }
    }
}

TEST_F(TimeEntryEditorModelTest, CreateSendsTheChosenDayAndClockTimes)
{
    clock.set(editorMelbourneAt(QDate(2025, 3, 12), QTime(0, 20)));
    // The chosen day is the one on which the prefilled hour began. The request sends that single
    // date with 23:20 and 00:20, so an end before the start is all that marks the entry as
    // overnight.
    auto model = editor(TimeEditorMode::create(QDate(2025, 3, 11)));
    model->setActivity(QStringLiteral("\u3000 夜读 \t"));
    // Whole objects are compared, so an unexpected extra key fails the test just as a missing one
    // does.
    EXPECT_EQ(editorBodyOf(model->manualRequest()), (nlohmann::json{{"date", "2025-03-11"},
                                                               {"start_time", "23:20"},
                                                               {"end_time", "00:20"},
                                                               {"activity", "夜读"},
                                                               {"category_id", 3},
                                                               {"source", "manual"}}));
    model->setCategoryID(std::nullopt);
    EXPECT_FALSE(editorBodyOf(model->manualRequest()).contains("category_id")) << "无分类 sends no category";
    // A new entry has no earlier day to report, so the list is empty even though a day was chosen.
    EXPECT_TRUE(model->affectedDates().empty());
}

TEST_F(TimeEntryEditorModelTest, EditSendsThePatchAndTheAffectedDays)
{
    struct Case {
        const char* name;
        TimeEntry entry;
        // Applied after prefill, so it stands for what the user alters in an editor already
        // showing the stored entry.
        std::function<void(TimeEntryEditorModel&)> change;
        nlohmann::json body;
        // The stored day comes first, then the new one; an entry that stays on its day lists it
        // once.
        std::vector<QString> days;
    };
    // The end a running entry shows is only a placeholder: moving the start to 08:45 must not send
    // end_time, and only setEnd does. Clearing the category omits its key and does not send null.
    // With no change at all, 08:30:00 still goes out as 08:30.
    const Case cases[] = {
        {"moved to the next day", savedEntry("2024-05-01", "09:00", "10:00", "写代码", 3),
         [](TimeEntryEditorModel& m) { m.setDate(QDate(2024, 5, 2)); },
         {{"date", "2024-05-02"}, {"start_time", "09:00"}, {"end_time", "10:00"}, {"activity", "写代码"}, {"category_id", 3}},
         {QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02")}},
        {"kept on its day", savedEntry("2024-05-01", "09:00", "10:00", "写代码", 3),
         [](TimeEntryEditorModel& m) { m.setActivity(QStringLiteral(" 评审 ")); },
         {{"date", "2024-05-01"}, {"start_time", "09:00"}, {"end_time", "10:00"}, {"activity", "评审"}, {"category_id", 3}},
         {QStringLiteral("2024-05-01")}},
        {"无分类 leaves the category to the store", savedEntry("2024-05-01", "09:00", "10:00", "写代码", 3),
         [](TimeEntryEditorModel& m) { m.setCategoryID(std::nullopt); },
         {{"date", "2024-05-01"}, {"start_time", "09:00"}, {"end_time", "10:00"}, {"activity", "写代码"}},
         {QStringLiteral("2024-05-01")}},
        {"a running entry keeps running", savedEntry("2024-05-01", "09:00", std::nullopt, "写代码"),
         [](TimeEntryEditorModel& m) { m.setStart(editorLocalAt(QDate(2024, 5, 1), QTime(8, 45))); },
         {{"date", "2024-05-01"}, {"start_time", "08:45"}, {"activity", "写代码"}},
         {QStringLiteral("2024-05-01")}},
        {"a running entry given an end", savedEntry("2024-05-01", "09:00", std::nullopt, "写代码"),
         [](TimeEntryEditorModel& m) { m.setEnd(editorLocalAt(QDate(2024, 5, 1), QTime(11, 0))); },
         {{"date", "2024-05-01"}, {"start_time", "09:00"}, {"end_time", "11:00"}, {"activity", "写代码"}},
         {QStringLiteral("2024-05-01")}},
        {"seconds are saved away", savedEntry("2024-05-01", "08:30:00", "09:00:00", "晨读"),
         [](TimeEntryEditorModel&) {},
         {{"date", "2024-05-01"}, {"start_time", "08:30"}, {"end_time", "09:00"}, {"activity", "晨读"}},
         {QStringLiteral("2024-05-01")}},
    };
    for (const Case& c : cases) {
        auto model = editor(TimeEditorMode::edit(c.entry));
        c.change(*model);
        const nlohmann::json body = editorBodyOf(model->updateRequest());
        EXPECT_EQ(body, c.body) << c.name;
        // The stored entry has confirmed set to 1, so this proves the patch does not echo fields
        // the editor doesn't edit.
        EXPECT_FALSE(body.contains("confirmed") || body.contains("rest_quality")) << c.name;
        EXPECT_EQ(model->affectedDates(), c.days) << c.name;
    }
}

} // namespace
} // namespace kovalt::test
