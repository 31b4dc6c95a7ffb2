// SPDX-License-Identifier: MIT
#include "app/kit/theme/ColorText.h"

#include <cstdint>

namespace kovalt {
namespace {

// Turns colour texts into RgbColor and back. The lenient reader and the stricter check for saving
// share one ASCII digit test, so full-width and other Unicode digits fail in both, and a text
// written by hexText passes both.
int asciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<RgbColor> parseHexColor(QStringView text)
{
    if (text.startsWith(u'#'))
        text = text.mid(1);
    if (text.size() != 6)
        return std::nullopt;
    // The standard unsigned parse takes one sign: "+" before the digits, "-" only for a zero value.
    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        // The sign has used up one of the six characters, so five digits follow: "+12345" reads as
        // 0x012345, which gives red 1, green 35 and blue 69.
        text = text.mid(1);
    }
    std::uint32_t value = 0;
    for (QChar c : text) {
        const int digit = asciiHexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + std::uint32_t(digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    return RgbColor{std::uint8_t((value >> 16) & 0xFF), std::uint8_t((value >> 8) & 0xFF), std::uint8_t(value & 0xFF)};
}

bool isValidHex(QStringView text)
{
    // Blanks are trimmed for this check alone: " #1A2B3C" passes here, yet parseHexColor refuses
    // it until the caller has trimmed it.
    const QString trimmed = trimBlanks(text.toString());
    if (trimmed.size() != 7 || trimmed.front() != u'#')
        return false;
    for (qsizetype i = 1; i < trimmed.size(); ++i) {
        if (asciiHexDigit(trimmed[i]) < 0)
            return false;
    }
    return true;
}

QString hexText(RgbColor color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red, 2, 16, QLatin1Char('0'))
        .arg(color.green, 2, 16, QLatin1Char('0'))
        .arg(color.blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace kovalt
