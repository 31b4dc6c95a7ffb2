// SPDX-License-Identifier: MIT
#include "core/records/MailDomainModels.h"

#include "tests/core/records/RecordTesting.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks how mail records are decoded from JSON, written back, and turned into the text a reader
// sees. Many tests decode one complete body like this one, overwrite a single field and compare
// the label or summary computed from it, so a failure points at that field. The analysis record is
// read more loosely than the items and details: wrong members in it fall back to defaults where
// theirs throw DecodeError. Where the expected text depends on the present moment or the time
// zone, the test supplies both itself.
constexpr const char* kMailItem = R"({"id": 12, "source": "gmail", "kind": "email", "sender": "Uni", "sender_addr": "a@b.c",
  "title": "Welcome", "snippet": "Hello there", "received_at": "2024-05-01T20:00:00Z", "due_at": "2024-05-09",
  "importance_score": 0.7, "status": "new", "is_ad": false, "ai_summary": "Short", "ai_analyzed": true})";

// The time is set after decoding, so any text at all, even an empty one, reaches the date and
// label methods without first being made into a JSON body.
MailItem itemReceivedAt(const char* receivedAt)
{
    auto item = decode<MailItem>(kMailItem);
    item.received_at = QString::fromUtf8(receivedAt);
    return item;
}

TEST(MailItem, Decoding)
{
    // Each row gives a JSON pointer, the JSON to put there (nullopt removes the member) and
    // whether the body must still decode. Types are not converted for the required members: 0 is
    // no boolean and "12" is no id, but the integer 1 is a valid score.
    test::expectMutations<MailItem>(
        kMailItem, {
                   {"withoutImportance", "/importance_score", std::nullopt, false},
                   {"withoutIsAd", "/is_ad", std::nullopt, false},
                   {"withoutAnalyzed", "/ai_analyzed", std::nullopt, false},
                   {"importanceInteger", "/importance_score", "1", true},
                   {"summaryNull", "/ai_summary", "null", true},
                   {"withoutDueAt", "/due_at", std::nullopt, true},
                   {"isAdNumber", "/is_ad", "0", false},
                   {"idText", "/id", R"("12")", false},
               });
    Json page = Json::parse(R"({"items": [], "total": 31, "page": 2, "page_size": 20, "has_more": false})");
    page["items"].push_back(Json::parse(kMailItem));
    // The total is taken from the body and not from the number of items: 31 here, with a single
    // item on the page.
    const auto list = decode<MailListResponse>(json::dump(page));
    EXPECT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.total, 31);
    // One item without a required member fails the whole page; it is not dropped from the list.
    page["items"][0].erase("is_ad");
    EXPECT_THROW(decode<MailListResponse>(json::dump(page)), DecodeError);

    const auto item = decode<MailItem>(kMailItem);
    EXPECT_TRUE(item.isUnread());
    EXPECT_EQ(decode<MailItem>(encode(item)), item);
    // The round trip above would miss a member that reading and writing both lose. Comparing with
    // the source body catches that.
    EXPECT_EQ(test::encoded(item), Json::parse(kMailItem));
}

TEST(MailItem, ReceivedDateForms)
{
    // 10:00 at +10:00 is midnight UTC, and the milliseconds survive the conversion.
    EXPECT_EQ(itemReceivedAt("2024-05-01T10:00:00.123+10:00").receivedDate(),
              QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0, 123), QTimeZone::utc()));
    EXPECT_EQ(itemReceivedAt("2024-05-01T10:00:00Z").receivedDate(),
              QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()));
    // Without a zone the moment is unknown, so there is no date. A space in place of the T is
    // refused too, even with the Z present.
    EXPECT_FALSE(itemReceivedAt("2024-05-01T10:00:00").receivedDate());
    EXPECT_FALSE(itemReceivedAt("2024-05-01 10:00:00Z").receivedDate());
}

