// SPDX-License-Identifier: MIT
// `decode` reads records straight from the text, and from the parser's token list where it gives
// up; reading the same body through a tree (`json::read` of the library's parse) must give the same
// value or fail with the same message. Checked over named hostile bodies and over random variations
// of valid ones.
#include "core/records/DateCoding.h"
#include "core/records/Json.h"
#include "core/records/Models.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kovalt {
namespace {

enum class Tone { Low, High };
// The unnamed parameter only selects the overload by its type. With an `auto` return type the body
// has to stand before the first use that needs it.
constexpr auto enumTexts(Tone)
{
    return std::array{std::pair{Tone::Low, std::string_view("low")}, std::pair{Tone::High, std::string_view("high")}};
}

// `n` is required and `s` may be missing or null, so `{"n":3,"s":null}` reads and `{"s":"x"}`
// fails.
struct Inner {
    std::int64_t n = 0;
    std::optional<QString> s;

    static auto jsonFields() { return json::fields(json::field("n", &Inner::n), json::field("s", &Inner::s)); }
    // Needed by the defaulted comparison of `Everything`, which holds `Inner` in optionals and a
    // vector; without it that comparison would be deleted.
    bool operator==(const Inner&) const = default;
};

// Every kind of field the tables know, nested records, containers and tree-only codecs.
struct Everything {
    std::int64_t count = 0;
    double amount = 0;
    bool flag = false;
    QString name;
    std::optional<QString> note;
    std::vector<std::int64_t> ids;
    std::map<QString, double> weights;
    std::optional<Tone> tone;
    // Starts at 0 while the table's fallback is 3, so a reader that skipped the fallback for a
    // missing key would leave a different value.
    std::int64_t level = 0;
    QString label;
    std::optional<Inner> inner;
    std::vector<Inner> inners;
    std::optional<AnyCodableValue> extra;
    std::optional<QDateTime> at;
    // Same type as `inner` but lenient, so one malformed record text can be tried against both
    // rules: as `inner` it fails the body, as `loose` it falls back.
    std::optional<Inner> loose;

