// SPDX-License-Identifier: MIT
// A U+FEFF that begins a string or a key is a character of its text: every decoder keeps it, as
// written or escaped, at any depth. Only a byte order mark before the whole body is skipped.
#include "core/chat/SSEEventReader.h"
#include "core/records/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kovalt {
namespace {
// Named apart: a unity build puts other tests' helpers into the same unnamed namespace.
namespace leadingmark {

struct Part {
    QString text;

    static auto jsonFields() { return json::fields(json::field("text", &Part::text)); }
    bool operator==(const Part&) const = default;
};

struct Sample {
    std::optional<QString> text;
    std::optional<std::map<QString, std::int64_t>> input;
    std::optional<std::vector<Part>> parts;

    static auto jsonFields()
    {
        return json::fields(json::field("text", &Sample::text), json::field("input", &Sample::input),
                            json::field("parts", &Sample::parts));
    }
};

//! Where the case's text stands in its body.
enum class Where { Value, Key, Nested, Document };

std::optional<QString> textOf(const Sample& s, Where where)
{
    switch (where) {
    case Where::Value:
        return s.text;
    case Where::Key:
        return s.input && s.input->size() == 1 ? std::optional(s.input->begin()->first) : std::nullopt;
    case Where::Nested:
        return s.parts && s.parts->size() == 1 ? std::optional(s.parts->front().text) : std::nullopt;
    case Where::Document:
        break;
    }
    return std::nullopt;
}

std::optional<QString> textOf(const AnyCodableValue& v, Where where)
{
    const auto member = [](const AnyCodableValue* object, const char* key) -> const AnyCodableValue* {
        if (!object || !object->dict())
            return nullptr;
        const auto found = object->dict()->find(QString::fromLatin1(key));
        return found == object->dict()->end() ? nullptr : &found->second;
    };
    const AnyCodableValue* at = &v;
    if (where == Where::Value) {
        at = member(at, "text");
    } else if (where == Where::Key) {
        const AnyCodableValue* input = member(at, "input");
        return input && input->dict() && input->dict()->size() == 1 ? std::optional(input->dict()->begin()->first)
                                                                    : std::nullopt;
    } else if (where == Where::Nested) {
        const AnyCodableValue* parts = member(at, "parts");
        at = parts && parts->array() && parts->array()->size() == 1 ? member(&parts->array()->front(), "text") : nullptr;
    }
    return at && at->string() ? std::optional(*at->string()) : std::nullopt;
}

//! The body read straight from its text; none when that reader leaves it to the token list.
template <class T>
std::optional<T> direct(const QByteArray& body)
{
    json::Scanner scanner(body);
    T out{};
    if (json::detail::readDirect(scanner, out, 0) && scanner.atEnd())
        return out;
    return std::nullopt;
}

template <class T>
std::optional<T> fromTape(const QByteArray& body)
{
    return json::readTape<T>(json::Tape::parse(body), 0);
}

template <class T>
std::optional<T> fromTree(const QByteArray& body)
{
    return json::read<T>(json::parse(body));
}

template <class T>
std::optional<T> decoded(const QByteArray& body)
{
    return decode<T>(body);
}

template <std::optional<Sample> (*asSample)(const QByteArray&), std::optional<QString> (*asText)(const QByteArray&)>
std::optional<QString> typed(const QByteArray& body, Where where)
{
    if (where == Where::Document)
        return asText(body);
    const std::optional<Sample> sample = asSample(body);
    return sample ? textOf(*sample, where) : std::nullopt;
}

//! The agent stream's reading of the body made one event: a "text_delta" of its text, else a
//! "tool_call_start" whose input holds the body's key, or the body itself.
std::optional<QString> agentStream(const QByteArray& body, Where where)
{
    const QByteArray members = where == Where::Value   ? R"("type":"text_delta",)" + body.mid(1)
                               : where == Where::Key ? R"("type":"tool_call_start","tool":"t",)" + body.mid(1)
                                                     : R"("type":"tool_call_start","tool":"t","input":)" + body + "}";
    const QByteArray event = "data: {" + members + "\n\n";
    SSEEventReader reader;
    std::vector<AgentEvent> events;
    reader.feed(std::string_view(event.constData(), std::size_t(event.size())), events);
    if (events.size() != 1)
        return std::nullopt;
    if (const auto* delta = std::get_if<agent::TextDelta>(&events.front()))
        return delta->text;
    const auto* call = std::get_if<agent::ToolCallStart>(&events.front());
    if (!call)
        return std::nullopt;
    if (where == Where::Key)
        return call->input.size() == 1 ? std::optional(call->input.begin()->first) : std::nullopt;
    const auto parts = call->input.count(QStringLiteral("parts")) ? call->input.at(QStringLiteral("parts")).arrayValue()
                                                                   : std::nullopt;
    const auto part = parts && parts->size() == 1 ? parts->front().objectValue() : std::nullopt;
    return part && part->count(QStringLiteral("text")) ? part->at(QStringLiteral("text")).stringValue() : std::nullopt;
}

struct Decoder {
    const char* name;
    std::function<std::optional<QString>(const QByteArray&, Where)> read;
    bool leavesBodyMark = false; //!< gives up on a body that starts with a mark (another reader takes it)
    bool readsDocuments = true;  //!< reads a whole document, not an event's members
};

TEST(JsonDecoders, AU_FEFFThatBeginsAStringOrAKeyIsKeptByEveryDecoder)
{
    struct Case {
        const char* name;
        Where where;
        QByteArray body;   //!< "@" stands for the mark
        const char* text;  //!< what the decoder must give, "@" for U+FEFF
        bool bodyMark;     //!< a byte order mark before the whole body, which is skipped
    };
    const std::vector<Case> cases = {
        {"a string value", Where::Value, R"({"text":"@午饭"})", "@午饭", false},
        {"a string value that is marks alone", Where::Value, R"({"text":"@@"})", "@@", false},
        {"a mark inside a value", Where::Value, R"({"text":"午@饭"})", "午@饭", false},
        {"a key", Where::Key, R"({"input":{"@a":1}})", "@a", false},
        {"a string nested in a list", Where::Nested, R"({"parts":[{"text":"@@x"}]})", "@@x", false},
        {"a document that is one string", Where::Document, R"("@x")", "@x", false},
        {"a body after its byte order mark", Where::Value, R"({"text":"x"})", "x", true},
        {"a string value after the body's mark", Where::Value, R"({"text":"@y"})", "@y", true},
        {"a document that is one string after the body's mark", Where::Document, R"("@x")", "@x", true},
    };
    const std::vector<Decoder> decoders = {
        {"straight from the text", typed<direct<Sample>, direct<QString>>, true},
        {"the token list", typed<fromTape<Sample>, fromTape<QString>>},
        {"the tree", typed<fromTree<Sample>, fromTree<QString>>},
        {"decode", typed<decoded<Sample>, decoded<QString>>},
        {"a dynamic value", [](const QByteArray& body, Where where) { return textOf(decode<AnyCodableValue>(body), where); }},
        {"the agent stream", agentStream, false, false},
    };
    const QString mark(QChar(0xFEFF));
    for (const char* written : {"\xEF\xBB\xBF", "\\ufeff"}) {
        for (const Case& c : cases) {
            QByteArray body = c.body;
            body.replace("@", written);
            if (c.bodyMark)
                body.prepend("\xEF\xBB\xBF");
            const QString expected = QString::fromUtf8(c.text).replace(u'@', mark);
            for (const Decoder& d : decoders) {
                if (!d.readsDocuments && (c.bodyMark || c.where == Where::Document))
                    continue;
                SCOPED_TRACE(std::string(d.name) + ", " + c.name + ", written " + (written[0] == '\\' ? "escaped" : "as it is"));
                std::optional<QString> got;
                EXPECT_NO_THROW(got = d.read(body, c.where));
                if (c.bodyMark && d.leavesBodyMark)
                    EXPECT_EQ(got, std::nullopt);
                else
                    EXPECT_EQ(got, expected);
            }
        }
    }
}

} // namespace leadingmark
} // namespace
} // namespace kovalt
