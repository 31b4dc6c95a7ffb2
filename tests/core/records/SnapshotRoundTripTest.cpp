// SPDX-License-Identifier: MIT
// Records kept in the widget-cache snapshots come back from their JSON form unchanged, for values
// built in code as well as decoded ones.
#include "core/records/FinanceAccountModels.h"
#include "core/records/Models.h"
#include "core/records/ReconcileModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

using test::roundTrip;

// Sends records through encode and decode and expects the same value back, with inputs that are
// easy to damage: quotes, control characters, emoji, extreme ids, negative zero and the smallest
// and largest doubles. Records that have equality go through expectSurvives, singly and as a list;
// those without it go through expectSameEncoding, which compares bytes. Infinity and NaN have no
// JSON form, so encoding them must throw.
const QString kAwkwardText = QStringLiteral("含\"引号\"\n换行\t\\ 🏦💰 \u2028 \u0001 end");
// A double holds whole numbers exactly only up to 2^53, so these limits come back intact only if
// ids stay 64-bit integers all the way.
constexpr std::int64_t kMaxId = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinId = std::numeric_limits<std::int64_t>::min();
// The smallest positive double; printing with too few digits or flushing subnormals to zero would
// lose it.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
constexpr double kHuge = std::numeric_limits<double>::max();

//! Each value, and the list of them, decodes from its encoding to an equal value.
template <class T>
void expectSurvives(const std::vector<T>& values)
{
    // Values are tried one at a time first, so that a failure names the index and shows the JSON
    // before the whole list is compared.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(roundTrip(values[i]), values[i]) << "value " << i << ": " << encode(values[i]).toStdString();
    EXPECT_EQ(roundTrip(values), values);
}

//! For records without equality: the second encoding equals the first.
template <class T>
void expectSameEncoding(const T& value)
{
    // This proves that decoding keeps whatever encode wrote, and that the output is stable byte
    // for byte.
    const QByteArray first = encode(value);
    EXPECT_EQ(encode(decode<T>(first)), first);
}

TEST(SnapshotRoundTrip, LedgerRecords)
{
    // The first record leaves most fields at their defaults. The second fills them by position, so
    // its values must follow the order in which the members are declared.
    expectSurvives(std::vector<Transaction>{
        {.id = 1, .date = "2024-03-05", .amount = 100.0},
        {kMaxId, kAwkwardText, -0.0, 0.1, "CNY", kTiny, "餐饮", "split", kAwkwardText, "午饭", "", "voice",
         "confirmed", "CBA", 0, kMinId, "income", "shared", 1.0 / 3.0, kHuge},
    });
    // The last text of the second record is itself JSON. It has to be escaped and come back as
    // text, not as a nested object.
    expectSurvives(std::vector<PendingImport>{
        {.id = 7},
        {kMinId, "2024-03-05", -88.5, 1e-300, "CNY", 0.21, kAwkwardText, "", "交通", "Arvel", "", "打车 88.5",
         "2024-03-05T10:00:00Z", 0, "reconcile_gap", R"({"gap":1.5})"},
    });
    expectSurvives(std::vector<FinanceCategory>{
        {.id = 1, .name = ""},
        {3, kAwkwardText, "#FF8800", -1, "生活", "必要", "expense"},
    });
}

