// SPDX-License-Identifier: MIT
#include "core/records/JsonScanner.h"

#include "core/records/Json.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kovalt::json {

namespace {

// Length of the well-formed UTF-8 sequence at `p` (no overlong forms, no surrogates, nothing above
// U+10FFFF: the parser's table), or 0.
std::size_t utf8Length(const unsigned char* p, const unsigned char* end)
{
    // Past the end this yields 0, which no range below accepts, so a sequence cut off by the end
    // fails without a length check of its own.
    const auto at = [&](std::size_t k) { return p + k < end ? p[k] : 0; };
    const auto continues = [](unsigned char c) { return c >= 0x80 && c <= 0xBF; };
    const unsigned char c = p[0];
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, so the range begins at
    // 0xC2; a stray continuation byte matches no branch and falls through to 0.
    if (c >= 0xC2 && c <= 0xDF)
        return continues(at(1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned char c1 = at(1);
        // After 0xE0 a second byte below 0xA0 would encode something under U+0800 (overlong);
        // after 0xED one above 0x9F would encode a surrogate.
        const bool ok1 = c == 0xE0 ? (c1 >= 0xA0 && c1 <= 0xBF) : c == 0xED ? (c1 >= 0x80 && c1 <= 0x9F) : continues(c1);
        return ok1 && continues(at(2)) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char c1 = at(1);
        // After 0xF0 a second byte below 0x90 would be overlong (under U+10000); after 0xF4 one
        // above 0x8F would pass U+10FFFF.
        const bool ok1 = c == 0xF0 ? (c1 >= 0x90 && c1 <= 0xBF) : c == 0xF4 ? (c1 >= 0x80 && c1 <= 0x8F) : continues(c1);
        return ok1 && continues(at(2)) && continues(at(3)) ? 4 : 0;
    }
    return 0;
}

int hexDigit(unsigned char c)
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
    // The lead byte carries the length mark and the top bits, each later byte six more bits.
    // U+20AC takes the three-byte branch: 0xE2, 0x82, 0xAC.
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
    // Stops at the exponent because its digits do not make a value non-zero: "0e5" is a written
    // zero, "1e-400" is not.
    for (const unsigned char* p = begin; p < end && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '1' && *p <= '9')
            return true;
    return false;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool validUtf8(const unsigned char* p, const unsigned char* end)
{
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t n = utf8Length(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

Scanner::~Scanner() = default;

namespace {

QString toQString(const Scanner::Text& t)
{
    // Latin-1 and UTF-8 agree below 0x80, so ASCII text can skip UTF-8 decoding. Text that had
    // escapes is marked non-ASCII and goes the other way.
    return t.ascii ? QString::fromLatin1(t.bytes.data(), qsizetype(t.bytes.size())) : utf8Text(t.bytes);
}

} // namespace

QString Scanner::string(const Text& t)
{
    const std::size_t size = t.bytes.size();
    // The body test uses the length of the whole input, not what is left, so the choice stays the
    // same throughout a scan. The size limit also keeps the text within a slot's byte array and
    // its length within a uint8.
    if (size > SharedTexts::kMaxBytes || m_end - m_begin < SharedTexts::kMinBody)
        return toQString(t);
    // Made on first use, so short bodies and those without short texts never allocate the table.
    if (!m_shared)
        m_shared = std::make_unique<SharedTexts>();
    std::uint32_t h = 2166136261u ^ std::uint32_t(size); // FNV-1a
    for (const char c : t.bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Folds the high half of the hash into the low bits, as the modulo by 256 keeps only those.
    // Each hash has just one slot; a different text landing there replaces the old one.
    SharedTexts::Slot& slot = m_shared->recent[(h ^ (h >> 16)) % SharedTexts::kSlots];
    // The full bytes are compared, so a hash collision cannot return the wrong text. Size goes
    // first: a fresh slot's size exceeds the limit, and its unset bytes are never read.
    if (slot.size == size && std::memcmp(slot.bytes, t.bytes.data(), size) == 0)
        return slot.text;
    slot.size = std::uint8_t(size);
    std::memcpy(slot.bytes, t.bytes.data(), size);
    slot.text = toQString(t);
    return slot.text;
}

bool Scanner::literal(std::string_view word)
{
    peek();
    // The length test must precede memcmp, which would otherwise read past the end. What follows
    // the word is not examined here: "nullx" passes and leaves "x" for the next read.
    if (std::size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
        return false;
    m_p += word.size();
    return true;
}

//! The rest of a text from its first backslash (at m_p), decoded into the buffer.
bool Scanner::escapedText(const unsigned char* begin, Text& out)
{
    // Replaces what an earlier escaped text left in the buffer, so any view still held on that
    // text is no longer valid. The caller has already checked this prefix as UTF-8.
    m_buffer.assign(reinterpret_cast<const char*>(begin), std::size_t(m_p - begin));
    while (*m_p != '"') {
        // On each pass m_p stands on a backslash; this steps over it and refuses a text that ends
        // there.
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
            // Catches both bad hex digits (-1) and a second half of a pair with no first half
            // before it.
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                return false;
            char32_t cp = char32_t(unit);
            if (unit >= 0xD800 && unit <= 0xDBFF) { // a pair's first half: "\u" and the second must follow
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                    return false;
                m_p += 2;
                const int low = codeUnit();
                // The -1 of a failed read is also below 0xDC00, so it is refused here too.
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
                // Each half gives ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            }
            appendUtf8(m_buffer, cp);
            break;
        }
        default: return false;
        }
        // The plain run up to the next escape or closing quote. It can be validated alone, since a
        // backslash is never part of a multi-byte sequence.
        const unsigned char* const from = m_p;
        unsigned high = 0;
        m_p = detail::textStop(from, m_end, high);
        // The end test comes first because the next one dereferences m_p. Past this line m_p is on
        // a quote or a backslash, which the loop condition relies on.
        if (m_p == m_end || *m_p < 0x20 || (high && !validUtf8(from, m_p)))
            return false;
        m_buffer.append(reinterpret_cast<const char*>(from), std::size_t(m_p - from));
    }
    ++m_p;
    out.bytes = m_buffer;
    out.ascii = false;
    out.decoded = true;
    return true;
}

//! The four hex digits after "\u", or -1.
int Scanner::codeUnit()
{
    // One check covers the four reads below. On a bad digit m_p has already moved, which is
    // harmless as escapedText then gives up.
    if (m_end - m_p < 4)
        return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(*m_p++);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool Scanner::number(Number& out)
{
    peek();
    const unsigned char* const begin = m_p;
    // Scans with a local pointer; m_p moves past the number only once it has been converted.
    const unsigned char* p = m_p;
    const bool negative = p < m_end && *p == '-';
    if (negative)
        ++p;
    if (p == m_end || !isDigit(*p))
        return false;
    // Whole numbers of up to 18 digits cannot overflow: added up here.
    std::uint64_t whole = 0;
    const unsigned char* const digits = p;
    // A leading zero ends the whole part, so "012" reads as 0 and leaves "12", which no comma or
    // closing bracket matches.
    if (*p == '0') {
        ++p;
    } else {
        for (; p < m_end && isDigit(*p); ++p)
            whole = whole * 10 + (*p - '0');
    }
    // The largest 18-digit number, 10^18 - 1, is below 2^63, so it fits signed and unsigned alike.
    // For longer ones the sum may have wrapped and is not used.
    const bool fits = p - digits <= 18;
    bool isWhole = true;
    if (p < m_end && *p == '.') {
        const unsigned char* const fraction = ++p;
        while (p < m_end && isDigit(*p))
            ++p;
        if (p == fraction)
            return false;
        isWhole = false;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        const unsigned char* const exponent = p;
        while (p < m_end && isDigit(*p))
            ++p;
        if (p == exponent)
            return false;
        isWhole = false;
    }
    const char* const first = reinterpret_cast<const char*>(begin);
    const char* const last = reinterpret_cast<const char*>(p);
    // The parser keeps a whole number as an integer while it fits, signed when negative; what
    // does not fit, and what would round to zero or infinity, is left to it.
    if (isWhole && fits) {
        // The sign alone decides the kind: "-0" becomes an Integer 0, "0" an Unsigned 0.
        out.kind = negative ? Number::Kind::Integer : Number::Kind::Unsigned;
        out.bits = negative ? std::bit_cast<std::uint64_t>(-std::int64_t(whole)) : whole;
    } else if (isWhole && negative) {
        std::int64_t v = 0;
        // Nineteen digits or more may still fit: -9223372036854775808 is accepted, one lower is
        // reported out of range and refused.
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last)
            return false;
        out.kind = Number::Kind::Integer;
        out.bits = std::bit_cast<std::uint64_t>(v);
    } else if (isWhole) {
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last)
            return false;
        out.kind = Number::Kind::Unsigned;
        out.bits = v;
    } else {
        double v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        // "0.0" passes, while "1e-400" is refused because a non-zero digit was written.
        if (ec != std::errc() || end != last || !std::isfinite(v) || (v == 0 && hasNonZeroDigit(begin, p)))
            return false;
        out.kind = Number::Kind::Float;
        out.bits = std::bit_cast<std::uint64_t>(v);
    }
    m_p = p;
    return true;
}

bool Scanner::skipValue(int depth)
{
    // Skipped values are held to the same grammar as kept ones, so an error inside an ignored key
    // still fails the read. The depth limit in enter also bounds this recursion.
    switch (peek()) {
    case '{':
        if (!enter('{', depth))
            return false;
        if (consume('}'))
            return true;
        do {
            Text key;
            if (peek() != '"' || !text(key) || !consume(':') || !skipValue(depth + 1))
                return false;
        } while (consume(','));
        return consume('}');
    case '[':
        if (!enter('[', depth))
            return false;
        if (consume(']'))
            return true;
        do {
            // After a comma a value must follow: in "[1,]" the bracket reaches the number case and
            // is refused.
            if (!skipValue(depth + 1))
                return false;
        } while (consume(','));
        return consume(']');
    case '"': {
        Text t;
        return text(t);
    }
    case 't': return literal("true");
    case 'f': return literal("false");
    case 'n': return literal("null");
    // Also reached at the end of the input, where peek gives 0 and number finds no digit.
    default: {
        Number n;
        return number(n);
    }
    }
}

bool Scanner::tree(nlohmann::json& out, int depth)
{
    switch (peek()) {
    case '{':
        if (!enter('{', depth))
            return false;
        // Set before the emptiness test so that "{}" yields an empty object, not null. On a false
        // return out may hold a partial tree.
        out = nlohmann::json::object();
        if (consume('}'))
            return true;
        do {
            Text key;
            if (peek() != '"' || !text(key))
                return false;
            // Copied because reading the value may decode another escaped text into the shared
            // buffer, overwriting the bytes this key points to.
            std::string name(key.bytes);
            nlohmann::json value;
            if (!consume(':') || !tree(value, depth + 1))
                return false;
            out[name] = std::move(value); // the last of repeated keys, as the parser keeps them
        } while (consume(','));
        return consume('}');
    case '[':
        if (!enter('[', depth))
            return false;
        out = nlohmann::json::array();
        if (consume(']'))
            return true;
        do {
            nlohmann::json value;
            if (!tree(value, depth + 1))
                return false;
            out.push_back(std::move(value));
        } while (consume(','));
        return consume(']');
    case '"': {
        Text t;
        if (!text(t))
            return false;
        out = std::string(t.bytes);
        return true;
    }
    case 't':
        out = true;
        return literal("true");
    case 'f':
        out = false;
        return literal("false");
    case 'n':
        out = nullptr;
        return literal("null");
    default: {
        Number n;
        if (!number(n))
            return false;
        // Assigning the matching C++ type keeps the number's kind in the tree: signed, unsigned or
        // floating.
        switch (n.kind) {
        case Number::Kind::Integer: out = n.integer(); break;
        case Number::Kind::Unsigned: out = n.bits; break;
        case Number::Kind::Float: out = n.number(); break;
        }
        return true;
    }
    }
}

} // namespace kovalt::json
