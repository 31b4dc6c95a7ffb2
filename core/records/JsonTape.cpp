// SPDX-License-Identifier: MIT
#include "core/records/JsonTape.h"

#include "core/records/JsonScanner.h"

#include <bit>

namespace kovalt::json {

//! Lays the tokens down as a parser meets the values; a container's token learns its end and size
//! when it closes. Takes the full parser's events, or the quick reader's.
class TapeBuilder {
public:
    explicit TapeBuilder(Tape& tape) : m_tape(tape) {}

    bool null() { return add(Tape::Kind::Null, 0, 0); }
    bool boolean(bool value) { return add(Tape::Kind::Boolean, 0, value ? 1 : 0); }
    bool number_integer(std::int64_t value) { return add(Tape::Kind::Integer, 0, std::bit_cast<std::uint64_t>(value)); }
    bool number_unsigned(std::uint64_t value) { return add(Tape::Kind::Unsigned, 0, value); }
    bool number_float(double value, const std::string&) { return addFloat(value); }
    bool string(std::string& value) { return addText(Tape::Kind::String, value); }
    bool binary(Json::binary_t&) { return false; } // JSON text has none
    bool start_object(std::size_t) { return open(Tape::Kind::Object); }
    bool key(std::string& value) { return addKey(value); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Tape::Kind::Array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        m_error = e.what();
        return false;
    }

    bool addFloat(double value) { return add(Tape::Kind::Float, 0, std::bit_cast<std::uint64_t>(value)); }
    bool addKey(std::string_view text)
    {
        startKey();
        return addText(Tape::Kind::Key, text);
    }
    void startKey()
    {
        ++m_tape.m_tokens[m_open.back()].size;
        m_afterKey = true;
    }
    //! A decoded text, kept in the tape.
    bool addText(Tape::Kind kind, std::string_view text)
    {
        const std::size_t offset = m_tape.m_decoded.size();
        m_tape.m_decoded.append(text);
        return add(kind, std::uint32_t(text.size()), offset | Tape::kDecoded);
    }
    //! A text that stands in the input as it is.
    bool addInputText(Tape::Kind kind, std::size_t offset, std::size_t size)
    {
        return add(kind, std::uint32_t(size), offset);
    }
    const std::string& error() const { return m_error; }

private:
    bool add(Tape::Kind kind, std::uint32_t size, std::uint64_t value)
    {
        // A value in an array counts as an element; in an object its key was counted.
        if (kind != Tape::Kind::Key) {
            if (!m_afterKey && !m_open.empty())
                ++m_tape.m_tokens[m_open.back()].size;
            m_afterKey = false;
        }
        m_tape.m_tokens.push_back({kind, size, value});
        return true;
    }
    bool open(Tape::Kind kind)
    {
        add(kind, 0, 0);
        m_open.push_back(m_tape.m_tokens.size() - 1);
        return true;
    }
    bool close()
    {
        m_tape.m_tokens[m_open.back()].value = m_tape.m_tokens.size();
        m_open.pop_back();
        return true;
    }

    Tape& m_tape;
    std::vector<std::size_t> m_open;
    bool m_afterKey = false;
    std::string m_error;
};

//! Reads well-formed JSON text several times faster than the full parser, into the same tokens.
//! It gives up on anything else (malformed text, a byte order mark, NUL bytes, nesting beyond the
//! limit, a number it cannot convert exactly as the parser does), and the full parser then reads
//! the text from the start and gives its verdict.
class QuickTapeReader {
public:
    QuickTapeReader(const QByteArray& bytes, TapeBuilder& builder) : m_scanner(bytes), m_builder(builder) {}

    bool read() { return value(0) && m_scanner.atEnd(); }

private:
    //! The value enclosed by `depth` containers.
    bool value(int depth)
    {
        switch (m_scanner.peek()) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"': return text(Tape::Kind::String);
        case 't': return m_scanner.literal("true") && m_builder.boolean(true);
        case 'f': return m_scanner.literal("false") && m_builder.boolean(false);
        case 'n': return m_scanner.literal("null") && m_builder.null();
        default: return number();
        }
    }