    static auto jsonFields()
    {
        using T = Everything;
        // The order of this table matters to the tests: when two fields are wrong, it decides
        // which one the message names, and the messages are compared whole.
        return json::fields(json::field("count", &T::count),   json::field("amount", &T::amount),
                          json::field("flag", &T::flag),     json::field("name", &T::name),
                          json::field("note", &T::note),     json::field("ids", &T::ids),
                          json::field("weights", &T::weights), json::field("tone", &T::tone),
                          json::defaulted("level", &T::level, 3), json::lenient("label", &T::label, "?"),
                          json::field("inner", &T::inner),   json::field("inners", &T::inners),
                          json::field("extra", &T::extra),   json::field("at", &T::at),
                          json::lenient("loose", &T::loose));
    }
    // Doubles compare by value here, so -0.0 equals 0.0; a lost sign shows only in the dumped text
    // that `expectSameTree` compares.
    bool operator==(const Everything&) const = default;
};

//! The failure's message, or none when `read` succeeded and gave `value`.
template <class T, class Read>
std::optional<std::string> attempt(Read read, std::optional<T>& value)
{
    // Only `DecodeError` counts as an ordinary failure. Any other exception leaves this function
    // and fails the running test, so neither way of reading may let a foreign exception out.
    try {
        // The assignment happens after `read` has returned, so a read that throws leaves `value`
        // as the caller passed it, which is empty throughout these tests.
        value = read();
        return std::nullopt;
    } catch (const DecodeError& e) {
        return std::string(e.what());
    }
}

//! The library's own tree of the body, as `json::parse` gave it before it had a quicker road.
Json libraryTree(const QByteArray& body)
{
    // Stands outside the `try`, so a `DecodeError` from this check keeps its own message and
    // doesn't gain the "malformed JSON: " prefix below.
    json::detail::checkRawText(body);
    try {
        // The iterator pair covers the array's full size, so a NUL byte inside the body reaches
        // the parser instead of ending the text early.
        return Json::parse(body.cbegin(), body.cend());
    } catch (const Json::exception& e) {
        // The prefix and the library's text together form the message that `decode` must produce
        // to the letter, because callers compare whole strings. Changing the wording on one side
        // alone breaks the malformed cases.
        throw DecodeError(std::string("malformed JSON: ") + e.what());
    }
}

template <class T>
void expectSameAsTree(const QByteArray& body)
{
    // Both start empty and are filled only on success, so after two failures they compare equal
    // and the messages alone decide.
    std::optional<T> decoded, fromTree;
    const auto decodeError = attempt<T>([&] { return decode<T>(body); }, decoded);
    const auto treeError = attempt<T>([&] { return json::read<T>(libraryTree(body)); }, fromTree);
    // An empty optional stands for success, so this one comparison catches both a differing
    // message and a body that only one of the two ways accepts.
    EXPECT_EQ(decodeError, treeError) << body.toStdString();
    EXPECT_TRUE(decoded == fromTree) << body.toStdString();
}

//! The tokens, and `json::parse`, hold what the library's tree holds, integers, unsigned integers
//! and floats told apart.
void expectSameTree(const QByteArray& body)
{
    // The trees are compared as dumped text because the library's own `==` treats 30 and 30.0 as
    // equal, while `dump` writes them differently.
    std::optional<std::string> fromTape, parsed, fromLibrary;
    // `dump` runs inside the attempt. On a string that isn't valid UTF-8 it throws the library's
    // own exception, which `attempt` doesn't catch, so bad bytes that slipped through parsing
    // would fail the test here.
    const auto tapeError = attempt<std::string>([&] { return json::Tape::parse(body).tree(0).dump(); }, fromTape);
    const auto parseError = attempt<std::string>([&] { return json::parse(body).dump(); }, parsed);
    const auto libraryError = attempt<std::string>([&] { return libraryTree(body).dump(); }, fromLibrary);
    EXPECT_EQ(tapeError, libraryError) << body.toStdString();
    EXPECT_EQ(fromTape, fromLibrary) << body.toStdString();
    // `json::parse` is held against the library rather than against the tokens, so a mistake
    // common to both can't hide.
    EXPECT_EQ(parseError, libraryError) << body.toStdString();
    EXPECT_EQ(parsed, fromLibrary) << body.toStdString();
}

void expectSameForEveryType(const QByteArray& body)
{
    // A body fits few of these types, and that is useful: an object read as a vector must be
    // refused with the same words both ways. A type added here is tried on the hostile bodies and
    // on the random ones.
    expectSameTree(body);
    expectSameAsTree<Everything>(body);
    expectSameAsTree<std::vector<Everything>>(body);
    expectSameAsTree<std::map<QString, Inner>>(body);
    expectSameAsTree<AnyCodableValue>(body);
    expectSameAsTree<std::vector<Transaction>>(body);
}

// Leaves out `note`, `level`, `label` and `loose`, so an optional, a defaulted and two lenient
// fields take their missing-key paths even in the valid body. The keys of `weights` are
// deliberately unsorted, and the text is also the starting point of random variations.
constexpr const char* kValid =
    R"({"count":3,"amount":1.5,"flag":true,"name":"午饭","ids":[1,2],"weights":{"b":2,"a":1.5},"tone":"high",)"
    R"("inner":{"n":1,"s":"x"},"inners":[{"n":2},{"n":3,"s":null}],"extra":{"k":[1,2.5,"t",null,true]},"at":7.25})";

struct HostileBody {
    const char* name;
    // A `QByteArray` with its own length, since a plain C string would end at a NUL. The "NUL
    // byte" case passes 8: seven characters of `{"n":1}` and the NUL after them.
    QByteArray body;
};

TEST(JsonTape, HostileBodiesDecodeAsFromATree)
{
    // No case states whether its body should decode. The reading through the library's tree is the
    // expectation, so a name such as "the last one right" explains why the case is there and isn't
    // checked itself.
    const HostileBody cases[] = {
        {"valid", kValid},
        {"repeated key, the last one right", R"({"count":"x","count":4,"amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"repeated key, the last one wrong", R"({"count":4,"count":"x","amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"repeated key, the last one null", R"({"count":4,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"count":null})"},
        {"two failures: the table's order names one", R"({"weights":[],"count":"x","amount":1,"flag":false,"name":"","ids":[]})"},
        {"required missing", R"({"amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"nested record failure", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"inner":{"n":1.5}})"},
        {"third element fails", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[1,2,"3"],"weights":{}})"},
        {"map: repeated key and the first bad key in byte order",
         R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{"z":"bad","b":"bad","b":2,"a":"bad2","é":1}})"},
        {"map: keys out of order", R"({"zz":{"n":1},"a":{"n":2},"m":{"n":3},"a":{"n":4}})"},
        {"unknown keys nest deeply", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"x":[[[{"y":[{}]}]]]})"},
        {"enum text unknown", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"tone":"HIGH"})"},
        {"lenient field of another type", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"label":{"a":1}})"},
        {"defaulted field null", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"level":null})"},
        {"defaulted field of another type", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"level":[]})"},
        {"whole floats and exponents as integers", R"({"count":30.0,"amount":1e2,"flag":false,"name":"","ids":[1e3,-0,2.0],"weights":{}})"},
        {"fraction as integer", R"({"count":30.5,"amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"integers at the range's edges", R"([9223372036854775807,-9223372036854775808,9223372036854775808,18446744073709551616,-9223372036854775809])"},
        {"number beyond double", R"({"count":1,"amount":1e400})"},
        {"date out of range", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"at":1e300})"},
        {"escapes and pairs", R"({"count":1,"amount":1,"flag":false,"name":"a\u0000b\ud83d\ude00\n","ids":[],"weights":{"\u00e9":1}})"},
        {"key with a NUL escape is another key", R"({"count\u0000":"x","count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"lone surrogate escape", R"({"name":"\ud800"})"},
        {"invalid UTF-8", "{\"name\":\"\xff\"}"},
        {"byte order mark", "\xEF\xBB\xBF{\"n\":1}"},
        {"NUL byte", QByteArray("{\"n\":1}\0", 8)},
        {"nesting of 513", QByteArray(513, '[') + QByteArray(513, ']')},
        {"nesting of 512", QByteArray(512, '[') + QByteArray(512, ']')},
        {"truncated", R"({"count":1,"amount":)"},
        {"trailing text", R"({"n":1} x)"},
        {"empty", ""},
        {"blank", " \n\t "},
        {"top-level scalars", "7"},
        {"top-level string", R"("text")"},
        {"top-level null", "null"},
        {"array of records, one of them null", R"([{"n":1},null])"},
        {"comment", R"({"n":1 /* no */})"},
        {"blanks everywhere", " \r\n{ \"count\" :\t1 , \"amount\" : 1 ,\"flag\":false,\"name\":\"\",\"ids\":[ 1 , 2 ],\"weights\":{ } } \n"},
        {"key with escapes naming a field", R"({"\u0063ount":2,"amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"unknown key with every kind of value",
         R"({"x":{"a":[1,-2.5e-3,"t\"\u00e9",true,false,null,{}],"b":[]},"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{}})"},
        {"repeated list field", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[1,2],"ids":[3],"weights":{}})"},
        {"repeated nested record", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"inner":{"n":1,"s":"a"},"inner":{"n":2}})"},
        {"repeated key inside a nested record, the first one wrong",
         R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"inner":{"n":"x","n":2}})"},
        {"optional field null after a value", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"note":"a","note":null})"},
        {"lenient record", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"loose":{"n":4,"s":"x"}})"},
        {"lenient record missing a required key", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"loose":{"s":"x"}})"},
        {"lenient record of another type", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"loose":[{"n":1}]})"},
        {"lenient record with a repeated key, the first one wrong",
         R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"loose":{"n":"x","n":5}})"},
        {"lenient record with a repeated key, the last one wrong",
         R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"loose":{"n":5,"n":"x"}})"},
        {"lenient record with malformed text", R"({"count":1,"amount":1,"flag":false,"name":"","ids":[],"weights":{},"loose":{"n":01}})"},
        {"map of records with a repeated key, the first one wrong", R"({"a":{"n":"x"},"b":{"n":1},"a":{"n":2}})"},
        {"list of records, one of another type", R"([{"id":1,"date":"d","amount":1},[]])"},
    };
    for (const HostileBody& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases are written with different types in mind: the bare object of records suits the map
        // of `Inner`, the list with an `id` suits `Transaction`. Reading them as the other types
        // too costs nothing and covers more refusals.
        expectSameForEveryType(c.body);
    }
}

