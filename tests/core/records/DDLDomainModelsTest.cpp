// SPDX-License-Identifier: MIT
#include "core/records/DDLDomainModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Pins the DDL records where JSON text turns into values and in the properties computed from those
// values. The kind table fixes the exact wire texts, and the later tests show two treatments of an
// unknown kind: DDLItem keeps kind as free text and reads it as Personal in ddlKind(), while
// DDLCreateRequest holds the enum and refuses to decode. kItem is the shared valid body that the
// decoding and round-trip tests copy and alter. The tests of computed members build their items in
// memory instead, so a decoder failure does not hide them.
TEST(DDLKind, Table)
{
    struct Case {
        DDLKind kind;
        const char* raw;
        const char* displayName;
        const char* icon;
        bool school;
        bool exam;
    };
    // Rows stand in the enum's declaration order, because row i is compared with
    // kDDLKindAllCases[i]. The two flags differ on purpose: an assignment is school work but no
    // exam, while an exam is both.
    const Case cases[] = {
        {DDLKind::Assignment, "assignment", "作业", "doc.text", true, false},
        {DDLKind::Exam, "exam", "考试", "graduationcap", true, true},
        {DDLKind::Personal, "personal", "个人", "person", false, false},
        {DDLKind::Milestone, "milestone", "时间节点", "flag", false, false},
    };
    // Stops the test on a mismatch, since the loop uses one index for both arrays and would read
    // past the end of a shorter kDDLKindAllCases. It also fails when an enumerator is added
    // without a row here.
    ASSERT_EQ(kDDLKindAllCases.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(kDDLKindAllCases[i], c.kind); // declaration order
        EXPECT_EQ(json::toText(c.kind), c.raw);
        EXPECT_EQ(json::fromText<DDLKind>(QString::fromUtf8(c.raw)), c.kind);
        EXPECT_EQ(displayName(c.kind), QString::fromUtf8(c.displayName));
        EXPECT_EQ(icon(c.kind), c.icon);
        EXPECT_EQ(isSchool(c.kind), c.school);
        EXPECT_EQ(isExam(c.kind), c.exam);
    }
    // Matching is exact, with no case folding and no trimming, so "Exam" and " exam" are both
    // refused. fromText reports this as an empty optional; json::read, below, throws for the same
    // kind of input.
    for (const char* other : {"Exam", "deadline", "", " exam"})
        EXPECT_FALSE(json::fromText<DDLKind>(QString::fromUtf8(other)).has_value()) << other;
    EXPECT_EQ(json::read<DDLKind>(Json("milestone")), DDLKind::Milestone);
    EXPECT_THROW(json::read<DDLKind>(Json("deadline")), DecodeError);
}

// The line breaks inside the raw string are plain JSON whitespace. The body has no venue key,
// which lets a test add one.
constexpr const char* kItem = R"({"id": "canvas-42", "title": "Essay", "source": "canvas", "course": "COMP10001",
  "due_at": "2026-03-20", "kind": "assignment", "status": "open", "days_left": 3, "time_of_day": "23:59",
  "note": "1500 words"})";

TEST(DDLItem, Decoding)
{
    // A row gives a name, the path of one member, its replacement as JSON text (nullopt takes the
    // key out) and whether the result must still decode. Optional members may be missing or null
    // but not of another type, so the numeric venue fails. days_left must be a whole number: "3"
    // and 2.5 are not converted. The unknown kind passes because the item stores it as text.
    test::expectMutations<DDLItem>(
        kItem, {
                   {"withoutCourse", "/course", std::nullopt, true},
                   {"noteNull", "/note", "null", true},
                   {"unknownKind", "/kind", R"("Exam")", true},
                   {"withoutDaysLeft", "/days_left", std::nullopt, false},
                   {"daysLeftText", "/days_left", R"("3")", false},
                   {"daysLeftFraction", "/days_left", "2.5", false},
                   {"statusNull", "/status", "null", false},
                   {"withoutTitle", "/title", std::nullopt, false},
                   {"venueNumber", "/venue", "12", false},
               });

    // One bad item rejects the whole list rather than being skipped.
    Json list = Json::parse(R"({"items": []})");
    list["items"].push_back(Json::parse(kItem));
    list["items"].push_back(Json::parse(kItem));
    list["items"][1].erase("days_left");
    EXPECT_THROW(decode<DDLListResponse>(json::dump(list)), DecodeError);
    // Taking out the damaged item makes the same list decode again, which proves that the missing
    // days_left caused the failure above.
    list["items"].erase(1);
    EXPECT_EQ(decode<DDLListResponse>(json::dump(list)).items.size(), 1u);

    // Elements of a string list are not converted either, so the number 3 fails the list.
    EXPECT_EQ(decode<DDLCoursesResponse>(R"({"courses": ["COMP10001", "MAST20004"]})").courses.size(), 2u);
    EXPECT_THROW(decode<DDLCoursesResponse>(R"({"courses": ["COMP10001", 3]})"), DecodeError);
}