TEST(MailItem, RelativeTimeLabel)
{
    const QTimeZone melbourne("Australia/Melbourne");
    ASSERT_TRUE(melbourne.isValid());
    // This must stay the same moment as the text on the next line: each case adds its age to it to
    // set the clock, while the label starts from the text.
    const auto received = QDateTime(QDate(2024, 5, 1), QTime(20, 0), QTimeZone::utc());
    const MailItem item = itemReceivedAt("2024-05-01T20:00:00Z");
    struct Case {
        const char* name;
        qint64 ageMs;
        QTimeZone zone;
        const char* expected;
    };
    // The rows sit on both sides of each limit, and units are rounded down: 3,599,000 ms is just
    // under 60 minutes and shows 59. "昨天" goes by elapsed time, not by the calendar: 47 hours
    // after 20:00 on 1 May is 19:00 on 3 May, yet it still counts. From 48 hours on the date is
    // shown in the given zone, so 20:00 UTC becomes 06:00 on 2 May in Melbourne. No year is added,
    // even after 400 days.
    const Case cases[] = {
        {"inTheFuture", -3'600'000, QTimeZone::utc(), "刚刚"},
        {"justNow", 59'900, QTimeZone::utc(), "刚刚"},
        {"oneMinute", 60'000, QTimeZone::utc(), "1 分钟前"},
        {"lastMinuteOfHour", 3'599'000, QTimeZone::utc(), "59 分钟前"},
        {"oneHour", 3'600'000, QTimeZone::utc(), "1 小时前"},
        {"lastHourOfDay", 86'399'000, QTimeZone::utc(), "23 小时前"},
        {"oneDay", 86'400'000, QTimeZone::utc(), "昨天"},
        {"fortySevenHours", 47 * 3'600'000LL, QTimeZone::utc(), "昨天"},
        {"justUnderTwoDays", 172'799'000, QTimeZone::utc(), "昨天"},
        {"twoDaysUtc", 172'800'000, QTimeZone::utc(), "5月1日"},
        {"twoDaysMelbourne", 172'800'000, melbourne, "5月2日"},
        {"aYearLater", 400 * 86'400'000LL, QTimeZone::utc(), "5月1日"},
    };
    for (const Case& c : cases) {
        const test::TestClock clock(received.addMSecs(c.ageMs));
        EXPECT_EQ(item.relativeTimeLabel(clock, c.zone), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(MailItem, UnreadableTimesShowTheirFirstCharacters)
{
    const test::TestClock clock;
    // A time that cannot be read is cut to ten characters, counted as code points and not as
    // UTF-16 units: ten emoji take twenty units and are all kept. The second row looks like a time
    // but has no zone, so it is cut as well.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-05-01 10:00:00", "2024-05-01"},
        {"2024-05-01T10:00:00", "2024-05-01"},
        {"昨天", "昨天"},
        {"二〇二四年五月一日上午十点整", "二〇二四年五月一日上"},
        {"😀😀😀😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀😀😀"},
        {"abcdefghi😀xyz", "abcdefghi😀"}, // the tenth character is a surrogate pair: never split
        {"", ""},
    };
    for (const auto& [receivedAt, label] : cases) {
        const QString text = itemReceivedAt(receivedAt).relativeTimeLabel(clock);
        EXPECT_EQ(text, QString::fromUtf8(label)) << receivedAt;
        // A cut through a surrogate pair would leave half a character. Writing the label as JSON
        // checks that the text is still well formed.
        EXPECT_NO_THROW(json::dump(json::write(text))) << receivedAt;
    }
}

TEST(MailItem, KindAndSourceLabels)
{
    // Kinds match by exact case, so "Email" is not "email". A kind without a label is shown as it
    // was received.
    const std::pair<const char*, const char*> kinds[] = {
        {"email", "邮件"}, {"deadline", "截止"}, {"grade", "成绩"}, {"announcement", "公告"},
        {"Email", "Email"}, {"notice", "notice"},
    };
    for (const auto& [kind, label] : kinds) {
        auto item = decode<MailItem>(kMailItem);
        item.kind = QString::fromUtf8(kind);
        EXPECT_EQ(item.kindLabel(), QString::fromUtf8(label)) << kind;
    }
    // Two sources share the label "Canvas". A source without a label, such as "outlook", comes
    // back unchanged.
    const std::pair<const char*, const char*> sources[] = {
        {"gmail", "Gmail"}, {"qq", "QQ"}, {"zevazad", "墨大"}, {"instructure", "Canvas"}, {"canvas", "Canvas"},
        {"Gmail", "Gmail"}, {"QQ", "QQ"}, {"outlook", "outlook"},
    };
    for (const auto& [source, label] : sources) {
        auto item = decode<MailItem>(kMailItem);
        item.source = QString::fromUtf8(source);
        EXPECT_EQ(item.sourceLabel(), QString::fromUtf8(label)) << source;
    }
}

TEST(MailItem, DisplaySummary)
{
    // The snippet stands in only when the summary is absent or blank. Plain text is trimmed, but a
    // summary taken out of a JSON object keeps its own spaces. If the object has no summary, or
    // one that is empty or not a string, or if the text is not exactly one JSON object, the whole
    // text is shown as it is; so {"summary": ""} appears literally and does not fall back to the
    // snippet.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {std::nullopt, "Hello there"},
        {QStringLiteral(" \n\t\n "), "Hello there"},
        {QStringLiteral("  A plain sentence. \n"), "A plain sentence."},
        {QStringLiteral(R"( {"summary": " 要交作业 ", "type": "deadline"} )"), " 要交作业 "},
        {QStringLiteral(R"({"type": "deadline"})"), R"({"type": "deadline"})"},
        {QStringLiteral(R"({"summary": 3})"), R"({"summary": 3})"},
        {QStringLiteral(R"({"summary": ""})"), R"({"summary": ""})"},
        {QStringLiteral("{not json"), "{not json"},
        {QStringLiteral(R"({"summary": "x"} trailing)"), R"({"summary": "x"} trailing)"},
        {QStringLiteral(R"(["summary"])"), R"(["summary"])"},
    };
    for (const auto& [summary, shown] : cases) {
        auto item = decode<MailItem>(kMailItem);
        item.ai_summary = summary;
        EXPECT_EQ(item.displaySummary(), QString::fromUtf8(shown)) << summary.value_or("<absent>").toStdString();
    }
}

TEST(MailAnalysis, ForgivingDecoder)
{
    const auto empty = decode<MailAnalysis>("{}");
    EXPECT_EQ(empty, (MailAnalysis{"", "other", false, "medium"}));
    // A null or a member of the wrong type counts as missing and takes its own default, without an
    // error. Only a body that is not an object throws, as the checks below show.
    const auto wrong = decode<MailAnalysis>(R"({"summary": 1, "type": null, "priority": ["high"]})");
    EXPECT_EQ(wrong, (MailAnalysis{"", "other", false, "medium"}));
    EXPECT_EQ(decode<MailAnalysis>(R"({"summary": "s", "type": "grade", "action_required": true, "priority": "high"})"),
              (MailAnalysis{"s", "grade", true, "high"}));
    EXPECT_THROW(decode<MailAnalysis>("[]"), DecodeError);
    EXPECT_THROW(decode<MailAnalysis>(R"("text")"), DecodeError);

    // The backslash escapes sit in raw strings, so the JSON parser decodes them, not C++. Text is
    // compared without regard to case after spaces, tabs and no-break spaces around it are
    // removed; a line break is not removed, so "true\n" is false. Among numbers, -3 and 2.0 are
    // true but 0.5 is false, and so is 1e300, which is beyond any 64-bit integer.
    const std::pair<const char*, bool> flags[] = {
        {"true", true},        {"1", true},          {"-3", true},         {"2.0", true},
        {R"("yes")", true},    {R"("YES")", true},   {R"("Yes")", true},   {R"(" true\t")", true},
        {R"("y")", true},      {R"("1")", true},     {R"("\u00A0true")", true},
        {"false", false},      {"0", false},         {"0.5", false},       {"1e300", false},
        {R"("no")", false},    {R"("2")", false},    {R"("")", false},     {R"("true\n")", false},
        {"null", false},       {"[true]", false},    {R"({"v": true})", false},
    };
    for (const auto& [value, expected] : flags) {
        const std::string body = std::string(R"({"action_required": )") + value + "}";
        EXPECT_EQ(decode<MailAnalysis>(QByteArray::fromStdString(body)).action_required, expected) << value;
    }
    EXPECT_FALSE(decode<MailAnalysis>("{}").action_required);
}

TEST(MailAnalysis, EncodingWritesAllFourKeysAndHashAgrees)
{
    const MailAnalysis a{"s", "grade", true, "high"};
    EXPECT_EQ(test::encoded(a),
              Json::parse(R"({"summary": "s", "type": "grade", "action_required": true, "priority": "high"})"));
    EXPECT_EQ(decode<MailAnalysis>(encode(a)), a);
    EXPECT_EQ(qHash(a), qHash(MailAnalysis{"s", "grade", true, "high"}));
    // Unequal values may share a hash in general; this pair shows that action_required takes part
    // in it.
    EXPECT_NE(qHash(a), qHash(MailAnalysis{"s", "grade", false, "high"}));
}

// The flag is the text "yes" on purpose, to send a detail through the forgiving decoder. The time
// is late enough in the UTC day to fall on the next day in Melbourne.
constexpr const char* kDetail = R"({"id": 12, "source": "canvas", "kind": "grade", "sender": "Canvas",
  "sender_addr": "n@canvas", "title": "Grade posted", "snippet": "Your grade", "html_body": "<p>Hi</p>",
  "url": "https://example.org/g", "received_at": "2024-05-01T23:05:00Z", "status": "read", "is_ad": false,
  "ai_analysis": {"summary": "成绩已出", "type": "grade", "action_required": "yes", "priority": "low"}})";

TEST(MailDetail, DecodingAndFormattedTime)
{
    // The analysis may be null or an empty object, but any text in its place fails the whole
    // detail. Its leniency covers its members, not its own type.
    test::expectMutations<MailDetail>(
        kDetail, {
                     {"analysisNull", "/ai_analysis", "null", true},
                     {"analysisEmpty", "/ai_analysis", "{}", true},
                     {"analysisNotAnObject", "/ai_analysis", R"("成绩已出")", false},
                     {"withoutHtml", "/html_body", std::nullopt, true},
                     {"withoutStatus", "/status", std::nullopt, false},
                 });
    const auto detail = decode<MailDetail>(kDetail);
    ASSERT_TRUE(detail.ai_analysis.has_value());
    EXPECT_TRUE(detail.ai_analysis->action_required);
    Json expected = Json::parse(kDetail);
    // "yes" was decoded to a boolean, and the encoder writes that boolean. This is the one member
    // where the output differs from the source body.
    expected["ai_analysis"]["action_required"] = true;
    EXPECT_EQ(test::encoded(detail), expected);

    // Melbourne is ten hours ahead of UTC in May, so 23:05 on 1 May reads as 09:05 on 2 May.
    const QTimeZone melbourne("Australia/Melbourne");
    EXPECT_EQ(detail.formattedReceivedAt(QTimeZone::utc()), QStringLiteral("5月1日 23:05"));
    EXPECT_EQ(detail.formattedReceivedAt(melbourne), QStringLiteral("5月2日 09:05"));

    auto unreadable = detail;
    // The space in place of the T makes this unreadable, so the offset is ignored and the first
    // sixteen characters are shown, which here end right after the minutes.
    unreadable.received_at = "2024-05-01 23:05:00+10:00";
    EXPECT_EQ(unreadable.formattedReceivedAt(), "2024-05-01 23:05");
    // The same limit of sixteen counts characters, not bytes: the date takes nine, and the two
    // spaces, the weekday and "晚上" make up the other seven.
    unreadable.received_at = "2024年5月1日 星期三 晚上十一点零五分";
    EXPECT_EQ(unreadable.formattedReceivedAt(), QStringLiteral("2024年5月1日 星期三 晚上"));
}

TEST(MailRequests, Encoding)
{
    // Whole objects are compared, so an extra member in a request would fail as surely as a
    // missing one.
    EXPECT_EQ(test::encoded(MailSetStatusRequest{"done"}), Json::parse(R"({"status": "done"})"));
    EXPECT_EQ(test::encoded(MailSetAdRequest{true}), Json::parse(R"({"is_ad": true})"));
}

} // namespace
} // namespace kovalt
