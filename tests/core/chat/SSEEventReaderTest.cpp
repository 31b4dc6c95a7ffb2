// SPDX-License-Identifier: MIT
#include "core/chat/SSEEventReader.h"
#include "core/records/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kovalt {
namespace {

using namespace agent;
using namespace std::string_literals;

// One row of the table: a stream cut into chunks and what must come out of it.
struct Case {
    const char* name;
    // These are std::string and so can hold a NUL, but rows with one need the s suffix on the
    // literal. Built from a plain literal, the string would end at the first NUL and the row would
    // test nothing.
    std::vector<std::string> chunks;
    // The events in stream order. A line that is malformed, unknown or lacks what its event needs
    // adds nothing and raises no error, so an empty list means that the input was passed over.
    std::vector<AgentEvent> expected;
    // True just for the row with [DONE]; reaching the end of the input does not count as done.
    bool done = false;
};

// Uses a fresh reader for each call, so no pending event name or half line carries over from one
// row to the next.
std::vector<AgentEvent> readAll(const std::vector<std::string>& chunks, bool* done = nullptr)
{
    SSEEventReader reader;
    std::vector<AgentEvent> out;
    for (const auto& c : chunks)
        reader.feed(c, out);
    // Needed for a last line without a terminator: the reader cannot know that such a line is
    // complete until it is told that the input has ended.
    reader.finish(out);
    if (done)
        *done = reader.done();
    return out;
}

// Turns the chunks into single bytes, which puts a border at every possible place: between CR and
// LF, inside a field name and inside a multi-byte character such as 午, which is three bytes in
// UTF-8.
std::vector<std::string> bytewise(const std::vector<std::string>& chunks)
{
    std::vector<std::string> out;
    for (const auto& c : chunks)
        for (char ch : c)
            out.emplace_back(1, ch);
    return out;
}

AnyDict payload(std::initializer_list<std::pair<const QString, AnyCodableValue>> entries)
{
    return AnyDict(entries);
}

// Members that are missing or of the wrong type take defaults: the domain is finance, ok is true,
// and a text is empty unless the event has its own default. Numbers are cut to whole ones, 12.9 to
// 12 and 7.9 to 7, and a target that does not fit, such as 1e300, becomes 0. A payload without
// _kind gains "create"; one that is there stays untouched, and sets the card's kind if it is text.
const std::vector<Case>& cases()
{
    // An event name waits for the next data line, across blank lines and comments, and is used up
    // by it even if the data is not JSON. Without a pending name the type member decides. So after
    // "event: text_delta", the data lines {"text":"a"}, {"type":"result","iterations":2} and
    // {"text":"b"} give a text delta, a result and nothing, as the third has neither name nor
    // type. A pending name wins over the type even when it is empty, and "result " with a trailing
    // blank is an unknown name. Fields need the blank after the colon.
    static const std::vector<Case> table{
        {"named text delta", {"event: text_delta\ndata: {\"text\":\"Hi\"}\n\n"}, {TextDelta{"Hi"}}},
        {"type member names the event", {"data: {\"type\":\"result\"}\n"}, {Result{}}},
        {"CR line ends", {"event: text_delta\rdata: {\"text\":\"a\"}\r"}, {TextDelta{"a"}}},
        {"CRLF line ends", {"event: text_delta\r\ndata: {\"text\":\"a\"}\r\n\r\n"}, {TextDelta{"a"}}},
        {"CRLF split between chunks", {"event: text_delta\r", "\ndata: {\"text\":\"a\"}\r", "\n"}, {TextDelta{"a"}}},
        {"CR then CR is two lines", {"event: text_delta\r\rdata: {\"text\":\"a\"}\n"}, {TextDelta{"a"}}},
        {"line split mid-word", {"eve", "nt: text_del", "ta\nda", "ta: {\"te", "xt\":\"x\"}\n"}, {TextDelta{"x"}}},
        {"UTF-8 character split across chunks",
         {"data: {\"type\":\"text_delta\",\"text\":\"\xE5\x8D", "\x88\xE9\xA5\xAD\"}\n"},
         {TextDelta{QStringLiteral("午饭")}}},
        {"last line without terminator", {"data: {\"type\":\"text_delta\",\"text\":\"end\"}"}, {TextDelta{"end"}}},
        {"blank line keeps the pending name", {"event: text_delta\n\ndata: {\"text\":\"a\"}\n"}, {TextDelta{"a"}}},
        {"second data line uses its own type",
         {"event: text_delta\ndata: {\"text\":\"a\"}\ndata: {\"type\":\"result\",\"iterations\":2}\ndata: {\"text\":\"b\"}\n"},
         {TextDelta{"a"}, Result{std::nullopt, 2, std::nullopt}}},
        {"DONE ends the stream", {"data: [DONE]\ndata: {\"type\":\"result\"}\n"}, {}, true},
        {"not JSON clears the pending name", {"event: result\ndata: {oops\ndata: {\"text\":\"a\"}\n"}, {}},
        {"non-object data", {"event: text_delta\ndata: [1,2]\ndata: \"text\"\ndata: 3\n"}, {}},
        {"unknown event name", {"event: thinking\ndata: {\"text\":\"a\"}\n"}, {}},
        {"text delta without text", {"event: text_delta\ndata: {\"txt\":\"a\"}\n"}, {}},
        {"text delta with a number text", {"event: text_delta\ndata: {\"text\":5}\n"}, {}},
        {"empty event name beats the type member", {"event: \ndata: {\"type\":\"result\"}\n"}, {}},
        {"event name is verbatim", {"event: result \ndata: {\"type\":\"result\"}\n"}, {}},
        {"fields without the blank are ignored",
         {"event:result\ndata:{\"type\":\"result\"}\n: ping\nid: 4\nretry: 10\ndata: {\"type\":\"result\"}\n"}, {Result{}}},
        {"comment keeps the pending name", {"event: text_delta\n: keep-alive\ndata: {\"text\":\"z\"}\n"}, {TextDelta{"z"}}},
        {"invalid UTF-8 in data is not JSON", {"data: {\"type\":\"text_delta\",\"text\":\"\xC3\"}\n"}, {}},
        {"session members, wrong types missing",
         {"event: session\ndata: {\"session_id\":\"s1\",\"model\":7}\n"}, {Session{QStringLiteral("s1"), std::nullopt}}},
        {"tool call input",
         {"event: tool_call_start\ndata: {\"tool_use_id\":\"t1\",\"tool\":\"q\",\"input\":{\"n\":3.0,\"x\":[1,2.5,\"s\",null],\"b\":{\"c\":true}}}\n"},
         {ToolCallStart{"t1", "q",
                        {{"n", JSONScalar(std::int64_t(3))},
                         {"x", JSONScalar(JSONScalar::Array{JSONScalar(1), JSONScalar(2.5), JSONScalar(QStringLiteral("s")), JSONScalar()})},
                         {"b", JSONScalar(JSONScalar::Object{{"c", JSONScalar(true)}})}}}}},
        {"tool call defaults", {"event: tool_call_start\ndata: {\"input\":[1]}\n"}, {ToolCallStart{"", "", {}}}},
        {"tool result without ok is ok",
         {"event: tool_result\ndata: {\"tool_use_id\":\"t1\",\"preview\":\"p\"}\n"}, {ToolResult{"t1", true, "p"}}},
        {"tool result ok of wrong type is missing", {"event: tool_result\ndata: {\"ok\":\"false\"}\n"}, {ToolResult{"", true, ""}}},
        {"tool result not ok", {"event: tool_result\ndata: {\"ok\":false}\n"}, {ToolResult{"", false, ""}}},
        {"pending card gains _kind",
         {"event: pending_card\ndata: {\"pending_id\":\"p1\",\"payload\":{\"amount\":12.0,\"n\":1.5}}\n"},
         {PendingCard{"p1", "finance", "create",
                      payload({{"amount", AnyCodableValue(std::int64_t(12))}, {"n", AnyCodableValue(1.5)},
                               {"_kind", AnyCodableValue("create")}}),
                      ""}}},
        {"pending card keeps its own _kind",
         {"event: pending_card\ndata: {\"domain\":\"time\",\"payload\":{\"_kind\":\"update\"},\"source_text\":\"s\"}\n"},
         {PendingCard{"", "time", "update", payload({{"_kind", AnyCodableValue("update")}}), "s"}}},
        {"pending card _kind not text",
         {"event: pending_card\ndata: {\"payload\":{\"_kind\":3}}\n"},
         {PendingCard{"", "finance", "create", payload({{"_kind", AnyCodableValue(std::int64_t(3))}}), ""}}},
        {"proposed delete truncates its target",
         {"event: proposed_delete\ndata: {\"target_id\":12.9,\"delete_endpoint\":\"/x\"}\n"},
         {ProposedDelete{"finance", 12, "", "/x"}}},
        {"proposed delete without target", {"event: proposed_delete\ndata: {\"target_id\":\"12\"}\n"}, {ProposedDelete{"finance", 0, "", ""}}},
        {"proposed delete target beyond int64", {"event: proposed_delete\ndata: {\"target_id\":1e300}\n"}, {ProposedDelete{"finance", 0, "", ""}}},
        {"query result cells",
         {"event: query_result\ndata: {\"rows\":[{\"a\":true,\"b\":3,\"c\":2.5,\"d\":4.0,\"e\":null,\"f\":\"x\",\"g\":false,\"h\":1e20,\"i\":[1,{\"k\":2}]}]}\n"},
         {QueryResult{"finance", "查询结果", "",
                      {{{"a", "是"}, {"b", "3"}, {"c", "2.5"}, {"d", "4"}, {"e", "—"}, {"f", "x"}, {"g", "否"}, {"h", "1e+20"},
                        {"i", "[1,{\"k\":2}]"}}},
                      ""}}},
        {"query rows with a non-object element are empty",
         {"event: query_result\ndata: {\"title\":\"T\",\"rows\":[{\"a\":1},2],\"id_hint\":\"h\",\"summary\":\"s\"}\n"},
         {QueryResult{"finance", "T", "s", {}, "h"}}},
        {"time effect defaults", {"event: time_effect\ndata: {\"activity\":\"跑步\"}\n"}, {TimeEffect{"started", QStringLiteral("跑步"), std::nullopt}}},
        {"rate limit", {"event: rate_limit\ndata: {\"retry_after_sec\":7.9}\ndata: {\"type\":\"rate_limit\"}\n"},
         {RateLimited{7}, RateLimited{}}},
        {"error defaults", {"event: error\ndata: {}\n"}, {Error{"unknown", "未知错误"}}},
        {"result members", {"event: result\ndata: {\"reason\":\"end_turn\",\"iterations\":3,\"cost_usd\":2}\n"},
         {Result{QStringLiteral("end_turn"), 3, 2.0}}},
        {"no data lines at all", {": ping\n\nid: 1\n"}, {}},
        // Text deltas of plain strings skip the JSON tree; these pin that the outcome is the parser's.
        {"text delta with escapes",
         {"event: text_delta\ndata: {\"text\":\"a\\\"b\\n\\u4e2d\\/\"}\n"}, {TextDelta{QStringLiteral("a\"b\n中/")}}},
        {"repeated key: the last one counts", {"event: text_delta\ndata: {\"text\":\"a\",\"text\":\"b\"}\n"}, {TextDelta{"b"}}},
        {"blanks around members", {"event: text_delta\ndata:  { \"text\" :\t\"a\" , \"x\" : \"y\" } \n"}, {TextDelta{"a"}}},
        {"other members of other types", {"data: {\"type\":\"text_delta\",\"n\":1,\"text\":\"a\",\"o\":{}}\n"}, {TextDelta{"a"}}},
        {"many members", {"data: {\"a\":\"1\",\"b\":\"2\",\"c\":\"3\",\"d\":\"4\",\"e\":\"5\",\"f\":\"6\",\"g\":\"7\",\"h\":\"8\","
                          "\"type\":\"text_delta\",\"text\":\"a\"}\n"}, {TextDelta{"a"}}},
        {"type member of another event", {"data: {\"type\":\"error\",\"text\":\"a\"}\n"}, {Error{"unknown", "未知错误"}}},
        {"pending name wins over a type of text_delta", {"event: error\ndata: {\"type\":\"text_delta\",\"text\":\"a\"}\n"},
         {Error{"unknown", "未知错误"}}},
        {"empty object", {"event: text_delta\ndata: {}\n"}, {}},
        {"text after the object", {"event: text_delta\ndata: {\"text\":\"a\"} x\n"}, {}},
        {"trailing comma", {"event: text_delta\ndata: {\"text\":\"a\",}\n"}, {}},
        {"missing colon", {"event: text_delta\ndata: {\"text\" \"a\"}\n"}, {}},
        {"unterminated string", {"event: text_delta\ndata: {\"text\":\"a}\n"}, {}},
        {"raw control character in a string", {"event: text_delta\ndata: {\"text\":\"a\tb\"}\n"}, {}},
        {"four-byte character", {"event: text_delta\ndata: {\"text\":\"\xF0\x9F\x8D\x9C\"}\n"}, {TextDelta{QStringLiteral("🍜")}}},
        {"overlong encoding", {"event: text_delta\ndata: {\"text\":\"\xC0\x80\"}\n"}, {}},
        {"three-byte overlong", {"event: text_delta\ndata: {\"text\":\"\xE0\x9F\xBF\"}\n"}, {}},
        {"encoded surrogate", {"event: text_delta\ndata: {\"text\":\"\xED\xA0\x80\"}\n"}, {}},
        {"beyond U+10FFFF", {"event: text_delta\ndata: {\"text\":\"\xF4\x90\x80\x80\"}\n"}, {}},
        {"stray continuation byte", {"event: text_delta\ndata: {\"text\":\"a\x80\"}\n"}, {}},
        {"invalid UTF-8 in a key", {"event: text_delta\ndata: {\"\xFF\":\"x\",\"text\":\"a\"}\n"}, {}},
        {"invalid UTF-8 in another member", {"event: text_delta\ndata: {\"text\":\"a\",\"x\":[\"\xC3\"]}\n"}, {}},
        {"repeated key, the last one not text", {"event: text_delta\ndata: {\"text\":\"a\",\"text\":5}\n"}, {}},
        {"repeated key, the last one text", {"event: text_delta\ndata: {\"text\":[\"a\"],\"text\":\"b\"}\n"}, {TextDelta{"b"}}},
        {"repeated type, the last one a text delta", {"data: {\"type\":\"result\",\"text\":\"a\",\"type\":\"text_delta\"}\n"},
         {TextDelta{"a"}}},
        {"repeated type, the last one another event", {"data: {\"type\":\"text_delta\",\"type\":\"result\"}\n"}, {Result{}}},
        {"type member not text", {"data: {\"type\":[\"text_delta\"],\"text\":\"a\"}\n"}, {}},
        {"escaped key names the text", {"event: text_delta\ndata: {\"\\u0074ext\":\"a\"}\n"}, {TextDelta{"a"}}},
        {"long text with escapes and characters across blocks",
         {"event: text_delta\ndata: {\"text\":\"0123456789abcde\\n中文0123456789abcd\\\"🍜\"}\n"},
         {TextDelta{QStringLiteral("0123456789abcde\n中文0123456789abcd\"🍜")}}},
        {"member nested to the limit", {"event: text_delta\ndata: {\"x\":" + std::string(511, '[') + std::string(511, ']') + ",\"text\":\"a\"}\n"},
         {TextDelta{"a"}}},
        {"member nested past the limit",
         {"event: text_delta\ndata: {\"x\":" + std::string(512, '[') + std::string(512, ']') + ",\"text\":\"a\"}\n"}, {}},
        // The library alone stops at a NUL and takes the object before it.
        {"NUL after a text delta", {"event: text_delta\ndata: {\"text\":\"a\"}\0junk\n"s}, {}},
        {"NUL after a typed object", {"data: {\"type\":\"result\"}\0\n"s}, {}},
        {"NUL before blanks", {"data: {\"type\":\"text_delta\",\"text\":\"a\"}\0 \n"s}, {}},
    };
    return table;
}

// The same events must come out however the bytes are cut, so each row is read twice against one
// expectation.
TEST(SSEEventReader, EveryTableCaseWholeAndByteByByte)
{
    for (const Case& c : cases()) {
        // Puts the row's name into failure messages, as the assertions are shared by all rows.
        SCOPED_TRACE(c.name);
        bool done = false;
        EXPECT_EQ(readAll(c.chunks, &done), c.expected);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(readAll(bytewise(c.chunks)), c.expected) << "split into single bytes";
    }
}

TEST(SSEEventReader, NothingIsReadAfterDoneEvenInLaterChunks)
{
    SSEEventReader reader;
    std::vector<AgentEvent> out;
    // The [DONE] line ends in CR and its LF opens the next chunk, so the end has to hold across
    // the chunk border and the leftover LF.
    reader.feed("data: {\"type\":\"text_delta\",\"text\":\"a\"}\ndata: [DONE]\r", out);
    reader.feed("\ndata: {\"type\":\"text_delta\",\"text\":\"b\"}\n", out);
    // Finishing after the end must not bring back anything from the later chunk either.
    reader.finish(out);
    EXPECT_TRUE(reader.done());
    EXPECT_EQ(out, std::vector<AgentEvent>{TextDelta{"a"}});
}

TEST(SSEEventReader, DeeplyNestedInputStaysBounded)
{
    // Never closed, so the line using it is not JSON. The depth is there to catch parsing that
    // recurses once for each level and could run out of stack.
    const std::string deep(100000, '[');
    // The three lines share one chunk, so the reader must also get past the two refused ones. In
    // the last, the data object, the rows array and the row object add three levels to the 500,
    // making 503. The table's limit rows show that 512 levels are read, an object around 511
    // arrays, and that 513 are not.
    const std::string line = "event: tool_call_start\ndata: {\"input\":{\"x\":" + deep + "}}\n" +
                             "event: query_result\ndata: {\"rows\":[{\"b\":" + std::string(5000, '[') + std::string(5000, ']') + "}]}\n" +
                             "event: query_result\ndata: {\"rows\":[{\"a\":" + std::string(500, '[') + std::string(500, ']') + "}]}\n";
    const auto out = readAll({line});
    ASSERT_EQ(out.size(), 1u) << "the unbalanced line is not JSON, 5000 levels are past the JSON core's bound; 500 are read";
    // std::get throws if the event is of another kind, which fails the test as well.
    const auto& rows = std::get<QueryResult>(out[0]).rows;
    ASSERT_EQ(rows.size(), 1u);
    // The cell shows the value as JSON text, but cuts deep nesting with a marker. Written out in
    // full, the 500 bracket pairs would take 1000 characters, far above the bound checked next.
    EXPECT_TRUE(rows[0].at("a").contains(QStringLiteral("[…]")));
    EXPECT_LT(rows[0].at("a").size(), 100);
}

// No expected events are written down here. Each line is parsed into a tree and turned into an
// event by parseSSEEvent, and the reader must give the same for the raw bytes, be it an event or
// none. A new line can thus be added without working out its result.
TEST(SSEEventReader, LinesReadWithoutATreeReadAsTheStrictParserReadsThem)
{
    // Query results, tool calls and tool results skip the JSON tree: whatever the line, the event
    // is the tree's.
    std::vector<std::pair<std::string, std::string>> lines;
    // Chosen where a shortcut could differ from a full parse: repeated keys, also with escaped
    // spellings, rows that mix objects with other values, numbers at the edge such as
    // 18446744073709551615, which is beyond a signed 64-bit integer, and lines that are wrong just
    // near their end. The 600 levels are past the nesting limit. Each string is taken by value so
    // that it can be moved into the list.
    for (std::string data : std::vector<std::string>{
             R"({"domain":"time","title":"本月","summary":"s","rows":[{"分类":"买菜","金额":214.99,"笔数":12,"已确认":true,"备注":null}],"id_hint":"h"})",
             R"({"rows":[]})",
             "{}",
             R"({"title":"a","title":5,"summary":"x","summary":"y"})",
             R"({"rows":[{"a":1}],"rows":[{"b":2},{"b":3}]})",
             R"({"rows":[{"a":1},2,{"b":2}]})",
             R"({"rows":[3,{"a":1}]})",
             R"({"rows":{"a":1}})",
             R"({"rows":[{"a":1,"a":"two"},{"\u0061":"escaped name","\u4e2d":"中"}]})",
             R"({"rows":[{"n":-5,"u":18446744073709551615,"f":1e300,"g":-0.0,"h":2.50,"o":{"k":[1,{"z":null}]},"e":[],"s":"a\"b\\n"}]})",
             R"({"type":"text_delta","text":"x","rows":[{"a":1}]})",
             R"( { "rows" : [ { "a" : 1 } , { "b" : "2" } ] , "title" : "t" } )",
             R"({"rows":[{"a":1}]} x)",
             R"({"rows":[{"a":1},]})",
             R"({"rows":[{"a":01}]})",
             "{\"rows\":[{\"a\":\"\xC3\"}]}",
             "{\"rows\":[{\"\xFF\":1}]}",
             "{\"rows\":[{\"a\":1}]}\0"s,
             "{\"rows\":[{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}]}",
             R"([{"a":1}])",
         })
        lines.emplace_back("query_result", std::move(data));
    // The input is the delicate part here: it may be an array, come twice with the last one being
    // text, or hold one key twice, while tool may be a number. Lines with a trailing comma or
    // broken UTF-8 go through the same comparison.
    for (std::string data : std::vector<std::string>{
             R"({"tool_use_id":"toolu_1","tool":"propose","input":{"start":"2026-03-01","limit":50,"x":[1,2.5,"s",null],"b":{"c":true}}})",
             R"({"input":{"a":1,"a":2,"\u0062":"b"}})",
             R"({"input":[1],"tool":7})",
             R"({"input":{"a":1},"input":"x","tool":"t","tool":"u"})",
             R"({"input":{"n":18446744073709551615,"m":-1,"f":1.5e300}})",
             R"({"input":{"a":1},})",
             "{\"tool\":\"\xC3\"}",
             "{\"input\":{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}}",
             "{}",
         })
        lines.emplace_back("tool_call_start", std::move(data));
    // Mostly about ok: given as text, repeated with null or with the opposite value, or misspelt
    // as tru and falsey, where a check of the first letters alone would be fooled.
    for (std::string data : std::vector<std::string>{
             R"({"tool_use_id":"toolu_1","ok":true,"preview":"已写入 1 条"})",
             R"({"ok":false})",
             R"({"ok":"false","preview":3})",
             R"({"ok":false,"ok":null})",
             R"({"ok":true,"ok":false,"preview":"a","preview":"b"})",
             R"({"ok":tru})",
             R"({"ok":falsey})",
             R"({"ok":true} x)",
             "{\"ok\":true}\0"s,
             R"({"x":{"y":[]},"ok":false})",
         })
        lines.emplace_back("tool_result", std::move(data));

    for (const auto& [name, data] : lines) {
        // Shortened because the deeply nested lines hold more than 1200 characters, which would
        // bury the message.
        SCOPED_TRACE(name + ": " + data.substr(0, 120));
        // Stays empty if the parser throws DecodeError, if the data is not an object or if
        // parseSSEEvent returns nothing. In each of these cases the reader must stay silent too.
        std::vector<AgentEvent> expected;
        try {
            const Json obj = json::parse(QByteArray::fromStdString(data));
            // An array such as [{"a":1}] is valid JSON and parses without an error, so it has to
            // be sorted out here.
            if (obj.is_object())
                if (auto event = SSEEventReader::parseSSEEvent(name, obj))
                    expected.push_back(std::move(*event));
        } catch (const DecodeError&) {
        }
        // The data goes in as raw bytes behind its event line, so the reader itself decides
        // whether it needs a tree.
        EXPECT_EQ(readAll({"event: " + name + "\ndata: " + data + "\n"}), expected);
    }
}

} // namespace
} // namespace kovalt
