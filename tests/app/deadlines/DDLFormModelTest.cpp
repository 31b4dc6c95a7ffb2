// SPDX-License-Identifier: MIT
// The deadline sheets' state and requests: blank trimming that keeps line breaks, the course
// field's forms and effective course, the create request and the edit patch.
#include "app/deadlines/sheets/DDLFormModel.h"

#include "core/records/Json.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using ddl::DDLCourseState;

// Follows both deadline forms from typed text to the JSON that leaves the app. The create table
// starts each case from addForm(kToday); the patch table starts from a stored item, lets the case
// alter it, builds the form with editForm and then edits the form. Requests are encoded and
// compared as parsed JSON, so the order of members doesn't matter but an extra or absent member
// fails. The day is passed in as a constant, which lets the expected bodies spell out their dates.
const QDate kToday(2025, 3, 12);

TEST(DDLFormModelTrim, SpacesAndTabsGoLineBreaksStay)
{
    struct Case {
        const char* name;
        QString in;
        // nullopt means nothing was left after trimming. An optional holding an empty string would
        // not compare equal to it.
        std::optional<QString> out;
    };
    // Trimming stops at the first line break from either side, so " \na\n " loses just its outer
    // spaces. QString::trimmed() would not do here, because it strips line breaks too.
    const std::vector<Case> cases = {
        {"plain", QStringLiteral(" 交论文 "), QStringLiteral("交论文")},
        {"tabs", QStringLiteral("\t交论文\t"), QStringLiteral("交论文")},
        {"ideographic and no-break spaces", QString(QChar(0x3000)) + QStringLiteral("a") + QChar(0x00A0),
         QStringLiteral("a")},
        {"inner blanks kept", QStringLiteral("  a \t b  "), QStringLiteral("a \t b")},
        {"line breaks kept", QStringLiteral(" \na\n "), QStringLiteral("\na\n")},
        {"line breaks only", QStringLiteral("\n\n"), QStringLiteral("\n\n")},
        {"blank", QStringLiteral(" \t \u3000"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ddl::trimmedOrNil(c.in), c.out);
    }
    // Submitting follows the same idea of blank: a lone line break counts as text, spaces and tabs
    // don't.
    EXPECT_FALSE(ddl::canSubmit(QStringLiteral(" \t ")));
    EXPECT_TRUE(ddl::canSubmit(QStringLiteral("\n")));
}

TEST(DDLFormModelCourse, FormsChoicesAndLoads)
{
    // One state runs through the whole test, so each step depends on what the earlier ones left in
    // it.
    DDLCourseState s;
    s.isLoading = true;
    EXPECT_EQ(ddl::courseForm(s), ddl::DDLCourseForm::Loading);
    // nullopt reports a failed load, which differs from an empty list. With no names held, the
    // field falls back to free text and has no list to go back to.
    ddl::applyCourses(s, std::nullopt); // a failure
    EXPECT_EQ(ddl::courseForm(s), ddl::DDLCourseForm::Custom);
    EXPECT_FALSE(ddl::offersPickList(s));
    s.customText = QStringLiteral("typed");
    EXPECT_EQ(ddl::effectiveCourse(s), QStringLiteral("typed"));

    // The names arriving switch the field to the picker. The text typed earlier stays in the state
    // but no longer counts, so the effective course is empty until a name is picked.
    ddl::applyCourses(s, std::vector<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")});
    EXPECT_EQ(s.available.size(), 3u) << "duplicates kept";
    EXPECT_EQ(ddl::courseForm(s), ddl::DDLCourseForm::Picker);
    EXPECT_EQ(ddl::effectiveCourse(s), QString()) << "the picker starts on 无";
    s.pickerSelection = QStringLiteral("B");
    EXPECT_EQ(ddl::effectiveCourse(s), QStringLiteral("B"));

    ddl::applyCourses(s, std::vector<QString>{});
    EXPECT_EQ(s.available.size(), 3u) << "an empty list leaves the names";

    // Going to free text clears the picked "B" and keeps customText, so "typed" counts again. The
    // names stay, which is why the pick list is still offered.
    ddl::chooseCustom(s);
    EXPECT_EQ(ddl::courseForm(s), ddl::DDLCourseForm::Custom);
    EXPECT_TRUE(ddl::offersPickList(s));
    EXPECT_EQ(s.pickerSelection, QString());
    EXPECT_EQ(ddl::effectiveCourse(s), QStringLiteral("typed"));
    // The way back clears the typed text instead, and the selection was already emptied, so no
    // course is left.
    ddl::choosePickList(s);
    EXPECT_EQ(s.customText, QString());
    EXPECT_EQ(ddl::effectiveCourse(s), QString());
}

// Going through the real encoder puts member names and the leaving out of unset fields under test,
// beyond the values in the struct.
QByteArray ddlBody(const DDLCreateRequest& r)
{
    return kovalt::encode(r);
}
QByteArray ddlBody(const DDLUpdateRequest& r)
{
    return kovalt::encode(r);
}

TEST(DDLFormModelCreate, RequestFromTheAddForm)
{
    struct Case {
        const char* name;
        std::function<void(ddl::DDLAddForm&)> fill;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"title only", [](ddl::DDLAddForm& f) { f.fields.title = QStringLiteral("交论文"); },
         R"({"title":"交论文","due_at":"2025-03-12","kind":"personal"})"},
        {"trimmed title and words for a time",
         [](ddl::DDLAddForm& f) {
             f.fields.title = QStringLiteral(" 交论文 ");
             f.fields.timeOfDay = QStringLiteral(" 下午 ");
         },
         R"({"title":"交论文","due_at":"2025-03-12","kind":"personal","time_of_day":"下午"})"},
        {"exam time kept after switching to assignment",
         [](ddl::DDLAddForm& f) {
             // Fields are not filtered by kind: the time entered while the kind was Exam is still
             // sent once the kind is Assignment.
             f.fields.title = QStringLiteral("x");
             f.kind = DDLKind::Exam;
             f.fields.examTime = QStringLiteral("14:15");
             f.kind = DDLKind::Assignment;
         },
         R"({"title":"x","due_at":"2025-03-12","kind":"assignment","exam_time":"14:15"})"},
        {"chosen course set back to 无",
         [](ddl::DDLAddForm& f) {
             f.fields.title = QStringLiteral("x");
             f.fields.course.available = {QStringLiteral("A")};
             // The second assignment undoes the first. An empty selection leaves the course member
             // out, where sending "" would fail the comparison.
             f.fields.course.pickerSelection = QStringLiteral("A");
             f.fields.course.pickerSelection = QString();
         },
         R"({"title":"x","due_at":"2025-03-12","kind":"personal"})"},
        {"typed course when there is no list",
         [](ddl::DDLAddForm& f) {
             f.fields.title = QStringLiteral("x");
             f.kind = DDLKind::Assignment;
             // With no names available the typed text is the course, and it is trimmed on its way
             // into the request.
             f.fields.course.customText = QStringLiteral(" COMP1 ");
         },
         R"({"title":"x","due_at":"2025-03-12","course":"COMP1","kind":"assignment"})"},
        {"note of line breaks only, another day",
         [](ddl::DDLAddForm& f) {
             f.fields.title = QStringLiteral("x");
             f.fields.note = QStringLiteral("\n\n");
             f.dueDay = QDate(2025, 5, 20);
         },
         R"({"title":"x","due_at":"2025-05-20","kind":"personal","note":"\n\n"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form per case keeps edits from leaking into the next. Its defaults show in "title
        // only": kind personal, due on kToday.
        ddl::DDLAddForm form = ddl::addForm(kToday);
        c.fill(form);
        const auto request = ddl::createRequest(form);
        // The request is dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(request);
        EXPECT_EQ(nlohmann::json::parse(ddlBody(*request).toStdString()), nlohmann::json::parse(c.body));
    }
    ddl::DDLAddForm blank = ddl::addForm(kToday);
    blank.fields.title = QStringLiteral(" \t");
    EXPECT_FALSE(ddl::createRequest(blank));
}

DDLItem ddlStored()
{
    // The seat and the exam's time and format stay unset, so no expected patch holds them. The
    // time, venue and note are set and therefore turn up in nearly every body.
    DDLItem i;
    i.id = QStringLiteral("manual-1");
    i.title = QStringLiteral("期末");
    i.source = QStringLiteral("manual");
    i.course = QStringLiteral("COMP1");
    i.due_at = QStringLiteral("2025-05-20");
    i.kind = QStringLiteral("exam");
    i.status = QStringLiteral("open");
    i.time_of_day = QStringLiteral("9:00");
    i.venue = QStringLiteral("REB");
    i.note = QStringLiteral("old");
    return i;
}

// Two rules meet here. Title, day and course are sent when they differ from the stored item, while
// the other texts are sent whenever they aren't blank, changed or not. The trimmed title is
// compared with the stored one as it stands: "  期末 " against "期末" sends nothing, but a stored "
// 期末" left untouched still sends "期末".
TEST(DDLFormModelPatch, OnlyChangesOfTitleDayAndCourseEveryOtherNonBlankText)
{
    struct Case {
        const char* name;
        // Runs before the form is built, so it changes what the form starts from; edit runs
        // afterwards and plays the user.
        std::function<void(DDLItem&)> stored;
        std::function<void(ddl::DDLEditForm&)> edit;
        const char* body;
    };
    // A generic lambda, so the same no-op fits both the stored and the edit column despite their
    // different parameter types.
    const auto none = [](auto&) {};
    const std::vector<Case> cases = {
        {"untouched", none, none, R"({"time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"note changed", none, [](ddl::DDLEditForm& f) { f.fields.note = QStringLiteral("new"); },
         R"({"time_of_day":"9:00","venue":"REB","note":"new"})"},
        {"title with added spaces", none, [](ddl::DDLEditForm& f) { f.fields.title = QStringLiteral("  期末 "); },
         R"({"time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"stored title with spaces, untouched", [](DDLItem& i) { i.title = QStringLiteral(" 期末"); }, none,
         R"({"title":"期末","time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"emptied time and note", none,
         [](ddl::DDLEditForm& f) {
             // Emptied and blank texts are left out of the patch just like unset ones, leaving the
             // venue alone.
             f.fields.timeOfDay.clear();
             f.fields.note = QStringLiteral(" ");
         },
         R"({"venue":"REB"})"},
        {"another day", none,
         [](ddl::DDLEditForm& f) {
             f.dueDay = QDate(2025, 5, 21);
             // The flag goes with the day. In the unreadable case below, the form shows kToday,
             // which differs from the stored text, yet no due_at is sent because the flag was
             // never set.
             f.dueChanged = true;
         },
         R"({"due_at":"2025-05-21","time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"stored day unreadable, untouched", [](DDLItem& i) { i.due_at = QStringLiteral("2025-5-20"); }, none,
         R"({"time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"stored day empty, date changed", [](DDLItem& i) { i.due_at = QString(); },
         [](ddl::DDLEditForm& f) {
             f.dueDay = QDate(2025, 3, 13);
             f.dueChanged = true;
         },
         R"({"due_at":"2025-03-13","time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"stored course missing from the list", none,
         [](ddl::DDLEditForm& f) { f.fields.course.available = {QStringLiteral("MATH2")}; },
         R"({"time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"another course from the list", none,
         [](ddl::DDLEditForm& f) {
             // Only a selection that differs from the stored COMP1 is sent. The case above offers
             // a list without COMP1, and the untouched selection still sends nothing.
             f.fields.course.available = {QStringLiteral("COMP1"), QStringLiteral("MATH2")};
             f.fields.course.pickerSelection = QStringLiteral("MATH2");
         },
         R"({"course":"MATH2","time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"无 keeps the stored course", none,
         [](ddl::DDLEditForm& f) {
             f.fields.course.available = {QStringLiteral("COMP1")};
             // An empty selection adds no course member, so it is not a request to clear the
             // course.
             f.fields.course.pickerSelection = QString();
         },
         R"({"time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"typed course after a failed list", none, [](ddl::DDLEditForm& f) { f.fields.course.customText = QStringLiteral("PHYS3"); },
         R"({"course":"PHYS3","time_of_day":"9:00","venue":"REB","note":"old"})"},
        {"nothing at all", [](DDLItem& i) {
             // With these gone and nothing edited the patch is empty but still present; a missing
             // patch is the answer to a blank title, as the next test shows.
             i.time_of_day.reset();
             i.venue.reset();
             i.note.reset();
         },
         none, R"({})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDLItem item = ddlStored();
        c.stored(item);
        ddl::DDLEditForm form = ddl::editForm(item, kToday);
        c.edit(form);
        const auto patch = ddl::updatePatch(form);
        ASSERT_TRUE(patch);
        EXPECT_FALSE(patch->status);
        EXPECT_EQ(nlohmann::json::parse(ddlBody(*patch).toStdString()), nlohmann::json::parse(c.body));
    }
}

TEST(DDLFormModelPatch, TheFormStartsFromTheStoredItem)
{
    DDLItem item = ddlStored();
    ddl::DDLEditForm form = ddl::editForm(item, kToday);
    EXPECT_EQ(form.dueDay, QDate(2025, 5, 20));
    // The stored course fills both the selection and the typed text, so it shows whether the
    // course list loads or fails.
    EXPECT_EQ(form.fields.course.pickerSelection, QStringLiteral("COMP1"));
    EXPECT_EQ(form.fields.course.customText, QStringLiteral("COMP1"));
    EXPECT_EQ(form.fields.seat, QString());
    // A one-digit month, an empty text, a date that doesn't exist and a plain word each fall back
    // to the day passed in.
    for (const char* unreadable : {"2025-5-20", "", "2025-02-30", "tomorrow"}) {
        item.due_at = QString::fromLatin1(unreadable);
        EXPECT_EQ(ddl::editForm(item, kToday).dueDay, kToday) << unreadable;
    }
    form.fields.title = QStringLiteral("\t ");
    EXPECT_FALSE(ddl::updatePatch(form));
}

} // namespace
} // namespace kovalt::test
