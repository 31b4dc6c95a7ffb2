// SPDX-License-Identifier: MIT
// The mailboxes and what each small piece of a mail shows, by tables of named cases: the source
// to mailbox mapping, the kind, source, status, priority and type chips, and the avatar's initial
// and colour (from the first code point, not the first UTF-16 unit).
#include "app/mail/MailChipsModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace kovalt::mail {
namespace {

// Calls the mail chip functions with fixed inputs and compares each result with a table row. The
// tests share no state and can run in any order. Most tables hold UTF-8 literals that become
// QStrings in the loop, and the checks inside the loops do not stop the test, so one wrong row is
// reported while the rest still run. Unknown texts have rows of their own, because the fallbacks
// are part of what is checked.
TEST(MailChipsModelMailbox, SourcesMapExactlyAndNeverToAll)
{
    struct Case {
        const char* source;
        std::optional<Mailbox> box;
    };
    // Matching is on the whole text and its case, so "Gmail" and " gmail" find nothing. "all" and
    // "school" are raw values of mailboxes but not sources, so they find nothing either.
    const std::vector<Case> cases = {
        {"gmail", Mailbox::gmail},     {"qq", Mailbox::qq},           {"zevazad", Mailbox::school},
        {"instructure", Mailbox::school}, {"canvas", Mailbox::school}, {"Gmail", std::nullopt},
        {"QQ", std::nullopt},          {" gmail", std::nullopt},      {"", std::nullopt},
        {"all", std::nullopt},         {"school", std::nullopt},      {"outlook", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mailboxFrom(QString::fromUtf8(c.source)), c.box) << c.source;
}

TEST(MailChipsModelMailbox, RawValuesLabelsTintsAndIconsInPillOrder)
{
    struct Case {
        Mailbox box;
        const char* raw;
        const char* label;
        MailTone tint;
        const char* pillIcon;
        const char* emptyIcon;
    };
    const std::vector<Case> cases = {
        {Mailbox::all, "all", "全部", MailTone::indigo, "tray.full", "tray"},
        {Mailbox::gmail, "gmail", "Gmail", MailTone::gmailRed, "", "envelope"},
        {Mailbox::qq, "qq", "QQ", MailTone::qqBlue, "", "message"},
        {Mailbox::school, "school", "学校", MailTone::schoolIndigo, "", "graduationcap"},
    };
    // Keeps kMailboxes[i] within range below, and fails when a mailbox is added without a row
    // here.
    ASSERT_EQ(kMailboxes.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Compares by position, so reordering kMailboxes fails even if each mailbox keeps its own
        // values.
        EXPECT_EQ(kMailboxes[i], c.box) << c.raw;
        EXPECT_EQ(mailboxRawValue(c.box), QLatin1String(c.raw));
        // Goes back from the raw text to the mailbox, so the two directions cannot drift apart.
        EXPECT_EQ(mailboxFromRawValue(QString::fromLatin1(c.raw)), c.box);
        EXPECT_EQ(mailboxLabel(c.box), QString::fromUtf8(c.label));
        EXPECT_EQ(mailboxTint(c.box), c.tint) << c.raw;
        // Only the first row has an icon here; the other three expect an empty name.
        EXPECT_EQ(mailboxPillIcon(c.box), QLatin1String(c.pillIcon));
        EXPECT_EQ(mailboxEmptyIcon(c.box), QLatin1String(c.emptyIcon));
    }
    // "canvas" is a source that leads to the school mailbox, but it is not a raw value, so the two
    // lookups must not be swapped.
    for (const char* other : {"All", "", "canvas", "gmail "})
        EXPECT_EQ(mailboxFromRawValue(QString::fromLatin1(other)), std::nullopt) << other;
}

struct ChipCase {
    const char* input;
    const char* text;
    MailTone tone;
};

// Takes the chip function as a plain pointer, so one loop serves four tables. The table's name
// goes into the failure message because inputs such as "gmail" or an empty text would not say
// which table failed.
void expectChips(ChipFace (*face)(const QString&), const std::vector<ChipCase>& cases, const char* table)
{
    for (const ChipCase& c : cases)
        EXPECT_EQ(face(QString::fromUtf8(c.input)), (ChipFace{QString::fromUtf8(c.text), c.tone})) << table << ": " << c.input;
}

TEST(MailChipsModelChips, EachTableMatchesWholeTextsAndShowsTheRestRaw)
{
    // An unknown kind keeps its text and gets gray500, the same tone as "email", so only the text
    // tells them apart. An empty kind stays empty.
    expectChips(&kindChip,
                {{"email", "邮件", MailTone::gray500},
                 {"deadline", "截止", MailTone::expense},
                 {"grade", "成绩", MailTone::income},
                 {"announcement", "公告", MailTone::warning},
                 {"Deadline", "Deadline", MailTone::gray500},
                 {"newsletter", "newsletter", MailTone::gray500},
                 {"", "", MailTone::gray500}},
                "kind");
    // Two sources share the label Canvas, and all three school sources share one tone. From this
    // table on, an unknown text falls back to gray400 instead of gray500.
    expectChips(&sourceChip,
                {{"gmail", "Gmail", MailTone::gmailRed},
                 {"qq", "QQ", MailTone::qqBlue},
                 {"zevazad", "墨大", MailTone::schoolIndigo},
                 {"instructure", "Canvas", MailTone::schoolIndigo},
                 {"canvas", "Canvas", MailTone::schoolIndigo},
                 {"Gmail", "Gmail", MailTone::gray400},
                 {"outlook", "outlook", MailTone::gray400}},
                "source");
    // "read" has the same tone as an unknown status, so its label is what shows that it was
    // recognised.
    expectChips(&statusDot,
                {{"new", "未读", MailTone::indigo},
                 {"read", "已读", MailTone::gray400},
                 {"done", "完成", MailTone::success},
                 {"archived", "归档", MailTone::gray300},
                 {"snoozed", "snoozed", MailTone::gray400},
                 {"New", "New", MailTone::gray400}},
                "status");
    expectChips(&priorityChip,
                {{"high", "高优先", MailTone::expense},
                 {"medium", "中优", MailTone::warning},
                 {"low", "低", MailTone::gray400},
                 {"urgent", "urgent", MailTone::gray400}},
                "priority");

    struct TypeCase {
        const char* type;
        const char* label;
    };
    // typeLabel() gives a text without a tone, so it cannot go through expectChips and has its own
    // loop.
    const std::vector<TypeCase> types = {
        {"deadline", "截止"},   {"grade", "成绩"},      {"announcement", "公告"}, {"transaction", "账单"},
        {"newsletter", "简报"}, {"other", "其他"},      {"finance", "finance"},   {"Other", "Other"},
    };
    for (const TypeCase& c : types)
        EXPECT_EQ(typeLabel(QString::fromUtf8(c.type)), QString::fromUtf8(c.label)) << c.type;
}

TEST(MailChipsModelAvatar, InitialIsTheFirstCharacterAndColourTheFirstCodePoint)
{
    struct Case {
        const char* name;
        // A QString rather than a UTF-8 literal, because a lone surrogate has no valid UTF-8 form.
        QString sender;
        QString initial;
        int index;
    };
    const QString emoji = QString::fromUtf8("😀 Team");
    // The colour index is the code point modulo 6. "A" is 65, giving 5, and "a" is 97, giving 1,
    // so the two names share an initial but not a colour. 张 is 24352, giving 4. A lone surrogate
    // counts as U+FFFD, 65533, giving 1, and an empty sender gets 0 with no initial.
    const std::vector<Case> cases = {
        {"capital A", QStringLiteral("Alice"), QStringLiteral("A"), 5},
        {"small a", QStringLiteral("alice"), QStringLiteral("A"), 1},
        {"Chinese", QStringLiteral("张三"), QStringLiteral("张"), 4},
        {"empty", QString(), QString(), 0},
        // e + combining acute: the base letter's colour, the whole character shown.
        {"decomposed accent", QString::fromUtf8("e\u0301lodie"), QString::fromUtf8("E\u0301"), int(U'e' % 6)},
        // U+1F600 is 128512: index 4. Its first UTF-16 unit (0xD83D) would give 1.
        {"emoji", emoji, QString::fromUtf8("😀"), 4},
        {"digit", QStringLiteral("3M"), QStringLiteral("3"), int(U'3' % 6)},
        {"lone high surrogate", QString(QChar(0xD83D)) + QStringLiteral("x"), QString(QChar(0xD83D)), int(0xFFFD % 6)},
    };
    for (const Case& c : cases) {
        // Failures print the row's name, since a sender may be empty or unprintable.
        EXPECT_EQ(avatarInitial(c.sender), c.initial) << c.name;
        EXPECT_EQ(avatarIndex(c.sender), c.index) << c.name;
    }
}

} // namespace
} // namespace kovalt::mail
