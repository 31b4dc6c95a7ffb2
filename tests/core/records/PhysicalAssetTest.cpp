// SPDX-License-Identifier: MIT
#include "core/records/FinanceAccountModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

using test::encodedKeys;
using test::roundTrip;
using Keys = std::set<std::string>;

// Checks asset records and the figures, labels and addresses worked out from them. Asset bodies
// are made by laying a small patch over this minimal one; they are decoded and encoded again, so a
// fallback shows up as a default or a missing member. A bad required member fails the asset and
// any list that holds it, while a bad optional one is replaced or dropped. The later tests mostly
// build records directly and run tables of edge cases through one method each.
constexpr const char* kRequiredOnly = R"({"id":4,"name":"MacBook","category":"laptop","purchase_price":2999.5,
    "valuation":1800,"currency":"AUD","location":"墨尔本","status":"in_use"})";
constexpr const char* kImage = R"({"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo","sort_order":0})";

// Adds or overwrites top-level members of the minimal body. It cannot remove one, so a test that
// needs a member gone has to erase it itself.
QByteArray withPatch(const char* patch)
{
    Json body = Json::parse(kRequiredOnly);
    const Json members = Json::parse(patch);
    for (const auto& [key, value] : members.items())
        body[key] = value; // unlike merge_patch, keeps explicit nulls
    return QByteArray::fromStdString(body.dump());
}

struct LenientCase {
    // Also becomes the suffix of the test's name, so it must be unique in the suite and hold no
    // spaces or punctuation.
    const char* name;
    const char* patch;
    const char* expectedWritten; //!< the optional members the asset writes back, besides the required ones
};

class PhysicalAssetLenient : public ::testing::TestWithParam<LenientCase> {};

TEST_P(PhysicalAssetLenient, MalformedOptionalMembersFallBack)
{
    const auto asset = decode<PhysicalAsset>(withPatch(GetParam().patch));
    Json written = json::parse(encode(asset));
    const Json required = Json::parse(kRequiredOnly);
    // Each required member must come back unchanged and is then erased, so that what remains in
    // written is exactly the optional part. The loop runs over a separate copy, which the erasing
    // does not disturb.
    for (const auto& [key, value] : required.items()) {
        EXPECT_EQ(written.at(key), value) << key;
        written.erase(key);
    }
    // The match is exact: a dropped member must be absent, not written as null.
    EXPECT_EQ(written, Json::parse(GetParam().expectedWritten));
    // Once the fallbacks are applied, another round trip must change nothing more.
    EXPECT_EQ(roundTrip(asset), asset);
}

