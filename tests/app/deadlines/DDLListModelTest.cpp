// SPDX-License-Identifier: MIT
// What a deadline card draws, by tables of named cases: the countdown chip, the urgency border,
// the pills, the detail labels by kind, and the open section's body.
#include "app/deadlines/list/DDLListModel.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using ddl::Colour;
using ddlcard::fixedColour;
using ddlcard::pairedColour;
using ddlcard::tokenColour;

// Calls the card's drawing rules directly, with no model or view between, and compares the texts,
// colours and widths they return. The tables lean on the edges of each range and on unknown
// values, which must land on a default. Items come from this helper, which leaves the course and
// all detail texts unset for a case to fill in. days_left is given by hand and not worked out from
// due_at, so no case depends on the current date, and the "manual-" id matters to the menu test at
// the end.
DDLItem ddlItem(const char* kind, std::int64_t daysLeft = 5, const char* status = "open")
{
    DDLItem i;
    i.id = QStringLiteral("manual-1");
    i.title = QStringLiteral("t");
    i.source = QStringLiteral("manual");
    i.due_at = QStringLiteral("2025-03-17");
    i.kind = QString::fromLatin1(kind);
    i.status = QString::fromLatin1(status);
    i.days_left = daysLeft;
    return i;
}

// The ranges are: below zero and today red, 1 to 3 amber, 4 to 7 green, 8 and up grey. Both sides
// of each edge have a case. The lowest 64-bit value is there because its size,
// 9223372036854775808, is one more than the type's maximum, so the day count can't be had by
// simply negating it.
TEST(DDLListModelCountdown, ChipTextAndColoursByDaysLeft)
{
    struct Case {
        const char* name;
        std::int64_t days;
        const char* text;
        Colour fg;
        Colour bg;
    };
    // These four only carry a colour pair for the table below; their name, days and text are
    // unused fillers.
    const Case red{"", 0, "", pairedColour("#c00000", "#ff6b66"), fixedColour("#ff3b30", 0.13)};
    const Case amber{"", 0, "", pairedColour("#c77800", "#ffb340"), fixedColour("#ff9500", 0.15)};
    const Case green{"", 0, "", pairedColour("#1a7a3e", "#4ade80"), fixedColour("#34c759", 0.14)};
    const Case grey{"", 0, "", tokenColour("gray500"), tokenColour("gray100")};
    const std::vector<Case> cases = {
        {"yesterday", -1, "过期 1d", red.fg, red.bg},
        {"far overdue", -100000, "过期 100000d", red.fg, red.bg},
        {"most negative", std::numeric_limits<std::int64_t>::min(), "过期 9223372036854775808d", red.fg, red.bg},
        {"today", 0, "今天", red.fg, red.bg},
        {"tomorrow", 1, "明天", amber.fg, amber.bg},
        {"two days", 2, "还剩 2d", amber.fg, amber.bg},
        {"three days", 3, "还剩 3d", amber.fg, amber.bg},
        {"four days", 4, "还剩 4d", green.fg, green.bg},
        {"a week", 7, "还剩 7d", green.fg, green.bg},
        {"eight days", 8, "还剩 8d", grey.fg, grey.bg},
        {"far ahead", 100000, "还剩 100000d", grey.fg, grey.bg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chip = ddl::countdownChip(c.days, false);
        ASSERT_TRUE(chip);
        // The expected texts hold Chinese characters as UTF-8 bytes, so they need fromUtf8, unlike
        // the ASCII kinds and statuses in the helper.
        EXPECT_EQ(chip->text, QString::fromUtf8(c.text));
        EXPECT_EQ(chip->foreground, c.fg);
        EXPECT_EQ(chip->background, c.bg);
    }
    // Done wins over the day count, even three days overdue.
    EXPECT_FALSE(ddl::countdownChip(-3, true)) << "a done item shows no chip";
}

// The border has its own ranges: today up to three days share one orange, though the chip paints
// today red, and from four days on the border is plain while the chip is still green. Only the
// exact status "done" calms an overdue card; "waiting" at -2 gets the thick red border.
TEST(DDLListModelUrgency, BorderColourAndWidth)
{
    struct Case {
        const char* name;
        std::int64_t days;
        const char* status;
        ddl::DDLBorder border;
    };
    const std::vector<Case> cases = {
        {"overdue", -1, "open", {fixedColour("#ff3b30", 0.4), 1.5}},
        {"overdue but done", -1, "done", {tokenColour("gray200"), 0.5}},
        {"today", 0, "open", {fixedColour("#ff9500", 0.35), 0.5}},
        {"three days", 3, "open", {fixedColour("#ff9500", 0.35), 0.5}},
        {"four days", 4, "open", {tokenColour("gray200"), 0.5}},
        {"any other status counts as open", -2, "waiting", {fixedColour("#ff3b30", 0.4), 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ddl::urgencyBorder(ddlItem("personal", c.days, c.status)), c.border);
    }
}

TEST(DDLListModelPills, SourceCourseAndKind)
{
    struct SourceCase {
        const char* source;
        ddl::DDLPillFace pill;
    };
    // Matching is exact, letter case included: "Canvas" is not "canvas" and gets the same pill as
    // "manual", as does an empty source.
    const std::vector<SourceCase> sources = {
        {"canvas", {QStringLiteral("Canvas"), fixedColour("#e31e24"), fixedColour("#e31e24", 0.1)}},
        {"zevazad", {QStringLiteral("RiR"), pairedColour("#003b7a", "#60a5fa"), fixedColour("#003b7a", 0.1)}},
        {"manual", {QStringLiteral("手动"), tokenColour("indigo"), tokenColour("indigoSoft")}},
        {"Canvas", {QStringLiteral("手动"), tokenColour("indigo"), tokenColour("indigoSoft")}},
        {"", {QStringLiteral("手动"), tokenColour("indigo"), tokenColour("indigoSoft")}},
    };
    for (const SourceCase& c : sources) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ddl::sourcePill(QString::fromLatin1(c.source)), c.pill);
    }

    // No background is listed because the loop compares only the text and the foreground.
    struct KindCase {
        const char* kind;
        const char* text;
        Colour fg;
    };
    // Kinds are matched by exact case as well, so "Exam" and "" both read as personal.
    const std::vector<KindCase> kinds = {
        {"assignment", "作业", tokenColour("gray600")},
        {"exam", "考试", pairedColour("#a84500", "#FB923C")},
        {"personal", "个人", pairedColour("#1a5a7a", "#38bdf8")},
        {"milestone", "时间节点", pairedColour("#5a1a7a", "#c084fc")},
        {"Exam", "个人", pairedColour("#1a5a7a", "#38bdf8")},
        {"", "个人", pairedColour("#1a5a7a", "#38bdf8")},
    };
    for (const KindCase& c : kinds) {
        SCOPED_TRACE(c.kind);
        const std::vector<ddl::DDLPillFace> row = ddl::tagRow(ddlItem(c.kind));
        // Ends the test on a wrong count, since an empty row would make back() invalid. The two
        // pills are the source first and the kind last.
        ASSERT_EQ(row.size(), 2u) << "no course, no course pill";
        EXPECT_EQ(row.back().text, QString::fromUtf8(c.text));
        EXPECT_EQ(row.back().foreground, c.fg);
    }

    DDLItem course = ddlItem("exam");
    course.course = QStringLiteral("COMP90054");
    const std::vector<ddl::DDLPillFace> row = ddl::tagRow(course);
    ASSERT_EQ(row.size(), 3u);
    // The course pill sits between source and kind, which moves the kind to index 2.
    EXPECT_EQ(row[1], (ddl::DDLPillFace{QStringLiteral("COMP90054"), tokenColour("gray600"), tokenColour("gray100")}));
    course.course = QString();
    EXPECT_EQ(ddl::tagRow(course).size(), 2u) << "an empty course shows no pill";
}