    bool object(int depth)
    {
        if (!m_scanner.enter('{', depth))
            return false;
        m_builder.start_object(0);
        if (m_scanner.consume('}'))
            return m_builder.end_object();
        do {
            if (m_scanner.peek() != '"')
                return false;
            m_builder.startKey();
            if (!text(Tape::Kind::Key) || !m_scanner.consume(':') || !value(depth + 1))
                return false;
        } while (m_scanner.consume(','));
        return m_scanner.consume('}') && m_builder.end_object();
    }

    bool array(int depth)
    {
        if (!m_scanner.enter('[', depth))
            return false;
        m_builder.start_array(0);
        if (m_scanner.consume(']'))
            return m_builder.end_array();
        do {
            if (!value(depth + 1))
                return false;
        } while (m_scanner.consume(','));
        return m_scanner.consume(']') && m_builder.end_array();
    }

    //! A string or a key: where it stands in the input when it has no escapes, else decoded.
    bool text(Tape::Kind kind)
    {
        Scanner::Text t;
        if (!m_scanner.text(t))
            return false;
        if (t.decoded)
            return m_builder.addText(kind, t.bytes);
        return m_builder.addInputText(kind, m_scanner.offset(t.bytes), t.bytes.size());
    }

    bool number()
    {
        Scanner::Number n;
        if (!m_scanner.number(n))
            return false;
        switch (n.kind) {
        case Scanner::Number::Kind::Integer: return m_builder.number_integer(n.integer());
        case Scanner::Number::Kind::Unsigned: return m_builder.number_unsigned(n.bits);
        case Scanner::Number::Kind::Float: return m_builder.addFloat(n.number());
        }
        return false;
    }

    Scanner m_scanner;
    TapeBuilder& m_builder;
};

Tape Tape::parse(const QByteArray& bytes)
{
    Tape tape;
    tape.m_input = bytes;
    tape.m_tokens.reserve(std::size_t(bytes.size()) / 8 + 1);
    {
        TapeBuilder builder(tape);
        if (QuickTapeReader(bytes, builder).read())
            return tape;
    }
    // Left to the full parser: it reads the text again from the start, and refuses it with the
    // message a tree parse gives, or reads what the quick reader would not.
    tape.m_tokens.clear();
    tape.m_decoded.clear();
    detail::checkRawText(bytes);
    TapeBuilder builder(tape);
    if (!Json::sax_parse(bytes.cbegin(), bytes.cend(), &builder))
        fail("malformed JSON: " + builder.error());
    return tape;
}

Json Tape::tree(std::size_t at) const
{
    const Token& t = m_tokens[at];
    switch (t.kind) {
    case Kind::Null: return nullptr;
    case Kind::Boolean: return t.value != 0;
    case Kind::Integer: return std::bit_cast<std::int64_t>(t.value);
    case Kind::Unsigned: return t.value;
    case Kind::Float: return std::bit_cast<double>(t.value);
    case Kind::String:
    case Kind::Key: return std::string(text(at));
    case Kind::Array: {
        Json out = Json::array();
        out.get_ref<Json::array_t&>().reserve(t.size);
        forEachElement(at, [&](std::size_t element) { out.push_back(tree(element)); });
        return out;
    }
    case Kind::Object: {
        Json out = Json::object();
        forEachMember(at, [&](std::string_view key, std::size_t value) { out[std::string(key)] = tree(value); });
        return out;
    }
    }
    return nullptr;
}

std::string_view Tape::typeName(std::size_t at) const
{
    switch (kind(at)) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "boolean";
    case Kind::String:
    case Kind::Key: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
    case Kind::Integer:
    case Kind::Unsigned:
    case Kind::Float: return "number";
    }
    return "unsupported value";
}

void failKind(std::string_view got, std::string_view expected)
{
    fail("expected " + std::string(expected) + ", got " + std::string(got));
}

QString Codec<QString>::readTape(const Tape& tape, std::size_t at)
{
    if (tape.kind(at) != Tape::Kind::String)
        failKind(tape.typeName(at), "string");
    return utf8Text(tape.text(at));
}

} // namespace kovalt::json