// Texts are searched sixteen bytes at a time: a quote, a backslash, a control character or a
// broken sequence reads as before wherever it falls against those blocks.
TEST(JsonTape, TextsAcrossSearchBlocksReadAsFromATree)
{
    // A mix of raw bytes and JSON escapes: "\\n" is a backslash and a letter, "\x01" a bare
    // control byte. A lone quote ends the text early and so spoils the body, and the last four
    // entries are stray or cut UTF-8 bytes.
    const std::string characters[] = {"a", "\"", "\\\"", "\\n", "\\u00e9", "\x01", "\x1f", "\x7f", "\xC3\xA9", "中",
                                      "\xF0\x9F\x8D\x9C", "\xC3", "\xE4\xB8", "\x80", "\xFF"};
    // Within the text the character starts at index 12 to 33, and within the body two bytes later,
    // at 14 to 35. Both ranges cross 16 and 32, so it falls before, on and after a block edge
    // whichever start the blocks are counted from.
    for (std::size_t before = 12; before <= 33; ++before) {
        for (const std::string& c : characters) {
            // The plain tail keeps the character from being the last one in the text. A cut
            // sequence such as "\xC3" is then followed by a letter and not by the closing quote.
            const std::string text = std::string(before, 'x') + c + "yz";
            // The same text stands once as a value and once as a key, so both places where a
            // string may occur are read.
            const QByteArray body = QByteArray::fromStdString("[\"" + text + "\",{\"" + text + "\":1}]");
            SCOPED_TRACE(body.toStdString());
            expectSameTree(body);
            expectSameAsTree<std::vector<AnyCodableValue>>(body);
            // The second element begins with a three-byte character, which moves the rest along:
            // with 12 letters ahead, the tested character starts at index 15 of that text. It also
            // puts a non-ASCII byte into the first block.
            expectSameAsTree<std::vector<QString>>(QByteArray::fromStdString("[\"" + text + "\",\"中" + text + "\"]"));
        }
    }
}