// note and images are written even when they fall back, as "" and [], while a malformed date or
// purchase_url disappears. Each member falls back alone: a null archived_at leaves created_at in
// place. Images are all or nothing: image 32 without a sort_order also costs the valid image 31.
// Valid images stay in the order received, not sorted: 32 with order 1 remains ahead of 31 with
// order 0.
INSTANTIATE_TEST_SUITE_P(
    Bodies, PhysicalAssetLenient,
    ::testing::Values(
        LenientCase{"NoNoteNoImages", "{}", R"({"note":"","images":[]})"},
        LenientCase{"NoteNull", R"({"note":null})", R"({"note":"","images":[]})"},
        LenientCase{"NoteNumber", R"({"note":5})", R"({"note":"","images":[]})"},
        LenientCase{"PurchaseUrlNumber", R"({"purchase_url":42,"purchase_platform":"Apple"})",
                    R"({"purchase_platform":"Apple","note":"","images":[]})"},
        LenientCase{"ArchivedNull", R"({"archived_at":null,"created_at":"2023-05-02"})",
                    R"({"created_at":"2023-05-02","note":"","images":[]})"},
        LenientCase{"DatesOfOtherTypes", R"({"acquired_date":{},"purchase_date":[],"created_at":true})",
                    R"({"note":"","images":[]})"},
        LenientCase{"ImagesNotAnArray", R"({"images":"a.jpg","note":"n"})", R"({"note":"n","images":[]})"},
        LenientCase{"ImagesNull", R"({"images":null})", R"({"note":"","images":[]})"},
        LenientCase{"OneImageWithoutSortOrder",
                    R"({"images":[{"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo","sort_order":0},
                                  {"id":32,"asset_id":4,"url":"/b.jpg","kind":"photo"}]})",
                    R"({"note":"","images":[]})"},
        LenientCase{"OneImageWithBadCreatedAt",
                    R"({"images":[{"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo","sort_order":0,"created_at":1}]})",
                    R"({"note":"","images":[]})"},
        LenientCase{"ValidImagesKeptInOrder",
                    R"({"images":[{"id":32,"asset_id":4,"url":"/b.jpg","kind":"photo","sort_order":1},
                                  {"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo","sort_order":0}]})",
                    R"({"note":"","images":[{"id":32,"asset_id":4,"url":"/b.jpg","kind":"photo","sort_order":1},
                                            {"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo","sort_order":0}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicalAssetRequired, MissingRequiredMemberFailsTheAssetAndTheList)
{
    // A null or a value of the wrong type is as bad as a missing one, and nothing is converted:
    // "4" is not taken as the number 4.
    const char* patches[] = {R"({"valuation":null})", R"({"id":"4"})", R"({"status":1})", R"({"purchase_price":"1"})"};
    for (const char* patch : patches) {
        EXPECT_THROW(decode<PhysicalAsset>(withPatch(patch)), DecodeError) << patch;
        // The valid asset in front does not save the list.
        EXPECT_THROW(decode<std::vector<PhysicalAsset>>("[" + QByteArray(kRequiredOnly) + "," + withPatch(patch) + "]"),
                     DecodeError)
            << patch;
    }
    Json noValuation = Json::parse(kRequiredOnly);
    noValuation.erase("valuation");
    EXPECT_THROW(decode<std::vector<PhysicalAsset>>(QByteArray::fromStdString("[" + noValuation.dump() + "]")),
                 DecodeError);
    EXPECT_THROW(decode<std::vector<PhysicalAsset>>("[1]"), DecodeError);
    // Read on its own, an image without sort_order throws. The same image inside an asset only
    // empties the asset's images.
    EXPECT_THROW(decode<AssetImage>(R"({"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo"})"), DecodeError);
}

// Ids count up from 100 in argument order, so an image's id minus 100 is its position in the list.
PhysicalAsset withSortOrders(std::initializer_list<std::int64_t> orders)
{
    PhysicalAsset asset{.id = 4};
    std::int64_t id = 100;
    for (const auto order : orders)
        asset.images.push_back(
            {.id = id++, .asset_id = 4, .url = "/x.jpg", .kind = "photo", .sort_order = order});
    return asset;
}

TEST(PhysicalAssetMembers, PrimaryImageIsTheFirstWithTheSmallestOrder)
{
    struct Case {
        const char* name;
        PhysicalAsset asset;
        std::optional<std::int64_t> expectedId;
    };
    // In "tieKeepsFirst" the smallest order, 1, stands at positions 1 and 2, and the first of them
    // wins: id 101. "extremes" rules out comparing by subtraction, since the difference of the two
    // limits overflows a 64-bit integer.
    const Case cases[] = {{"empty", withSortOrders({}), std::nullopt},
                          {"single", withSortOrders({5}), 100},
                          {"tieKeepsFirst", withSortOrders({3, 1, 1}), 101},
                          {"allEqual", withSortOrders({2, 2, 2}), 100},
                          {"negativeBeatsZero", withSortOrders({0, -1}), 101},
                          {"extremes", withSortOrders({std::numeric_limits<std::int64_t>::max(),
                                                       std::numeric_limits<std::int64_t>::min()}),
                           101}};
    for (const auto& c : cases) {
        const auto primary = c.asset.primaryImage();
        // This must come first and be an ASSERT: it ends the test on a mismatch, so the expected
        // id below is read only when there is one.
        ASSERT_EQ(primary.has_value(), c.expectedId.has_value()) << c.name;
        if (primary) {
            EXPECT_EQ(primary->id, *c.expectedId) << c.name;
        }
    }
}

