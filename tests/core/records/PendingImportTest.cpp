// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using Keys = std::set<std::string>;

// Covers pending imports, their list and the finance category bodies: which members may be left
// out, which are written, and what equality and hashing look at. Records are compared with each
// other, or through the keys they encode to, so an unset member written as null would show up as
// an extra key.
TEST(PendingImport, ReconcileGapIsTheExactOrigin)
{
    struct Case {
        std::optional<QString> origin;
        bool gap;
    };
    const Case cases[] = {{QStringLiteral("reconcile_gap"), true},   {std::nullopt, false},
                          {QStringLiteral("Reconcile_Gap"), false},  {QStringLiteral(" reconcile_gap"), false},
                          {QStringLiteral("reconcile_gap "), false}, {QStringLiteral("chat"), false},
                          {QString(), false}};
    for (const auto& c : cases) {
        const PendingImport p{.id = 1, .origin = c.origin};
        EXPECT_EQ(p.isReconcileGap(), c.gap) << c.origin.value_or("<absent>").toStdString();
    }
}

TEST(PendingImport, OnlyIdIsRequiredAndOneBadRowFailsTheList)
{
    const auto p = decode<PendingImport>(R"({"id":12})");
    EXPECT_EQ(p, PendingImport{.id = 12});
    EXPECT_EQ(encodedKeys(p), Keys{"id"});

    EXPECT_EQ(decode<PendingListResponse>(R"({"items":[{"id":1},{"id":2}],"count":5})").count, 5);
    // A row without an id fails the whole list, and count is required too. Its value is not
    // checked against the rows: 5 with two items decodes above.
    EXPECT_THROW(decode<PendingListResponse>(R"({"items":[{"id":1},{"note":"x"}],"count":2})"), DecodeError);
    EXPECT_THROW(decode<PendingListResponse>(R"({"items":[{"id":1}]})"), DecodeError);
}

TEST(PendingImport, EqualityCoversOriginMeta)
{
    const auto a = decode<PendingImport>(R"({"id":1,"amount":0,"origin":"reconcile_gap","origin_meta":"a"})");
    auto b = a;
    // 0 and -0.0 compare equal, so their hashes must agree although their bits differ.
    b.amount = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.origin_meta = "b";
    EXPECT_NE(a, b);
}

TEST(FinanceCategoryRecords, RequestBodiesWriteOnlyWhatIsSet)
{
    EXPECT_EQ(encodedKeys(ConfirmPendingRequest{}), Keys{});
    EXPECT_EQ(json::parse(encode(ConfirmPendingRequest{.note = "好"})), Json::parse(R"({"note":"好"})"));
    EXPECT_EQ(json::parse(encode(UpdateCategoryRequest{.sort_order = 3})), Json::parse(R"({"sort_order":3})"));
    // An empty string counts as set, so color is written; only absent members are left out.
    EXPECT_EQ(json::parse(encode(CreateCategoryRequest{.name = "宠物", .color = ""})),
              Json::parse(R"({"name":"宠物","color":""})"));
}

TEST(FinanceCategoryRecords, CategoryEqualityAndHash)
{
    const auto a = decode<FinanceCategory>(R"({"id":3,"name":"餐饮","nature":"必要"})");
    EXPECT_EQ(encodedKeys(a), (Keys{"id", "name", "nature"}));
    auto b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    b.nature = "享受";
    EXPECT_NE(a, b);
    b = a;
    // Empty and absent are different values: a has no kind at all.
    b.kind = "";
    EXPECT_NE(a, b);
}

} // namespace
} // namespace kovalt
