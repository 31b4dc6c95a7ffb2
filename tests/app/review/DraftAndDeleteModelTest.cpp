// SPDX-License-Identifier: MIT
// The draft card's texts and sum check, and the proposed-delete card's look per status.
#include "app/review/DraftCardModel.h"
#include "app/review/ProposedDeleteCardModel.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Checks the two card models as plain values, with no widget or event loop: fields are set
// directly and the derived texts and flags are read back. The tables pair inputs with expected
// results, and an empty optional stands for a text the card leaves out. The amounts given here
// become items named from "item 1" on, which feed the item count, the cut to five shown items and
// the sum check.
std::vector<CreateTransactionItem> itemsOf(std::vector<double> amounts)
{
    std::vector<CreateTransactionItem> out;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        out.push_back({QStringLiteral("item %1").arg(i + 1), amounts[i], std::nullopt});
    return out;
}

TEST(DraftCardModel, AmountConfidenceAndMoreItems)
{
    struct Case {
        std::optional<double> amount;
        std::optional<double> confidence;
        std::size_t items;
        const char* amountText;
        bool income;
        std::optional<const char*> confidenceText;
        std::optional<const char*> more;
        std::size_t shown;
    };
    // In the second row the negative amount counts as income, 0.876 rounds to 88%, and seven items
    // show five and leave 7 - 5 = 2. Zero is not income, a confidence of 1.2 is not capped, and
    // exactly five items need no "more" line.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, 0, "—", false, std::nullopt, std::nullopt, 0},
        {-12.5, 0.876, 7, "-A$12.50", true, "88%", "… 还有 2 项", 5},
        {0, 1.2, 6, "A$0.00", false, "120%", "… 还有 1 项", 5},
        {3, 0, 5, "A$3.00", false, "0%", std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amountText);
        DraftCardModel m;
        m.amount = c.amount;
        m.currency = QStringLiteral("AUD");
        m.confidence = c.confidence;
        // With a count of 0 the list stays unset, which is a different input from the empty list
        // tried below.
        if (c.items)
            m.items = itemsOf(std::vector<double>(c.items, 1.0));
        EXPECT_EQ(m.amountText(), QString::fromUtf8(c.amountText));
        EXPECT_EQ(m.amountIsIncome(), c.income);
        EXPECT_EQ(m.confidenceText(), c.confidenceText ? std::optional(QString::fromUtf8(*c.confidenceText)) : std::nullopt);
        EXPECT_EQ(m.moreItemsText(), c.more ? std::optional(QString::fromUtf8(*c.more)) : std::nullopt);
        EXPECT_EQ(m.shownItems().size(), c.shown);
        EXPECT_EQ(m.showsSplitBox(), c.items > 0);
    }
    DraftCardModel seven;
    seven.items = itemsOf(std::vector<double>(7, 1.0));
    EXPECT_EQ(seven.itemCountText(), QStringLiteral("7 项细分"));
    // Values that are present but empty hide their parts of the card.
    DraftCardModel empty;
    empty.items = std::vector<CreateTransactionItem>{};
    empty.category = QString();
    empty.description = QString();
    EXPECT_FALSE(empty.showsSplitBox());
    EXPECT_FALSE(empty.showsCategory());
    EXPECT_FALSE(empty.showsDescription());
}

TEST(DraftCardModel, SumCheckUsesFivePercentOfTheAmountOrFiveCents)
{
    struct Case {
        std::optional<double> amount;
        std::vector<double> items;
        std::optional<const char*> warning;
    };
    // For 100 the tolerance is 5: a sum of 104.9 or 105 passes and 105.01 warns. For 0.5, five
    // percent is only 0.025, and the difference of 0.06 exceeds five cents too. Negative amounts
    // compare by the size of the difference, here 4, and without an amount there is nothing to
    // compare.
    const std::vector<Case> cases{
        {100, {50, 54.9}, std::nullopt},
        {100, {50, 55}, std::nullopt}, // the difference equals the tolerance
        {100, {50, 55.01}, "⚠️ 合计 105.01 ≠ 100.00"},
        {0.5, {0.56}, "⚠️ 合计 0.56 ≠ 0.50"},
        {-100, {-50, -54}, std::nullopt},
        {std::nullopt, {1, 2}, std::nullopt},
        // The sum counts every item, not only the five shown.
        {5, {1, 1, 1, 1, 1, 1}, "⚠️ 合计 6.00 ≠ 5.00"},
    };
    for (const auto& c : cases) {
        DraftCardModel m;
        m.amount = c.amount;
        m.items = itemsOf(c.items);
        // A case without an amount prints -1 when it fails.
        EXPECT_EQ(m.sumWarning(), c.warning ? std::optional(QString::fromUtf8(*c.warning)) : std::nullopt)
            << (c.amount ? *c.amount : -1);
    }
}

TEST(ProposedDeleteCardModel, TitleBadgeAndButtonsPerStatus)
{
    ProposedDeleteCardModel m{QStringLiteral("finance"), 42, QString(), ProposedDeleteStatus::pending};
    EXPECT_EQ(m.title(), QStringLiteral("提议删除 · 财务 #42"));
    m.domain = QStringLiteral("time");
    EXPECT_EQ(m.title(), QStringLiteral("提议删除 · 时间 #42"));
    // A domain without a Chinese name appears as itself; upper-casing the title leaves its letter
    // case open.
    m.domain = QStringLiteral("diet");
    EXPECT_EQ(m.title().toUpper(), QStringLiteral("提议删除 · DIET #42"));

    struct Case {
        ProposedDeleteStatus status;
        const char* badge;
        CardTone tone;
        bool buttons;
        bool cancel;
        bool enabled;
        const char* confirm;
    };
    // Only a pending card can be cancelled. While deleting, the confirm button stays but is
    // disabled. The two final statuses hide the buttons, and the confirm text and enabled flag
    // then read as they do for pending.
    const std::vector<Case> cases{
        {ProposedDeleteStatus::pending, "⚠️ 待确认", CardTone::Expense, true, true, true, "确认删除"},
        {ProposedDeleteStatus::deleting, "⏳ 删除中", CardTone::Expense, true, false, false, "删除中…"},
        {ProposedDeleteStatus::confirmed, "✓ 已删除", CardTone::Success, false, false, true, "确认删除"},
        {ProposedDeleteStatus::cancelled, "✗ 已取消", CardTone::Gray500, false, false, true, "确认删除"},
    };
    for (const auto& c : cases) {
        // One model serves all cases, so its answers must follow the current status.
        m.status = c.status;
        EXPECT_EQ(m.statusBadge(), std::pair(QString::fromUtf8(c.badge), c.tone));
        EXPECT_EQ(m.showsButtons(), c.buttons);
        EXPECT_EQ(m.showsCancel(), c.cancel);
        EXPECT_EQ(m.confirmEnabled(), c.enabled);
        EXPECT_EQ(m.confirmText(), QString::fromUtf8(c.confirm));
    }

    // LF, CRLF and a lone CR each end one line. The five lines are cut to four and joined again
    // with LF.
    m.preview = QStringLiteral("1\n2\r\n3\r4\n5");
    EXPECT_EQ(m.previewShown(), QStringLiteral("1\n2\n3\n4"));
}

} // namespace
} // namespace kovalt::test
