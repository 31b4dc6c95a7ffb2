// SPDX-License-Identifier: MIT
// The ledger's regular columns: the merchant column keeps a readable width, the others give way.
#include "app/finance/ledger/TransactionRowLayout.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using txrow::Columns;

TEST(TransactionRowLayoutColumns, TheMerchantKeepsItsMinimumWhileTheOthersGiveWay)
{
    const struct {
        const char* name;
        double width;
        bool othersFull;   //!< category 130, account 100, owner 100
        bool merchantMin;  //!< at least kDescriptionMinWidth
    } cases[] = {
        {"wide", 1200, true, true},
        {"just wide enough for every column", 800, true, true},
        {"the ledger at the window's minimum", 676, false, true},
        {"narrower", 640, false, true},
        {"below every minimum", 560, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Columns k = txrow::regularColumns(c.width);
        const Columns::Span spans[] = {k.date, k.description, k.category, k.account, k.owner, k.amount};
        for (std::size_t i = 1; i < std::size(spans); ++i)
            EXPECT_GE(spans[i].x, spans[i - 1].x + spans[i - 1].width) << "column " << i << " overlaps the one before";
        EXPECT_EQ(k.date.width, 88);
        EXPECT_EQ(k.amount.width, 120) << "amounts never shrink";
        EXPECT_EQ(k.category.width == 130 && k.account.width == 100 && k.owner.width == 100, c.othersFull);
        if (c.merchantMin) {
            EXPECT_GE(k.description.width, txrow::kDescriptionMinWidth);
            EXPECT_NEAR(k.amount.x + k.amount.width, c.width - 12, 1e-9) << "the amount ends at the row's inset";
        } else {
            EXPECT_LT(k.description.width, txrow::kDescriptionMinWidth);
            EXPECT_GE(k.description.width, 0);
        }
        // What gives way gives way in order: the owner column goes to its minimum before the account shrinks.
        if (k.account.width < 100) {
            EXPECT_EQ(k.owner.width, 56);
        }
        if (k.category.width < 130) {
            EXPECT_EQ(k.account.width, 64);
        }
    }
}

} // namespace
} // namespace kovalt::test