// The quick reader takes only what it reads exactly as the parser does and leaves the rest to the
// parser: every number and text form at the edge of what JSON allows reads as from a tree.
TEST(JsonTape, NumbersTextsAndBlanksAtTheEdgesReadAsFromATree)
{
    // Raw and ordinary literals mean different things here. In `R"(["\x41"])"` the backslash
    // reaches the parser as an escape JSON doesn't know, while "\xC0\x80" in an ordinary literal
    // puts those two bytes into the body.
    const HostileBody cases[] = {
        {"negative zero integer", "[-0]"},
        {"negative zero float", "[-0.0]"},
        {"exponent forms", "[1E5,1e+5,1e-5,2.5E-3]"},
        {"largest double", "[1.7976931348623157e308]"},
        {"just past the largest double", "[1.8e308]"},
        {"smallest subnormal", "[5e-324]"},
        {"underflow to zero", "[1e-400]"},
        {"zero with a huge exponent", "[0e999]"},
        {"thirty digits", "[123456789012345678901234567890]"},
        {"largest unsigned", "[18446744073709551615]"},
        {"leading zero", "[01]"},
        {"bare fraction", "[.5]"},
        {"dot without digits", "[1.]"},
        {"exponent without digits", "[1e]"},
        {"exponent sign without digits", "[1e+]"},
        {"plus sign", "[+1]"},
        {"minus alone", "[-]"},
        {"tab inside a text", "[\"a\tb\"]"},
        {"delete character inside a text", "[\"a\x7f\"]"},
        {"overlong encoding", "[\"\xC0\x80\"]"},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]"},
        {"highest code point", "[\"\xF4\x8F\xBF\xBF\"]"},
        {"past the highest code point", "[\"\xF4\x90\x80\x80\"]"},
        {"sequence cut by the quote", "[\"\xE5\x8D\"]"},
        {"sequence cut by the end", "[\"\xE5\x8D"},
        {"escaped slash and upper-case hex", R"(["\/\u00E9\u00e9"])"},
        {"unknown escape", R"(["\x41"])"},
        {"first half followed by a letter escape", R"(["\ud800\u0041"])"},
        {"second half alone", R"(["\udc00"])"},
        {"escape cut by the end", R"(["\u00)"},
        {"form feed between values", "[1,\f2]"},
        {"no-break space between values", "[1,\xC2\xA0 2]"},
        {"carriage returns and tabs between values", "[1,\r\n\t2]"},
        {"literal cut short", "[tru]"},
        {"literal run on", "[nulls]"},
        {"literal in capitals", "[True]"},
        {"missing comma", R"({"a":1 "b":2})"},
        {"trailing comma", "[1,2,]"},
        {"key without a value", R"({"a"})"},
        {"number as a key", R"({1:2})"},
        {"eighteen and nineteen digits", "[999999999999999999,-999999999999999999,1000000000000000000,-1000000000000000000]"},
        {"twenty digits", "[10000000000000000000,99999999999999999999]"},
        {"whole numbers written as fractions", "[30.0,1.5e3,-0.0,2e0,9.2233720368547758e18,-9.2233720368547758e18]"},
        {"booleans", "[true,false]"},
        {"null in a list", "[1,null]"},
    };
    for (const HostileBody& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameTree(c.body);
        expectSameAsTree<AnyCodableValue>(c.body);
        expectSameAsTree<std::vector<double>>(c.body);
        // Integers take whole floats, so 1.5e3 counts as 1500, but only within range.
        // 9.2233720368547758e18 rounds to 2^63, one past the largest `std::int64_t`, so that list
        // fails here though it reads as doubles; its negative is exactly the smallest value.
        expectSameAsTree<std::vector<std::int64_t>>(c.body);
        // `std::vector<bool>` packs its elements and hands out proxies instead of `bool&`, so a
        // reader that fills elements in place needs another way for this type.
        expectSameAsTree<std::vector<bool>>(c.body);
        expectSameAsTree<std::vector<QString>>(c.body);
    }
}

