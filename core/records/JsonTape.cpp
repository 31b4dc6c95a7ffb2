// SPDX-License-Identifier: MIT
#include "core/records/JsonTape.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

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

namespace {

// Length of the well-formed UTF-8 sequence at `p` (no overlong forms, no surrogates, nothing above
// U+10FFFF: the parser's table), or 0.
std::size_t tapeUtf8Length(const unsigned char* p, const unsigned char* end)
{
    const auto at = [&](std::size_t k) { return p + k < end ? p[k] : 0; };
    const auto continues = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
    const unsigned char c = p[0];
    if (c >= 0xC2 && c <= 0xDF)
        return continues(at(1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char c1 = at(1);
        const bool ok1 = c == 0xE0 ? (c1 >= 0xA0 && c1 <= 0xBF) : c == 0xED ? (c1 >= 0x80 && c1 <= 0x9F) : continues(c1);
        return ok1 && continues(at(2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char c1 = at(1);
        const bool ok1 = c == 0xF0 ? (c1 >= 0x90 && c1 <= 0xBF) : c == 0xF4 ? (c1 >= 0x80 && c1 <= 0x8F) : continues(c1);
        return ok1 && continues(at(2)) && continues(at(3)) ? 4 : 0;
    }
    return 0;
}

int tapeHexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

//! A digit 1–9 before the exponent: the number is not a written zero.
bool hasNonZeroDigit(const unsigned char* begin, const unsigned char* end)
{
    for (const unsigned char* p = begin; p < end && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '1' && *p <= '9')
            return true;
    return false;
}

} // namespace

//! Reads well-formed JSON text several times faster than the full parser, into the same tokens.
//! It gives up on anything else (malformed text, a byte order mark, NUL bytes, nesting beyond the
//! limit, a number it cannot convert exactly as the parser does), and the full parser then reads
//! the text from the start and gives its verdict.
class QuickTapeReader {
public:
    QuickTapeReader(const QByteArray& bytes, TapeBuilder& builder)
        : m_begin(reinterpret_cast<const unsigned char*>(bytes.constData())), m_p(m_begin), m_end(m_p + bytes.size()),
          m_builder(builder)
    {
    }

    bool read()
    {
        if (!value(0))
            return false;
        skipBlanks();
        return m_p == m_end;
    }

private:
    static constexpr int kMaxDepth = 512;

    void skipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool literal(std::string_view word)
    {
        if (std::size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            return false;
        m_p += word.size();
        return true;
    }

    bool value(int depth)
    {
        skipBlanks();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"': return string(Tape::Kind::String);
        case 't': return literal("true") && m_builder.boolean(true);
        case 'f': return literal("false") && m_builder.boolean(false);
        case 'n': return literal("null") && m_builder.null();
        default: return number();
        }
    }

    bool object(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        m_builder.start_object(0);
        skipBlanks();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return m_builder.end_object();
        }
        for (;;) {
            skipBlanks();
            if (m_p == m_end || *m_p != '"')
                return false;
            m_builder.startKey();
            if (!string(Tape::Kind::Key))
                return false;
            skipBlanks();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            if (!value(depth))
                return false;
            skipBlanks();
            if (m_p == m_end)
                return false;
            if (*m_p == '}') {
                ++m_p;
                return m_builder.end_object();
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    bool array(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        m_builder.start_array(0);
        skipBlanks();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return m_builder.end_array();
        }
        for (;;) {
            if (!value(depth))
                return false;
            skipBlanks();
            if (m_p == m_end)
                return false;
            if (*m_p == ']') {
                ++m_p;
                return m_builder.end_array();
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    //! The string at its opening quote, as a string or a key: where it stands in the input when it
    //! has no escapes, else decoded.
    bool string(Tape::Kind kind)
    {
        const unsigned char* begin = ++m_p;
        while (m_p < m_end) {
            const unsigned char c = *m_p;
            if (c == '"') {
                ++m_p;
                return m_builder.addInputText(kind, std::size_t(begin - m_begin), std::size_t(m_p - 1 - begin));
            }
            if (c == '\\') {
                m_buffer.assign(reinterpret_cast<const char*>(begin), std::size_t(m_p - begin));
                return escapedString() && m_builder.addText(kind, m_buffer);
            }
            if (!plainCharacter())
                return false;
        }
        return false;
    }

    //! Steps over one unescaped character of a string, if it may stand there.
    bool plainCharacter()
    {
        const unsigned char c = *m_p;
        if (c < 0x20)
            return false;
        if (c < 0x80) {
            ++m_p;
            return true;
        }
        const std::size_t n = tapeUtf8Length(m_p, m_end);
        m_p += n;
        return n != 0;
    }

    //! The rest of a string with escapes, decoded into the buffer.
    bool escapedString()
    {
        while (m_p < m_end) {
            const unsigned char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c != '\\') {
                const unsigned char* from = m_p;
                if (!plainCharacter())
                    return false;
                m_buffer.append(reinterpret_cast<const char*>(from), std::size_t(m_p - from));
                continue;
            }
            if (++m_p == m_end)
                return false;
            switch (*m_p++) {
            case '"': m_buffer += '"'; break;
            case '\\': m_buffer += '\\'; break;
            case '/': m_buffer += '/'; break;
            case 'b': m_buffer += '\b'; break;
            case 'f': m_buffer += '\f'; break;
            case 'n': m_buffer += '\n'; break;
            case 'r': m_buffer += '\r'; break;
            case 't': m_buffer += '\t'; break;
            case 'u': {
                const int unit = codeUnit();
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                    return false;
                char32_t cp = char32_t(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) { // a pair's first half: "\u" and the second must follow
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    const int low = codeUnit();
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                }
                appendUtf8(m_buffer, cp);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    //! The four hex digits after "\u", or -1.
    int codeUnit()
    {
        if (m_end - m_p < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = tapeHexDigit(*m_p++);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    bool digits()
    {
        const unsigned char* from = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > from;
    }

    bool number()
    {
        const unsigned char* begin = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end)
            return false;
        if (*m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        bool whole = true;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
            whole = false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
            whole = false;
        }
        const char* first = reinterpret_cast<const char*>(begin);
        const char* last = reinterpret_cast<const char*>(m_p);
        // The parser keeps a whole number as an integer while it fits, signed when negative; what
        // does not fit, and what would round to zero or infinity, is left to it.
        if (whole && negative) {
            std::int64_t v = 0;
            const auto [end, ec] = std::from_chars(first, last, v);
            return ec == std::errc() && end == last && m_builder.number_integer(v);
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto [end, ec] = std::from_chars(first, last, v);
            return ec == std::errc() && end == last && m_builder.number_unsigned(v);
        }
        double v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last || !std::isfinite(v) || (v == 0 && hasNonZeroDigit(begin, m_p)))
            return false;
        return m_builder.addFloat(v);
    }

    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
    TapeBuilder& m_builder;
    std::string m_buffer;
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
    const std::string_view text = tape.text(at);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace kovalt::json
