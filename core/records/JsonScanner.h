// SPDX-License-Identifier: MIT
// The lexer of the quick JSON readers (the tape's, and the one that reads records straight from the
// text). It takes only what it reads exactly as the full parser does — well-formed values, strict
// UTF-8, numbers it can convert as the parser would — and says no to anything else; the caller
// then leaves the whole text to the parser, whose verdict and message count.
#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kovalt::json {

class Scanner {
public:
    //! Containers nested deeper are left to the parser, which refuses them.
    static constexpr int kMaxDepth = 512;

    explicit Scanner(const QByteArray& bytes) : Scanner(std::string_view(bytes.constData(), std::size_t(bytes.size()))) {}
    explicit Scanner(std::string_view text)
        : m_begin(reinterpret_cast<const unsigned char*>(text.data())), m_p(m_begin), m_end(m_p + text.size())
    {
    }
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    //! A string's or key's text.
    struct Text {
        std::string_view bytes; //!< in the input, or in the scanner's buffer until the next text
        bool ascii = true;      //!< no byte above 0x7F
        bool decoded = false;   //!< had escapes: the bytes are the scanner's
    };
    //! A number as the parser keeps it: negative whole numbers signed, other whole numbers unsigned.
    struct Number {
        enum class Kind : std::uint8_t { Integer, Unsigned, Float } kind = Kind::Integer;
        std::uint64_t bits = 0; //!< the int64, uint64 or double, by kind

        std::int64_t integer() const { return std::bit_cast<std::int64_t>(bits); }
        double number() const { return std::bit_cast<double>(bits); }
    };

    //! Steps over blanks; the next byte, or 0 at the end.
    [[gnu::always_inline]] unsigned char peek()
    {
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
        return m_p < m_end ? *m_p : 0;
    }
    //! Steps over `c` after blanks, if it comes next.
    [[gnu::always_inline]] bool consume(char c)
    {
        if (peek() != static_cast<unsigned char>(c))
            return false;
        ++m_p;
        return true;
    }
    //! Only blanks remain.
    bool atEnd()
    {
        peek();
        return m_p == m_end;
    }
    //! Steps over the opening `bracket` of a container enclosed by `depth` others.
    bool enter(char bracket, int depth)
    {
        return depth < kMaxDepth && consume(bracket);
    }
    //! Steps over the word, if it comes next.
    bool literal(std::string_view word);
    //! The string at the next byte, which must be its opening quote.
    bool text(Text& out);
    //! The number at the next byte.
    bool number(Number& out);
    //! The text as a QString. In a long body, equal short texts share one: a ledger repeats its
    //! dates, currencies and categories row after row, and each copy would be an allocation.
    QString string(const Text& t);
    //! Steps over the value enclosed by `depth` containers.
    bool skipValue(int depth);
    //! The value enclosed by `depth` containers, as a tree.
    bool tree(nlohmann::json& out, int depth);

    //! Bytes read so far, and bytes left.
    std::size_t position() const { return std::size_t(m_p - m_begin); }
    std::size_t remaining() const { return std::size_t(m_end - m_p); }
    //! Where a text that is not decoded begins in the input.
    std::size_t offset(std::string_view inInput) const
    {
        return std::size_t(reinterpret_cast<const unsigned char*>(inInput.data()) - m_begin);
    }

private:
    static bool isBlank(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    bool escapedText(const unsigned char* begin, Text& out);
    int codeUnit();

    //! The last texts made, by a hash of their bytes.
    struct SharedTexts {
        static constexpr std::size_t kSlots = 256;
        static constexpr std::size_t kMaxBytes = 32; // a date, a currency, a category, a short name
        //! Bodies shorter than this have too few repeats to pay for the table.
        static constexpr std::ptrdiff_t kMinBody = 4096;

        struct Slot {
            std::uint8_t size = kMaxBytes + 1; // matches no text
            char bytes[kMaxBytes];
            QString text;
        };
        std::array<Slot, kSlots> recent;
    };

    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
    std::string m_buffer;
    std::unique_ptr<SharedTexts> m_shared;
};

//! The bytes are well-formed UTF-8 by the parser's table: no overlong forms, no surrogates, nothing
//! above U+10FFFF, no sequence cut by the end.
bool validUtf8(const unsigned char* p, const unsigned char* end);

namespace detail {
//! The first closing quote, backslash or control character from `p` on, or `end`; `high` gathers
//! the bytes above 0x7F before it.
inline const unsigned char* textStop(const unsigned char* p, const unsigned char* end, unsigned& high)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
        const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
        const auto stop = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
        const auto above = unsigned(_mm_movemask_epi8(v));
        if (stop) {
            const int at = std::countr_zero(stop);
            high |= above & ((1u << at) - 1);
            return p + at;
        }
        high |= above;
    }
#endif
    for (; p < end && *p != '"' && *p != '\\' && *p >= 0x20; ++p)
        high |= *p & 0x80;
    return p;
}
} // namespace detail

inline bool Scanner::text(Text& out)
{
    const unsigned char* const begin = ++m_p;
    unsigned high = 0;
    const unsigned char* const stop = detail::textStop(begin, m_end, high);
    if (stop == m_end || *stop < 0x20 || (high && !validUtf8(begin, stop)))
        return false;
    m_p = stop;
    if (*stop == '\\')
        return escapedText(begin, out);
    out.bytes = std::string_view(reinterpret_cast<const char*>(begin), std::size_t(stop - begin));
    out.ascii = high == 0;
    out.decoded = false;
    ++m_p;
    return true;
}

} // namespace kovalt::json