// A body's list makes room for its elements by the length of the first: a first element shorter
// or longer than the rest, or nested lists, still read whole.
TEST(JsonTape, ListsWhoseFirstElementIsShortOrLongReadWhole)
{
    const std::string shortRow = R"({"id":1,"date":"d","amount":1})";
    const std::string longRow =
        R"({"id":2,"date":"2024-02-02","amount":79.2,"currency":"CNY","fx_rate":0.2134,"amount_aud":16.9,"category":"交通",)"
        R"("spender":"Arvel","description":"Myki","description_cn":"公交卡充值","source":"voice","items_count":1,"account_id":2})";
    // Builds a list of `count` elements: `first` once, then `rest` for the others. `first` is
    // always written, so `count` has to be at least 1.
    const auto list = [](const std::string& first, const std::string& rest, int count) {
        std::string out = "[" + first;
        for (int i = 1; i < count; ++i)
            out += "," + rest;
        return QByteArray::fromStdString(out + "]");
    };
    // A short first element makes the list look longer than it is and a long one makes it look
    // shorter, hence both orders below. A count of 1 has no later element at all.
    for (const int count : {1, 2, 17, 300}) {
        SCOPED_TRACE(count);
        expectSameAsTree<std::vector<Transaction>>(list(shortRow, longRow, count));
        expectSameAsTree<std::vector<Transaction>>(list(longRow, shortRow, count));
        expectSameAsTree<std::vector<std::int64_t>>(list("1", "1234567890123", count));
        // The outer rows differ in length only through `ids`, which holds one number in the first
        // row and nine in the others, so the inner lists vary as well.
        expectSameAsTree<std::vector<Everything>>(list(R"({"count":1,"amount":1,"flag":false,"name":"","ids":[1],"weights":{}})",
                                                       R"({"count":1,"amount":1,"flag":false,"name":"","ids":[1,2,3,4,5,6,7,8,9],"weights":{}})",
                                                       count));
        // The comparisons above would also pass if both ways failed alike or dropped the same
        // rows. This decodes for real and pins the number of elements.
        EXPECT_EQ(decode<std::vector<Transaction>>(list(shortRow, longRow, count)).size(), std::size_t(count));
    }
}

