// SPDX-License-Identifier: MIT
// The texts and derived values of the confirmation cards and the label sheet, without widgets.
#include "app/time/review/cards/OffscreenLabelSheetModel.h"
#include "app/time/review/cards/RestQualityRowModel.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/time/review/cards/TimeConfirmCardModel.h"
#include "app/time/review/cards/TimeOffscreenConfirmCardModel.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks the pure functions and small models behind the cards, without an application or a store.
// Most tests are tables whose rows name a case, its input and the expected text, and one loop
// reports the row's name when a comparison fails. Two helpers build categories and entries with
// just the fields these functions need. An expected value without content means that the card gets
// no text at all, which differs from an empty text.
QString tw(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Leaves the remaining fields at their defaults. The dimension is optional so that rows can tell a
// missing one from an empty one.
TimeCategory cardCategory(std::int64_t id, const char16_t* name, std::optional<QString> dim)
{
    TimeCategory c;
    c.id = id;
    c.name = tw(name);
    c.value_dim = std::move(dim);
    return c;
}

// Minutes are passed separately and are not computed from start and end, so a test can make them
// disagree or leave them out.
TimeEntry cardEntry(std::int64_t id, const char* start, std::optional<QString> end, std::optional<double> minutes)
{
    TimeEntry e;
    e.id = id;
    e.date = QStringLiteral("2025-03-12");
    e.start_time = QString::fromLatin1(start);
    e.end_time = std::move(end);
    e.duration_min = minutes;
    e.activity = tw(u"离屏");
    e.source = QStringLiteral("tarnix");
    return e;
}

// A suggested category takes precedence over the guess, and its own dimension over the guessed
// one; a missing or empty dimension falls back to the guess. The remark about the state follows
// the dimension that is finally displayed: a guess of 消遣 with a suggestion of 推进 gets none.
TEST(TimeConfirmCardTexts, CategoryHint)
{
    struct Case {
        const char* name;
        const char16_t* guessed;
        std::optional<TimeCategory> suggested;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"suggestion with its own dimension", u"消遣", cardCategory(1, u"工作", tw(u"推进")), u"建议：工作 · 推进"},
        {"leisure suggestion asks about the state", u"推进", cardCategory(7, u"娱乐", tw(u"消遣")),
         u"建议：娱乐 · 消遣 · 确认后可标注状态"},
        {"suggestion without a dimension takes the guess", u"消遣", cardCategory(7, u"娱乐", std::nullopt),
         u"建议：娱乐 · 消遣 · 确认后可标注状态"},
        {"empty dimension takes the guess", u"应付", cardCategory(29, u"杂务", QString()), u"建议：杂务 · 应付"},
        {"leisure guess", u"消遣", std::nullopt, u"推测：消遣 · 确认后可标注状态"},
        {"other guess", u"推进", std::nullopt, u"推测：推进"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(categoryHintText(tw(c.guessed), c.suggested), tw(c.expected)) << c.name;
}

// A note counts once something is left after trimming; otherwise the fallback is used, which may
// itself be missing. Line breaks at the ends are trimmed like blanks, while those inside the note
// stay.
TEST(TimeConfirmCardTexts, ActivityOverride)
{
    struct Case {
        const char* name;
        const char16_t* note;
        std::optional<QString> fallback;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"trimmed note", u"  读论文 \n", tw(u"Xcode"), tw(u"读论文")},
        {"blank note gives the suggested activity", u" \n\t ", tw(u"MGMT90141 essay"), tw(u"MGMT90141 essay")},
        {"blank note of a quick confirmation gives none", u"   ", std::nullopt, std::nullopt},
        {"inner line break stays", u"读\n论文", std::nullopt, tw(u"读\n论文")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(activityOverride(tw(c.note), c.fallback), c.expected) << c.name;
}

// Covers a running, a finished, an empty and a fractional segment. Ordinary cards and offscreen
// cards treat missing values differently: the former say 进行中 and leave out the duration, the
// latter print a question mark and 0m.
TEST(TimeConfirmCardTexts, TimeRows)
{
    const TimeEntry running = cardEntry(1, "14:05", std::nullopt, std::nullopt);
    // 75 minutes split into 60 + 15, hence 1h15m.
    const TimeEntry finished = cardEntry(2, "14:05", QStringLiteral("15:20"), 75);
    // Has an end but no minutes, so the headline has to turn the missing duration into 0m.
    const TimeEntry zero = cardEntry(3, "09:00", QStringLiteral("09:00"), std::nullopt);
    // 44.6 tells rounding from cutting off: rounding gives 45m, cutting off would give 44m.
    const TimeEntry rounded = cardEntry(4, "09:00", QStringLiteral("09:45"), 44.6);

    EXPECT_EQ(segmentTimeRangeText(running), tw(u"14:05 – 进行中"));
    EXPECT_EQ(segmentDurationText(running), std::nullopt) << "no duration chip";
    EXPECT_EQ(segmentTimeRangeText(finished), tw(u"14:05 – 15:20"));
    EXPECT_EQ(segmentDurationText(finished), QStringLiteral("1h15m"));
    EXPECT_EQ(segmentDurationText(rounded), QStringLiteral("45m"));

    EXPECT_EQ(offscreenDurationHeadline(finished), tw(u"离屏 · 1h15m"));
    EXPECT_EQ(offscreenDurationHeadline(zero), tw(u"离屏 · 0m"));
    EXPECT_EQ(offscreenTimeRangeText(running), tw(u"14:05 – ?"));
    EXPECT_EQ(offscreenLabelTimeLine(running), tw(u"14:05 – ?  ·  0m"));
    EXPECT_EQ(offscreenLabelTimeLine(rounded), tw(u"09:00 – 09:45  ·  45m"));
}

// Known codes are translated and unknown ones are passed through, so a new code still produces a
// line. An empty code is treated like a missing one and gives no line.
TEST(TimeConfirmCardTexts, Places)
{
    struct Case {
        const char* name;
        std::optional<QString> place;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"known code", QStringLiteral("gym"), tw(u"系统定位：健身房")},
        {"home", QStringLiteral("home"), tw(u"系统定位：在家")},
        {"unknown code as it is", QStringLiteral("park"), tw(u"系统定位：park")},
        {"empty", QString(), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offscreenPlaceLine(c.place), c.expected) << c.name;
}

// The checks have an order. Without a display name no activity is sent, even if an override
// exists; next an override wins and gets no label added; otherwise the trimmed name is followed by
// the label in full-width brackets, or the label stands alone if the name is empty.
TEST(TimeConfirmCardTexts, RestQualityActivity)
{
    struct Case {
        const char* name;
        std::optional<QString> displayName;
        std::optional<QString> override;
        const char16_t* label;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"active rest", tw(u"休息"), std::nullopt, u"主动休息", tw(u"休息（主动休息）")},
        {"lost", tw(u"休息"), std::nullopt, u"没忍住", tw(u"休息（没忍住）")},
        {"name trimmed", tw(u" 抖音 "), std::nullopt, u"没忍住", tw(u"抖音（没忍住）")},
        {"empty name gives the label", QString(), std::nullopt, u"主动休息", tw(u"主动休息")},
        {"override unchanged", tw(u"抖音"), tw(u"看球赛"), u"没忍住", tw(u"看球赛")},
        {"no display name sends the quality alone", std::nullopt, tw(u"看球赛"), u"主动休息", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(restQualityActivity(c.displayName, c.override, tw(c.label)), c.expected) << c.name;
}

// Flattens both fixed lists into one string each, so that a changed order, label, category id or
// stored value fails the test. The star marks an action that must be followed by the rest quality
// row.
TEST(TimeConfirmCardTexts, FixedActions)
{
    QStringList labels;
    for (const TimeQuickConfirmAction& a : TimeQuickConfirmAction::all())
        labels << a.label + QLatin1Char(':') + QString::number(a.categoryId) + (a.requiresRestQuality ? "*" : "");
    EXPECT_EQ(labels.join(QLatin1Char(' ')), tw(u"工作:1 学习:2 学校:14 杂务:29 社交:5 休息:6 娱乐:7*"));
    QStringList answers;
    for (const RestQualityAnswer& a : RestQualityAnswer::all())
        answers << a.label + QLatin1Char('=') + a.value;
    EXPECT_EQ(answers.join(QLatin1Char(' ')), tw(u"主动休息=active 没忍住=lost"));
}

// Trims tabs and the full-width blank U+3000 as well, but not line breaks. This differs from
// activityOverride, where a note made of line breaks and blanks counts as blank.
TEST(OffscreenLabelSheetModel, LabelFromText)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"empty", u"", std::nullopt},
        {"blanks and tabs", u"  \t \u3000", std::nullopt},
        {"word with blanks", u" 散步 ", tw(u"散步")},
        {"inner blank stays", u"\t接 电话 ", tw(u"接 电话")},
        {"line break is not a blank", u"\n", tw(u"\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offscreenLabelFromText(tw(c.text)), c.expected) << c.name;
}

// A group of offscreen segments is labelled as if it were one entry. The id must depend on the set
// of members alone, while the displayed entry depends on their order.
TEST(OffscreenLabelSheetModel, GroupTarget)
{
    const TimeEntry a = cardEntry(10, "14:00", QStringLiteral("14:20"), 20);
    // Carries the smallest id though it is second in time, and has no minutes; this separates
    // sorting by id from sorting by time and tests the sum with a gap.
    const TimeEntry b = cardEntry(9, "14:20", QStringLiteral("14:30"), std::nullopt);
    const TimeEntry c = cardEntry(11, "14:30", QStringLiteral("14:45"), 15);
    const OffscreenGroupLabelTarget group{{a, b, c}};
    EXPECT_EQ(group.id(), QStringLiteral("offscreen-group-9-10-11"));
    EXPECT_EQ((OffscreenGroupLabelTarget{{c, a, b}}).id(), group.id()) << "the order of members does not count";
    // As text, 100 would sort before 9; the expected id puts 9 first.
    EXPECT_EQ((OffscreenGroupLabelTarget{{cardEntry(100, "1", {}, {}), cardEntry(9, "1", {}, {})}}).id(),
              QStringLiteral("offscreen-group-9-100"))
        << "numeric order, not text order";

    const TimeEntry shown = group.displayEntry();
    // The first member lends its id, 10, although 9 is the smallest in the group.
    EXPECT_EQ(shown.id, 10);
    EXPECT_EQ(shown.start_time, QStringLiteral("14:00"));
    EXPECT_EQ(shown.end_time, QStringLiteral("14:45"));
    // 20 + 0 + 15: the member without minutes adds nothing, and the 45 minutes between first start
    // and last end are not used.
    EXPECT_EQ(shown.duration_min, 35.0);
    EXPECT_EQ(offscreenLabelTimeLine(shown), tw(u"14:00 – 14:45  ·  35m"));

    const TimeEntry open = cardEntry(12, "14:50", std::nullopt, std::nullopt);
    EXPECT_EQ((OffscreenGroupLabelTarget{{a, open}}).displayEntry().end_time, QStringLiteral("14:50"))
        << "a last member without an end ends at its start";

    // A group without members must still give a displayable entry, with id -1 and question marks
    // for both times.
    const OffscreenGroupLabelTarget empty;
    EXPECT_EQ(empty.id(), QStringLiteral("offscreen-group-"));
    const TimeEntry placeholder = empty.displayEntry();
    EXPECT_EQ(placeholder.id, -1);
    EXPECT_EQ(offscreenLabelTimeLine(placeholder), tw(u"? – ?  ·  0m"));
    EXPECT_EQ(placeholder.activity, tw(u"离屏"));
    EXPECT_EQ(placeholder.source, QStringLiteral("tarnix"));
    EXPECT_EQ(placeholder.confirmed, 0);
    EXPECT_FALSE(placeholder.category_id.has_value());
}

// Each further column costs the minimum width plus the spacing of 8. At a minimum of 82, two
// columns need 82 + 8 + 82 = 172, so 171 still gives one. The result never drops below one column,
// even when the width is smaller than the minimum.
TEST(TimeActionGridTest, ColumnsOfAtLeastTheMinimum)
{
    struct Case {
        const char* name;
        int width;
        int minimum;
        int expected;
    };
    const Case cases[] = {
        {"narrower than one column", 50, 82, 1},
        {"exactly one", 82, 82, 1},
        {"two need the spacing too", 171, 82, 1},
        {"two", 172, 82, 2},
        {"card of 700 at 82", 650, 82, 7},
        {"card of 700 at 76", 650, 76, 7},
        {"wide offscreen", 860, 76, 10},
    };
    // The last argument is the spacing. For 860 at 76, ten columns take 10 * 76 + 9 * 8 = 832 and
    // an eleventh would need 916.
    for (const Case& c : cases)
        EXPECT_EQ(TimeActionGrid::columnCount(c.width, c.minimum, 8), c.expected) << c.name;
}

} // namespace
} // namespace kovalt
