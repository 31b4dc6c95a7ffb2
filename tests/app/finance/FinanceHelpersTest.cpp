// SPDX-License-Identifier: MIT
// The finance section's keys and the shared date and draft helpers.
#include "app/finance/FinanceSubScreen.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks helpers that translate text at the section's edges: a key to a sub-screen, a written date
// to a day or to another written form, and a pending import row to an editable draft. They are
// plain functions, so no app, server or waiting is involved. Most tests run a table of inputs and
// print the input with a failure, so one bad case does not hide the others. The draft test relies
// on the same day-first to year-first change that the date table covers.
TEST(FinanceSubScreenKeys, ExactKeysOnlyAndEverythingElseIsTheOverview)
{
    const struct {
        const char* key;
        FinanceSubScreen shown;
    } cases[] = {
        {"overview", FinanceSubScreen::overview},       {"transactions", FinanceSubScreen::transactions},
        {"analysis", FinanceSubScreen::analysis},       {"accounts", FinanceSubScreen::accounts},
        {"assets", FinanceSubScreen::assets},           {"pending", FinanceSubScreen::pending},
        {"budget", FinanceSubScreen::budget},           {"categories", FinanceSubScreen::categories},
        {"import", FinanceSubScreen::import},           {"export", FinanceSubScreen::export_},
        {"settings", FinanceSubScreen::settings},       {"Transactions", FinanceSubScreen::overview},
        {" transactions", FinanceSubScreen::overview},  {"transactions ", FinanceSubScreen::overview},
        {"", FinanceSubScreen::overview},               {"reports", FinanceSubScreen::overview},
    };
    for (const auto& c : cases) {
        // Matching is exact: a capital letter or a space at either end is enough to land on the
        // overview.
        EXPECT_EQ(financeSubScreenShown(QString::fromUtf8(c.key)), c.shown) << c.key;
        // Every known key reads back as itself.
        if (const auto known = financeSubScreenFromRaw(QString::fromUtf8(c.key))) {
            EXPECT_EQ(rawValue(*known), QString::fromUtf8(c.key));
        }
    }
    // The raw lookup gives nothing for an unknown key; falling back to the overview is done by
    // financeSubScreenShown.
    EXPECT_FALSE(financeSubScreenFromRaw(QStringLiteral("Transactions")));
}

TEST(FinanceDayReader, OneReaderForBothRecordForms)
{
    // Slashes mean day first and take a year of two or four digits, so "7/1/23" is 7 January 2023.
    // Dashes mean year first with four digits, so "1-6-2025" is refused. The day must also exist:
    // "29/2/24" passes because 2024 is a leap year, "29/02/23" does not.
    const struct {
        const char* text;
        QDate day; // invalid: unreadable
    } cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)},  {"5/3/2024", QDate(2024, 3, 5)},   {"05/03/26", QDate(2026, 3, 5)},
        {"7/1/23", QDate(2023, 1, 7)},      {"2024-05-03", QDate(2024, 5, 3)}, {"2024-5-3", QDate(2024, 5, 3)},
        {"31/02/2024", QDate()},            {"2024-13-01", QDate()},           {"05/03/202", QDate()},
        {"05-03-2024", QDate()},            {" 05/03/2024", QDate()},          {"", QDate()},
        {"1-6-2025", QDate()},
        // A last line break passes, as a pattern's "$" lets it; nothing else around the date does.
        {"05/03/2024\n", QDate(2024, 3, 5)}, {"2024-05-03\n", QDate(2024, 5, 3)}, {"05/03/2024\n\n", QDate()},
        {"05/03/2024\r\n", QDate()},        {"05/03/2024 ", QDate()},           {"2024/05/03", QDate()},
        {"005/03/2024", QDate()},           {"05/003/2024", QDate()},         {"20245-01-02", QDate()},
        {"2024-5-031", QDate()},            {"1-2/3/2024", QDate()},          {"05/03/2024/", QDate()},
        {"٠٥/03/2024", QDate()},            {"0/03/2024", QDate()},           {"29/02/23", QDate()},
        {"29/2/24", QDate(2024, 2, 29)},    {"\n", QDate()},
        // The ledger's own form, read at once, as strictly.
        {"2024-02-29", QDate(2024, 2, 29)}, {"2023-02-29", QDate()},         {"2024-00-10", QDate()},
        {"0000-01-01", QDate()},            {"2024-05-0a", QDate()},         {"2024-05/03", QDate()},
    };
    for (const auto& c : cases) {
        const auto day = readFinanceDay(QString::fromUtf8(c.text));
        // An unreadable text gives no value; replacing that with an invalid QDate makes it equal
        // to the table's invalid day.
        EXPECT_EQ(day.value_or(QDate()), c.day) << c.text;
    }
}