// A long body's equal short texts share one string: texts that differ only in a byte, in length
// about the longest shared one, or only in how they are written (escaped or not) each read as
// written, however many others fall on the same place in the table.
TEST(JsonTape, RepeatedTextsOfALongBodyReadAsWritten)
{
    const std::string thirtyTwo(32, 'x');
    // The checks at the end use positions in this list (6 to 9 and 13), so new texts belong at its
    // end. Position 8 spells the text at 6 in escapes, and 11 to 13 are 32 letters, 32 with
    // another last letter, and 33.
    const std::vector<std::string> texts = {
        "2024-01-01", "2024-01-02", "2024-10-01", "CNY", "CNZ", "", "餐饮", "餐馆", "\\u9910\\u996e",
        "a\\/b", "a/b", thirtyTwo, thirtyTwo.substr(1) + "y", thirtyTwo + "x", "伍尔沃斯超市 周末采", "伍尔沃斯超市 周末采购",
    };
    // Each text once as a list element and once as a key and a value.
    std::string list = "[", maps = "[";
    for (int round = 0; round < 40; ++round) {
        for (const std::string& text : texts) {
            list += "\"" + text + "\",";
            maps += "{\"" + text + "\":\"" + text + "\"},";
        }
        for (int k = 0; k < 30; ++k) { // distinct texts that push the repeated ones out of their places
            // The number runs from 0 to 1199 over the 40 rounds, so none of these fillers occurs
            // twice in the list.
            list += "\"n" + std::to_string(round * 30 + k) + "\",";
            maps += "{\"n" + std::to_string(round * 30 + k) + "\":\"n\"},";
        }
    }
    // The loops leave a comma after the last element, so a final "end" here and a final `{}` below
    // are needed to make the bodies valid JSON.
    const QByteArray listBody = QByteArray::fromStdString(list + "\"end\"]");
    const QByteArray mapsBody = QByteArray::fromStdString(maps + "{}]");
    // Sharing concerns long bodies, so a shorter list would let the test pass without reaching it.
    // The maps body is longer still, as it writes more for the same texts.
    ASSERT_GT(listBody.size(), 4096);
    expectSameAsTree<std::vector<QString>>(listBody);
    expectSameAsTree<std::vector<std::map<QString, QString>>>(mapsBody);
    const auto decoded = decode<std::vector<QString>>(listBody);
    ASSERT_GT(decoded.size(), 2 * texts.size());
    // A round adds 16 texts and 30 fillers, so the same text comes back 46 places later:
    // `decoded[3]` and `decoded[49]` are both "CNY".
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(decoded[i], decoded[i + texts.size() + 30]) << texts[i];
    // From here the values are held against literals, which catches a text swapped for a similar
    // one in the same way on both sides.
    EXPECT_EQ(decoded[6], QStringLiteral("餐饮"));
    EXPECT_EQ(decoded[7], QStringLiteral("餐馆"));
    EXPECT_EQ(decoded[8], QStringLiteral("餐饮"));
    EXPECT_EQ(decoded[9], QStringLiteral("a/b"));
    // One letter more than the 32-letter text that shares its beginning; a match on the first 32
    // alone would lose the last letter.
    EXPECT_EQ(decoded[13], QString::fromStdString(thirtyTwo + "x"));
}

// ---- random variations -----------------------------------------------------------------------

//! JSON text of an object whose members are given in order, repeated keys included.
std::string objectText(const std::vector<std::pair<std::string, Json>>& members)
{
    // Written by hand because a `Json` object holds a key only once, while the variations need
    // repeated keys and a chosen order.
    std::string out = "{";
    for (const auto& [key, value] : members) {
        // A size of 1 means only the opening brace is there, so the first member gets no comma,
        // and an empty list gives `{}`.
        if (out.size() > 1)
            out += ',';
        // The key goes through `Json` as well, so that it is quoted and escaped like any JSON
        // string.
        out += Json(key).dump() + ':' + value.dump();
    }
    return out + '}';
}

// Draws come from one generator in sequence, so a draw added, removed or moved changes the bodies
// that follow it.
class Variations {
public:
    explicit Variations(unsigned seed) : m_random(seed) {}

    // Gives 0 to n - 1. `n` must not be 0: the subtraction would wrap to the largest
    // `std::size_t`, so callers check for empty containers or add 1 first.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