TEST(SnapshotRoundTrip, AccountAndAssetRecords)
{
    // Where the first account has nullopt in the place after the -0.0 balance, the second has 0.0:
    // a zero that is set must not turn into an unset one, or the reverse.
    expectSurvives(std::vector<Account>{
        {1, "现金", "cash", "AUD", "公共", "", "", "", 0, std::nullopt, std::nullopt, -0.0, std::nullopt,
         std::nullopt, false},
        {kMaxId, kAwkwardText, "bank", "CNY", "Arvel", "🏦", "#6366F1", "sms", kMinId, "2024-01-01", "2023-01-01",
         12345678.91, 0.0, "2024-03-01", true},
    });
    // 0.1 + 0.2 is 0.30000000000000004, which survives only if doubles are written with up to 17
    // significant digits.
    expectSurvives(std::vector<PhysicalAsset>{
        {.id = 1, .name = "", .category = "", .currency = "AUD", .location = "", .status = "idle"},
        {4, "MacBook", "laptop", 2999.99, 0.1 + 0.2, "AUD", "墨尔本", "in_use", "2023-05-01",
         "https://shop.example/x?a=1&b=2", "Apple", "2023-04-28", kAwkwardText, "2025-01-01", "2023-05-02",
         {{31, 4, "/a.jpg", "photo", 1, "2024-02-01"}, {32, 4, "https://cdn.example/b.jpg", "photo", -1, {}}}},
    });
    expectSurvives(std::vector<FinancialAssets>{{50000.5, "AUD", "2024-03-01"}, {-0.0, "", ""}});
    expectSurvives(std::vector<NetWorth>{{80000.5, 20000.25, 50000.5, 9999.75, 0.2125}, {}});
    expectSurvives(std::vector<CashFlow>{{"2024-03", 5000.5, -3200.25, kTiny}, {}});
}

TEST(SnapshotRoundTrip, TimeRecords)
{
    // The second entry runs past midnight, from 23:30 to 00:15. Its 45.5 minutes come back as
    // given and are not worked out from the times.
    expectSurvives(std::vector<TimeEntry>{
        {1, "2024-03-05", "09:00", std::nullopt, std::nullopt, "Xcode", std::nullopt, "tarnix", 0, std::nullopt,
         std::nullopt, std::nullopt},
        {kMaxId, "2024-03-05", "23:30", "00:15", 45.5, kAwkwardText, 3, "app", 1, R"({"Xcode":80})", "lost",
         "supermarket"},
    });
    expectSurvives(std::vector<TimeCategory>{{.id = 1, .name = "学习"}, {2, kAwkwardText, "#3366FF", 0, "消遣"}});
    expectSameEncoding(TimeCurrent{.active = false});
    expectSameEncoding(TimeCurrent{true, "读书", 2, "2024-03-05T09:00:00.123+11:00", "kovalt-chat",
                                   "2024-03-05T09:00:00.123+11:00"});
}

TEST(SnapshotRoundTrip, AssetPages)
{
    const auto frontmatter = decode<AnyDict>(
        R"({"title":"电脑","n":-2,"x":2.5,"on":true,"none":null,"list":[1,"a",[null],{"k":1e-7}],"big":1e300})");
    // The first page leaves out the frontmatter and table that the third sets to empty ones. The
    // second has a column with an empty name and a row with no cells.
    expectSurvives(std::vector<AssetItem>{
        {.slug = "s", .mode = "md"},
        {"laptops", "table", frontmatter, AssetTable{{"名称", ""}, {{{"名称", kAwkwardText}, {"", "x"}}, {}}},
         kAwkwardText},
        {"empty", "table", AnyDict{}, AssetTable{}, ""},
    });
}

TEST(SnapshotRoundTrip, FxSettings)
{
    expectSameEncoding(FxRateSetting{.manual = false});
    expectSameEncoding(FxRateSetting{true, 0.2125});
    expectSameEncoding(FxRateLatest{.source = ""});
    expectSameEncoding(FxRateLatest{0.21234567890123, "market"});
}

TEST(SnapshotRoundTrip, NonFiniteNumbersFailToEncode)
{
    Transaction t{.id = 1, .date = "d", .amount = std::numeric_limits<double>::infinity()};
    EXPECT_THROW(encode(t), EncodeError);
    // Makes amount finite again, so that only the NaN in fx_rate can cause the next exception.
    t.amount = 1;
    t.fx_rate = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encode(std::vector{t}), EncodeError);
    EXPECT_THROW(encode(BudgetResponse{{{"餐饮", std::numeric_limits<double>::quiet_NaN()}}}), EncodeError);
}

} // namespace
} // namespace kovalt
