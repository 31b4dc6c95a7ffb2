// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using test::roundTrip;
using Keys = std::set<std::string>;

TEST(AssetItem, SlugAndModeAlone)
{
    const auto item = decode<AssetItem>(R"({"slug":"laptops","mode":"md"})");
    EXPECT_FALSE(item.frontmatter || item.table || item.body_md);
    // Unset optionals must be missing from the output, not written as null, so exactly the two
    // given keys remain.
    EXPECT_EQ(encodedKeys(item), (Keys{"slug", "mode"}));
}

TEST(AssetItem, FrontMatterOfAnyShapeSurvivesAndIgnoresOrder)
{
    // The front matter mixes text, whole and fractional numbers, a bool, a null, a list with a
    // nested null and a nested object, so one body covers the shapes a value can take.
    const char* body = R"({"slug":"s","mode":"m","frontmatter":{
        "title":"电脑","n":2,"x":2.5,"on":true,"none":null,"list":[1,"a",[null]],"obj":{"k":{"deep":false}}}})";
    const auto item = decode<AssetItem>(body);
    ASSERT_TRUE(item.frontmatter);
    EXPECT_EQ(item.frontmatter->size(), 7u);
    // Compares parsed documents, so spacing is irrelevant, but the null entry must come back as a
    // member.
    EXPECT_EQ(json::parse(encode(item)), Json::parse(body));
    EXPECT_EQ(roundTrip(item), item);

    const auto reordered = decode<AssetItem>(R"({"mode":"m","slug":"s","frontmatter":{
        "obj":{"k":{"deep":false}},"list":[1,"a",[null]],"none":null,"on":true,"x":2.5,"n":2,"title":"电脑"}})");
    EXPECT_EQ(item, reordered);
    EXPECT_EQ(qHash(item), qHash(reordered));

    // Changes the single entry n from 2 to 2.5, which must be enough to break equality.
    auto changed = reordered;
    (*changed.frontmatter)["n"] = AnyCodableValue(2.5);
    EXPECT_NE(item, changed);
}

TEST(AssetItem, TableCellsMustBeText)
{
    struct Case {
        const char* name;
        const char* table;
        bool ok;
    };
    // A cell has to be a JSON string: "1" passes, while 1, true and null fail. The empty row {}
    // passes, so a row may lack a cell for a header. The rows key itself is required.
    const Case cases[] = {
        {"empty", R"({"headers":[],"rows":[]})", true},
        {"textCells", R"({"headers":["a"],"rows":[{"a":"1"},{}]})", true},
        {"numberCell", R"({"headers":["a"],"rows":[{"a":1}]})", false},
        {"boolCell", R"({"headers":["a"],"rows":[{"a":true}]})", false},
        {"nullCell", R"({"headers":["a"],"rows":[{"a":null}]})", false},
        {"noRows", R"({"headers":["a"]})", false},
        {"numberHeader", R"({"headers":[1],"rows":[]})", false},
    };
    for (const auto& c : cases) {
        // The table sits inside a one-item list, so a bad cell deep in one item must make the
        // whole list throw instead of the item being skipped.
        const QByteArray list = QByteArray(R"({"count":1,"items":[{"slug":"s","mode":"table","table":)") + c.table +
                                "}]}";
        if (c.ok)
            EXPECT_NO_THROW(decode<AssetsListResponse>(list)) << c.name;
        else
            EXPECT_THROW(decode<AssetsListResponse>(list), DecodeError) << c.name;
    }
}

TEST(ServerHealth, ResultWithoutOkFailsTheWholeAnswer)
{
    const auto ok = decode<ServersHealthResponse>(
        R"({"summary":"2/2","results":[{"name":"a","url":"u","ok":true},{"name":"b","url":"v","ok":false,"status":500}]})");
    // Guards the index 1 access on the next line.
    ASSERT_EQ(ok.results.size(), 2u);
    EXPECT_EQ(ok.results[1].status, 500);
    // The first result is complete and only the second lacks ok, yet no partial list is returned.
    // In the body above, ok is false but present, which is accepted.
    EXPECT_THROW(decode<ServersHealthResponse>(
                     R"({"summary":"2/2","results":[{"name":"a","url":"u","ok":true},{"name":"b","url":"v"}]})"),
                 DecodeError);
}

TEST(GenericReplies, FalseAndEmptyAreStillValues)
{
    EXPECT_FALSE(decode<GenericOK>(R"({"ok":false})").ok);
    // Keys the record doesn't know, such as extra, are ignored.
    EXPECT_TRUE(decode<GenericOK>(R"({"ok":true,"extra":1})").ok);
    EXPECT_EQ(decode<APIError>(R"({"detail":""})").detail, QString());
    // A wrong type, a missing key and a body that isn't JSON all end in the same exception type,
    // DecodeError.
    EXPECT_THROW(decode<APIError>(R"({"detail":["bad"]})"), DecodeError);
    EXPECT_THROW(decode<APIError>(R"({"message":"x"})"), DecodeError);
    EXPECT_THROW(decode<APIError>("<html>502</html>"), DecodeError);
}

} // namespace
} // namespace kovalt