TEST(FinanceDateRewrites, CanonicalFormsBothWays)
{
    // The rewrite works on pieces of text and does not check for a real date, so "a/b/c" becomes
    // "c-b-a". Empty pieces are dropped before counting: "/3//5/2024/" still has its three, while
    // "3//2024" has two and is refused. Single digits are padded and a two-digit year gets "20" in
    // front.
    const struct {
        const char* text;
        std::optional<const char*> ymd;
    } toYmd[] = {
        {"03/05/2024", "2024-05-03"}, {"31/12/2023", "2023-12-31"}, {"3/5/2024", "2024-05-03"},
        {"7/1/23", "2023-01-07"},     {"03/05/24", "2024-05-03"},   {"/3//5/2024/", "2024-05-03"},
        {"a/b/c", "c-b-a"},           {"2024-05-03", std::nullopt}, {"1/2", std::nullopt},
        {"1/2/3/4", std::nullopt},    {"3//2024", std::nullopt},
    };
    for (const auto& c : toYmd) {
        const auto got = financeYmdFromDmy(QString::fromUtf8(c.text));
        if (c.ymd) {
            // The placeholder makes a missing result fail as an ordinary text mismatch instead of
            // reading an empty optional.
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(*c.ymd)) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text;
        }
    }
    // The way back pads too, so "2026-3-5" gives "05/03/2026", and it also needs exactly the three
    // parts: "2026-03" is refused.
    const struct {
        const char* text;
        std::optional<const char*> dmy;
    } toDmy[] = {
        {"2026-03-05", "05/03/2026"}, {"2026-3-5", "05/03/2026"}, {"x-y-z", "z/y/x"},
        {"05/03/2026", std::nullopt}, {"2026-03", std::nullopt},
    };
    for (const auto& c : toDmy) {
        const auto got = dmyFromYmd(QString::fromUtf8(c.text));
        if (c.dmy) {
            EXPECT_EQ(got.value_or(QStringLiteral("<none>")), QString::fromUtf8(*c.dmy)) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text;
        }
    }
}

TEST(DraftFromPending, CopiesFieldsAndPrefersTheChineseDescription)
{
    PendingImport row;
    row.amount = 12.5;
    row.amount_aud = 2.6;
    row.currency = QStringLiteral("CNY");
    row.category = QStringLiteral("餐饮");
    row.spender = QStringLiteral("Selka");
    row.date = QStringLiteral("3/5/2024");
    row.description = QStringLiteral("Lunch");
    row.description_cn = QStringLiteral("午饭");
    FinanceDraft d = draftFromPending(row);
    EXPECT_EQ(d.amount, 12.5);
    EXPECT_EQ(d.currency, QStringLiteral("CNY"));
    EXPECT_EQ(d.category, QStringLiteral("餐饮"));
    EXPECT_EQ(d.spender, QStringLiteral("Selka"));
    // Read day first, "3/5/2024" is 3 May, and the draft stores it year first.
    EXPECT_EQ(d.date, QStringLiteral("2024-05-03"));
    EXPECT_EQ(d.description, QStringLiteral("午饭"));
    // A pending row has nothing to offer for these three, so the draft leaves them unset.
    EXPECT_FALSE(d.confidence || d.error || d.items);

    // With the Chinese text blank, the plain description takes its place.
    row.description_cn = QString();
    row.date = QStringLiteral("2024-05-03"); // already year first: kept
    row.amount.reset();                      // amount_aud is never used
    d = draftFromPending(row);
    EXPECT_EQ(d.description, QStringLiteral("Lunch"));
    EXPECT_EQ(d.date, QStringLiteral("2024-05-03"));
    EXPECT_FALSE(d.amount);

    // A row with nothing filled in must leave the fields unset, not set to zero or to empty text.
    const FinanceDraft empty = draftFromPending(PendingImport{});
    EXPECT_FALSE(empty.amount || empty.currency || empty.category || empty.spender || empty.date || empty.description);
}

} // namespace
} // namespace kovalt