TEST(PhysicalAssetMembers, StatusLabel)
{
    // Matching is by exact case, and a status without a label, the empty one included, is returned
    // as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"in_use", "在用"}, {"idle", "闲置"}, {"disposed", "已处置"}, {"IN_USE", "IN_USE"}, {"", ""}, {"sold", "sold"}};
    for (const auto& [status, label] : cases) {
        const PhysicalAsset asset{.status = QString::fromUtf8(status)};
        EXPECT_EQ(asset.statusLabel(), QString::fromUtf8(label)) << status;
    }
}

struct UrlCase {
    const char* name;
    const char* base;
    const char* url;
    const char* expected; //!< null: no URL
};

class AssetImageUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AssetImageUrl, ResolvesToAWebUrlOrNothing)
{
    const auto& c = GetParam();
    const AssetImage image{.id = 1, .asset_id = 1, .url = QString::fromUtf8(c.url), .kind = "photo"};
    const auto resolved = image.absoluteURL(QUrl(QString::fromUtf8(c.base)));
    if (!c.expected) {
        // The message is built only when the check fails, and then there is a URL to print.
        EXPECT_FALSE(resolved) << resolved->toString().toStdString();
        return;
    }
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->toString().toStdString(), c.expected);
}

constexpr const char* kBase = "https://api.example.com";