    Json value(int depth = 0)
    {
        // Holds 18 values, and `value` relies on that number both for its range and for telling
        // scalars from containers. Adding one means changing the 18, 20 and 22 below too.
        static const Json scalars[] = {nullptr, true, false, 0, -1, 30, 30.0, 30.5, 1e3, -0.0, 9223372036854775807LL,
                                       std::uint64_t(18446744073709551615ULL), 1e300, "", "x", "high", "午饭", "\u00e9"};
        // Picks 0 to 17 are scalars, 18 and 19 arrays, 20 and 21 objects. From depth 3 on only
        // scalars can come up, which ends the recursion after at most three nested containers.
        const std::size_t pick = below(depth < 3 ? 22 : 18);
        if (pick < 18)
            return scalars[pick];
        if (pick < 20) {
            Json array = Json::array();
            for (std::size_t i = below(4); i > 0; --i)
                array.push_back(value(depth + 1));
            return array;
        }
        Json object = Json::object();
        static const char* const keys[] = {"n", "s", "a", "b", "count"};
        // Up to three assignments with keys drawn from five, so a key drawn twice is overwritten
        // and the object ends up smaller.
        for (std::size_t i = below(4); i > 0; --i)
            object[keys[below(5)]] = value(depth + 1);
        return object;
    }

    //! A valid body's members, then some dropped, replaced, repeated or shuffled.
    std::string vary(const Json& valid)
    {
        std::vector<std::pair<std::string, Json>> members;
        for (const auto& [key, member] : valid.items())
            members.emplace_back(key, member);
        // Zero to three edits, so some bodies stay valid. The loop stops once the members are
        // gone, because `below` can't draw from nothing.
        for (std::size_t edits = below(4); edits > 0 && !members.empty(); --edits) {
            const std::size_t at = below(members.size());
            switch (below(4)) {
            case 0: members.erase(members.begin() + std::ptrdiff_t(at)); break;
            case 1: members[at].second = value(); break;
            // Repeats a key with a new value at the end, where it is the last one unless a later
            // shuffle moves it. The pair, with its copy of the key, is complete before the vector
            // grows, so moving the elements does no harm.
            case 2: members.push_back({members[at].first, value()}); break;
            default: std::shuffle(members.begin(), members.end(), m_random); break;
            }
        }
        return objectText(members);
    }

    //! Bytes cut off, replaced or inserted.
    std::string mangle(std::string text)
    {
        // A plain list of characters without a closing NUL, so `sizeof` is exactly the number of
        // choices.
        static const char bytes[] = {'"', '{', '}', '[', ']', ',', ':', '0', 'e', '-', '\\', ' ', 'n', '\xff'};
        switch (below(3)) {
        // The new size may be anything from 0 to the full length, so the text can become empty or
        // stay whole.
        case 0: text.resize(below(text.size() + 1)); break;
        case 1:
            // An empty text has no byte to replace, whereas the insertion below works on it, since
            // `below(1)` gives 0.
            if (!text.empty())
                text[below(text.size())] = bytes[below(sizeof bytes)];
            break;
        default: text.insert(below(text.size() + 1), 1, bytes[below(sizeof bytes)]); break;
        }
        return text;
    }

private:
    std::mt19937 m_random;
};

TEST(JsonTape, RandomVariationsOfValidBodiesDecodeAsFromATree)
{
    const Json everything = Json::parse(kValid);
    const Json transaction = Json::parse(
        R"({"id":100001,"date":"2024-02-02","amount":79.2,"currency":"CNY","fx_rate":0.2134,"amount_aud":16.9,"category":"交通",)"
        R"("spender":"Arvel","description":"Myki","description_cn":"公交卡充值","source":"voice","items_count":1,"account_id":2})");
    // The seed is fixed, so a failing round comes back on the next run with the same standard
    // library. Its body depends on the draws of the rounds before it, so it can't be made by
    // running that round alone.
    Variations random(20260310);
    for (int round = 0; round < 600; ++round) {
        // Odd rounds start from `Everything`, even ones from the transaction. Rounds divisible by
        // 4 are even, so the mangled bodies below derive from the transaction.
        const Json& valid = round % 2 ? everything : transaction;
        std::string text = random.vary(valid);
        if (round % 3 == 0)
            text = "[" + text + "," + random.vary(valid) + "]";
        // Mangling comes after the wrapping, so the damage can also hit the list's own brackets
        // and comma.
        if (round % 4 == 0)
            text = random.mangle(text);
        SCOPED_TRACE(round);
        expectSameForEveryType(QByteArray::fromStdString(text));
    }
}

} // namespace
} // namespace kovalt