TEST(DDLItem, EncodingLeavesAbsentKeysOutAndRoundTrips)
{
    Json body = Json::parse(kItem);
    // The two ways for a value to be absent: course has no key, and note has a null. Both must end
    // up as empty optionals.
    body.erase("course");
    body["note"] = nullptr;
    const auto item = decode<DDLItem>(json::dump(body));
    EXPECT_FALSE(item.course || item.note);
    const Json out = test::encoded(item);
    // The null that came in as note does not go out again, so encoded text can differ from the
    // text received. That is why the round trip below compares values and not text.
    EXPECT_FALSE(out.contains("course"));
    EXPECT_FALSE(out.contains("note"));
    EXPECT_EQ(decode<DDLItem>(encode(item)), item);

    auto done = item;
    done.status = "done";
    EXPECT_NE(done, item); // same id, other status
    // Unequal values may share a hash in general; for this pair the difference shows that status
    // takes part in it.
    EXPECT_NE(qHash(done), qHash(item));
}

TEST(DDLItem, ComputedMembers)
{
    // Sets just the four members that the computed properties under test are given, and leaves the
    // rest at their defaults.
    const auto make = [](QString id, QString kind, QString status, std::int64_t daysLeft) {
        DDLItem d;
        d.id = std::move(id);
        d.kind = std::move(kind);
        d.status = std::move(status);
        d.days_left = daysLeft;
        return d;
    };
    struct Case {
        const char* name;
        DDLItem item;
        bool inbox, manual, done, overdue;
        DDLKind kind;
    };
    // Overdue means days_left below 0 and not done: -1 with "open" is overdue, -1 with "done" is
    // not, and 0 is still in time. A status other than "done", such as "archived", does not stop
    // an item from being overdue. The id prefixes, "done" and the kind texts are all matched by
    // case, so "Manual-1", "Done" and "Exam" give false, false and Personal.
    const Case cases[] = {
        {"manualOpenPastDue", make("manual-1", "personal", "open", -1), false, true, false, true, DDLKind::Personal},
        {"inboxDonePastDue", make("inbox-7", "assignment", "done", -1), true, false, true, false, DDLKind::Assignment},
        {"dueTodayIsNotOverdue", make("x", "exam", "open", 0), false, false, false, false, DDLKind::Exam},
        {"otherStatusPastDue", make("x", "milestone", "archived", -2), false, false, false, true, DDLKind::Milestone},
        {"prefixOtherCase", make("Manual-1", "Exam", "Done", 5), false, false, false, false, DDLKind::Personal},
        {"inboxUpperCase", make("INBOX-1", "deadline", "open", 5), false, false, false, false, DDLKind::Personal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.isInbox(), c.inbox);
        EXPECT_EQ(c.item.isManual(), c.manual);
        EXPECT_EQ(c.item.isDone(), c.done);
        EXPECT_EQ(c.item.isOverdue(), c.overdue);
        EXPECT_EQ(c.item.ddlKind(), c.kind);
    }
}

TEST(DDLItem, HasExamDetail)
{
    const auto exam = [](const char* kind) {
        DDLItem d;
        d.kind = QString::fromUtf8(kind);
        return d;
    };
    struct Case {
        const char* name;
        DDLItem item;
        bool expected;
    };
    // A format and a time of day do not count as exam detail, so this item must answer false
    // although both are set.
    auto withFormat = exam("exam");
    withFormat.exam_format = "closed-book";
    withFormat.time_of_day = "14:00";
    auto emptySeat = exam("exam");
    emptySeat.seat = "";
    auto withTime = exam("exam");
    withTime.exam_time = "14:15–16:15";
    // This item and the next have a venue, which leaves the kind as the reason for false: "Exam"
    // is not the text "exam", and an assignment is no exam.
    auto capitalVenue = exam("Exam");
    capitalVenue.venue = "Wilson Hall";
    auto assignmentVenue = exam("assignment");
    assignmentVenue.venue = "Wilson Hall";
    const Case cases[] = {
        {"nothing", exam("exam"), false},
        {"formatAndTimeOfDayOnly", withFormat, false},
        {"emptySeat", emptySeat, true},
        {"examTime", withTime, true},
        {"capitalKind", capitalVenue, false},
        {"notAnExam", assignmentVenue, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.item.hasExamDetail(), c.expected) << c.name;
}

TEST(DDLRequests, Encoding)
{
    // Unset members are left out rather than sent as null, so an update with nothing set is an
    // empty object and one with a status carries that key alone.
    EXPECT_EQ(test::encoded(DDLUpdateRequest{}), Json::object());
    EXPECT_EQ(test::encoded(DDLUpdateRequest{.status = QStringLiteral("done")}), Json::parse(R"({"status": "done"})"));
    // The comparison takes in the whole object, so an unset optional member that was written as
    // null would fail it. kind goes out as its wire text.
    EXPECT_EQ(test::encoded(DDLCreateRequest{.title = "Quiz", .due_at = "2026-04-01", .kind = DDLKind::Exam,
                                             .venue = QStringLiteral("")}),
              Json::parse(R"({"title": "Quiz", "due_at": "2026-04-01", "kind": "exam", "venue": ""})"));
    const auto create = decode<DDLCreateRequest>(R"({"title": "T", "due_at": "2026-04-01", "kind": "milestone"})");
    EXPECT_EQ(create.kind, DDLKind::Milestone);
    EXPECT_THROW(decode<DDLCreateRequest>(R"({"title": "T", "due_at": "2026-04-01", "kind": "deadline"})"),
                 DecodeError);
}

} // namespace
} // namespace kovalt