// The result must be an http or https URL with a host. A relative path is resolved against the
// base and keeps its port, and a network path takes only the base's scheme. "HTTPS:" is recognised
// and comes out in lower case. "http:a.jpg" names a web scheme but no host, so it gives nothing,
// and so does a relative path with no base to complete it.
INSTANTIATE_TEST_SUITE_P(
    Urls, AssetImageUrl,
    ::testing::Values(
        UrlCase{"AbsoluteHttps", kBase, "https://cdn.example.org/p/a.jpg", "https://cdn.example.org/p/a.jpg"},
        UrlCase{"AbsoluteHttpOtherBase", "http://127.0.0.1:8787", "http://cdn.example.org/a.jpg?w=2",
                "http://cdn.example.org/a.jpg?w=2"},
        UrlCase{"RootPathUnderHost", kBase, "/media/assets/4/a.jpg", "https://api.example.com/media/assets/4/a.jpg"},
        UrlCase{"RootPathKeepsPort", "http://127.0.0.1:8787", "/media/a.jpg", "http://127.0.0.1:8787/media/a.jpg"},
        UrlCase{"RelativePath", kBase, "media/a.jpg", "https://api.example.com/media/a.jpg"},
        // A path that merely starts with "http" is relative, not an address of its own.
        UrlCase{"PathStartingWithHttp", kBase, "httpdocs/a.jpg", "https://api.example.com/httpdocs/a.jpg"},
        UrlCase{"UpperCaseScheme", kBase, "HTTPS://cdn.example.org/a.jpg", "https://cdn.example.org/a.jpg"},
        UrlCase{"NetworkPath", kBase, "//cdn.example.org/a.jpg", "https://cdn.example.org/a.jpg"},
        UrlCase{"FileScheme", kBase, "file:///etc/passwd", nullptr},
        UrlCase{"JavascriptScheme", kBase, "javascript:alert(1)", nullptr},
        UrlCase{"DataScheme", kBase, "data:image/png;base64,AAAA", nullptr},
        UrlCase{"FtpScheme", kBase, "ftp://files.example.org/a.jpg", nullptr},
        UrlCase{"HttpWithoutHost", kBase, "http:a.jpg", nullptr},
        UrlCase{"BadHost", kBase, "http://exa mple.com/a.jpg", nullptr},
        UrlCase{"UnclosedIpv6Host", kBase, "http://[::1/a.jpg", nullptr},
        UrlCase{"Empty", kBase, "", nullptr},
        UrlCase{"RelativeWithoutBase", "", "/media/a.jpg", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetWorth, InCnyOnlyWithAPositiveRate)
{
    struct Case {
        double aud;
        double rate;
        double cny;
    };
    // The rate is the AUD price of one CNY, so the amount is divided by it: 1000 / 0.2 = 5000. A
    // debt stays negative. A rate of zero or below gives 0, and so must NaN, which a check written
    // as "rate <= 0" would let through.
    const Case cases[] = {{1000, 0.2, 5000},
                          {-500, 0.25, -2000},
                          {1000, 0, 0},
                          {1000, -0.2, 0},
                          {1000, std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        const NetWorth n{.net_worth_aud = c.aud, .fx_cny_aud = c.rate};
        // 0.2 has no exact binary form, so the quotient is compared with a small tolerance.
        EXPECT_DOUBLE_EQ(n.netWorthCNY(), c.cny) << c.aud << " at " << c.rate;
    }
}

TEST(AssetRequests, OptionalMembersAreLeftOut)
{
    EXPECT_EQ(json::parse(encode(UpdatePhysicalAssetRequest{.valuation = 1200.5})),
              Json::parse(R"({"valuation":1200.5})"));
    // note is empty but set, so its key is expected among those written.
    const CreatePhysicalAssetRequest create{.name = "iPad", .category = "tablet", .purchase_price = 899,
                                            .valuation = 500, .currency = "AUD", .location = "上海",
                                            .status = "in_use", .purchase_date = "2023-04-28", .note = ""};
    EXPECT_EQ(encodedKeys(create), (Keys{"name", "category", "purchase_price", "valuation", "currency", "location",
                                         "status", "purchase_date", "note"}));
    EXPECT_EQ(json::parse(encode(FinancialAssetsRequest{.value = 50000, .currency = "AUD"})),
              Json::parse(R"({"value":50000,"currency":"AUD"})"));
    // The members that make a complete request are not enough for the reply record, which requires
    // more.
    EXPECT_THROW(decode<FinancialAssets>(R"({"value":1,"currency":"AUD"})"), DecodeError);
}

TEST(AssetReplies, CreatedResponseIdIsOptional)
{
    // A null id is the same as none, but an id of the wrong type throws; it is not dropped as an
    // asset's optional members are. ok is required, yet its value does not decide whether the id
    // is read: false with 9 still gives 9.
    EXPECT_FALSE(decode<CreatedResponse>(R"({"ok":true})").id);
    EXPECT_FALSE(decode<CreatedResponse>(R"({"ok":true,"id":null})").id);
    EXPECT_EQ(decode<CreatedResponse>(R"({"ok":false,"id":9})").id, 9);
    EXPECT_THROW(decode<CreatedResponse>(R"({"id":9})"), DecodeError);
    EXPECT_THROW(decode<CreatedResponse>(R"({"ok":true,"id":"9"})"), DecodeError);
}

TEST(AssetEquality, ImagesCompareInOrderAndZeroSignsAlike)
{
    const auto a = decode<PhysicalAsset>(withPatch(R"({"images":[)" + QByteArray(kImage) + "]}"));
    auto b = a;
    b.valuation = a.valuation;
    b.purchase_price = a.purchase_price;
    EXPECT_EQ(a, b);
    b.images.push_back(b.images.front());
    b.images.front().sort_order = 1;
    EXPECT_NE(a, b);

    // The two zeros differ in their sign bit but compare equal, so a hash taken from the raw bits
    // would break the rule that equal values hash alike. The cash flow below is held to the same
    // rule.
    const NetWorth zero{}, negativeZero{.net_worth_aud = -0.0, .cash_aud = -0.0};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    const CashFlow flow{.month = "2024-03", .inflow = 1, .outflow = 0, .net = 1};
    CashFlow other = flow;
    other.outflow = -0.0;
    EXPECT_EQ(qHash(flow), qHash(other));
    other.month = "2024-04";
    EXPECT_NE(flow, other);
}

} // namespace
} // namespace kovalt
