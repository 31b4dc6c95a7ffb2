// SPDX-License-Identifier: MIT
// The three amount readers of the account sheets side by side: the report-balance sheet and the
// transaction sheet refuse grouping commas, the transfer sheet drops them; the transfer sheet
// trims nothing, the others trim blanks and tabs but not line breaks.
#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "app/finance/accounts/FinanceAccountSheetsModel.h"
#include "app/finance/ledger/TransactionEditSheetModel.h"
#include "app/finance/accounts/TransferSheetModel.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

struct ReaderCase {
    const char* name;
    QString text;
    std::optional<double> reportBalance;
    std::optional<double> transactionAmount;
    std::optional<double> transfer;
};

TEST(AmountReaders, EachSheetReadsAsItsRuleSays)
{
    const std::nullopt_t none = std::nullopt;
    const std::vector<ReaderCase> cases{
        {"plain decimal", QStringLiteral("123.45"), 123.45, 123.45, 123.45},
        {"negative", QStringLiteral("-20"), -20.0, -20.0, -20.0},
        {"leading plus", QStringLiteral("+5"), 5.0, 5.0, 5.0},
        {"exponent", QStringLiteral("1.2345e3"), 1234.5, 1234.5, 1234.5},
        {"blanks around", QStringLiteral("  123.45 "), 123.45, 123.45, none},
        {"tab around", QStringLiteral("\t8\t"), 8.0, 8.0, none},
        {"ideographic space around", QStringLiteral("\u30009\u3000"), 9.0, 9.0, none},
        {"grouping comma", QStringLiteral("1,234.5"), none, none, 1234.5},
        {"currency sign", QStringLiteral("¥123"), none, none, none},
        {"inner blank", QStringLiteral("12 34"), none, none, none},
        {"empty", QString(), none, none, none},
        {"only commas", QStringLiteral(","), none, none, none},
        {"decimal comma", QStringLiteral("12,5"), none, none, 125.0},
        {"double sign", QStringLiteral("+-5"), none, none, none},
        {"not finite", QStringLiteral("inf"), none, none, none},
        {"line break after", QStringLiteral("7\n"), none, none, none},
    };
    for (const ReaderCase& c : cases) {
        EXPECT_EQ(ReportBalanceModel::parseBalance(c.text), c.reportBalance) << "report balance: " << c.name;
        EXPECT_EQ(TransactionEditSheetModel::parseAmount(c.text), c.transactionAmount) << "transaction: " << c.name;
        EXPECT_EQ(TransferSheetModel::readNumber(c.text), c.transfer) << "transfer: " << c.name;
    }
}

TEST(AmountReaders, FixedDecimalsRoundLikePrintfWhateverTheLocale)
{
    EXPECT_EQ(fixedDecimals(2.675, 2), QStringLiteral("2.67")); // the binary value lies just below 2.675
    EXPECT_EQ(fixedDecimals(470, 2), QStringLiteral("470.00"));
    EXPECT_EQ(fixedDecimals(4.71, 6), QStringLiteral("4.710000"));
    EXPECT_EQ(fixedDecimals(-0.125, 2), QStringLiteral("-0.12"));
}

} // namespace
} // namespace kovalt::test