// Each kind picks its own details in its own order. The time and the seat show as soon as they are
// set, even to an empty string, whereas an empty note shows nothing. An optional holding "" and
// one holding no value are therefore different inputs here.
TEST(DDLListModelSecondaryRow, LabelsByKindPresentVersusNonEmpty)
{
    using Details = std::vector<ddl::DDLDetail>;
    auto d = [](const char* icon, const char* text) { return ddl::DDLDetail{QString::fromLatin1(icon), QString::fromUtf8(text)}; };
    struct Case {
        const char* name;
        const char* kind;
        std::function<void(DDLItem&)> fill;
        Details expected;
    };
    const std::vector<Case> cases = {
        {"exam: all four in order, note never", "exam",
         [](DDLItem& i) {
             // Filled in the reverse of the expected order, to prove that the row's order comes
             // from the kind and not from the assignments.
             i.note = QStringLiteral("n");
             i.exam_format = QStringLiteral("闭卷");
             i.seat = QStringLiteral("B-112");
             i.venue = QStringLiteral("REB");
             i.exam_time = QStringLiteral("14:15");
         },
         {d("clock", "14:15"), d("mappin", "REB"), d("ticket", "B-112"), d("doc.text", "闭卷")}},
        {"exam: venue and note, no time", "exam",
         [](DDLItem& i) {
             i.venue = QStringLiteral("REB");
             i.note = QStringLiteral("n");
         },
         {d("mappin", "REB")}},
        {"exam: an empty seat is present", "exam", [](DDLItem& i) { i.seat = QString(); }, {d("ticket", "")}},
        {"assignment: empty note", "assignment", [](DDLItem& i) { i.note = QString(); }, {}},
        {"assignment: note, time ignored", "assignment",
         [](DDLItem& i) {
             // The time is set to show that an assignment passes over it, leaving the note alone.
             i.note = QStringLiteral("n");
             i.time_of_day = QStringLiteral("9:00");
         },
         {d("note.text", "n")}},
        {"personal: empty time is present", "personal", [](DDLItem& i) { i.time_of_day = QString(); }, {d("clock", "")}},
        {"milestone: time then note", "milestone",
         [](DDLItem& i) {
             // The note is set first yet comes second, after the clock.
             i.note = QStringLiteral("n");
             i.time_of_day = QStringLiteral("9:00");
         },
         {d("clock", "9:00"), d("note.text", "n")}},
        {"unknown kind reads as personal", "deadline",
         [](DDLItem& i) {
             i.time_of_day = QStringLiteral("9:00");
             // The venue must not appear: it is an exam detail, and an unknown kind is handled as
             // personal.
             i.venue = QStringLiteral("REB");
         },
         {d("clock", "9:00")}},
        {"personal: nothing", "personal", [](DDLItem&) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDLItem i = ddlItem(c.kind);
        c.fill(i);
        EXPECT_EQ(ddl::secondaryRow(i), c.expected);
    }
}

TEST(DDLListModelSections, MenuBodyAndCounts)
{
    DDLItem manual = ddlItem("personal");
    // A copy whose source still says "manual". Only the id changes, so the lost menu below is
    // decided by the id's prefix and not by the source.
    DDLItem synced = manual;
    synced.id = QStringLiteral("inbox-canvas-1");
    EXPECT_TRUE(ddl::showsMenu(manual, true));
    EXPECT_FALSE(ddl::showsMenu(manual, false)) << "the done section";
    EXPECT_FALSE(ddl::showsMenu(synced, true));

    struct Case {
        const char* name;
        // open counts the items still to do and all counts these plus the done ones, so open is
        // never above all in the table.
        std::size_t open;
        std::size_t all;
        bool loading;
        ddl::DDLOpenBody body;
    };
    // Open items win even while loading. The spinner needs loading and no items of either sort:
    // with 0 open and 2 in all, the section shows its empty text although the load is still
    // running.
    const std::vector<Case> cases = {
        {"open items", 2, 3, true, ddl::DDLOpenBody::List},
        {"first load, nothing cached", 0, 0, true, ddl::DDLOpenBody::Spinner},
        {"loading with done items only", 0, 2, true, ddl::DDLOpenBody::Empty},
        {"loaded and empty", 0, 0, false, ddl::DDLOpenBody::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ddl::openBody(c.open, c.all, c.loading), c.body);
    }
    EXPECT_EQ(ddl::openCountText(12), QStringLiteral("12 项"));
    EXPECT_EQ(ddl::doneHeaderText(1), QStringLiteral("已完成 (1)"));
}

} // namespace
} // namespace kovalt::test
