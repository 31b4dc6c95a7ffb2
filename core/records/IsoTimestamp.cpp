// SPDX-License-Identifier: MIT
#include "core/records/IsoTimestamp.h"

#include <QTimeZone>

namespace kovalt {

namespace {

// Only ASCII digits pass, because the callers compute a value as the code unit minus u'0'; a digit
// of another script would give a wrong number.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Walks the text left to right; every read either consumes exactly what it expects or fails.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }

    // The position moves only after all `count` characters prove to be digits, so a failed read
    // consumes nothing.
    std::optional<int> digits(qsizetype count)
    {
        // Checked before indexing, so the loop cannot read past the end of the view.
        if (m_text.size() - m_pos < count)
            return std::nullopt;
        int value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const QChar c = m_text[m_pos + i];
            if (!isAsciiDigit(c))
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        m_pos += count;
        return value;
    }

    // A mismatch or the end of the text leaves the position alone, so callers can test
    // alternatives in turn, as with 'Z', '+' and '-'.
    bool skip(char16_t c)
    {
        if (atEnd() || m_text[m_pos].unicode() != c)
            return false;
        ++m_pos;
        return true;
    }

    //! One or more digits; returns milliseconds, cutting finer digits.
    std::optional<int> fraction()
    {
        int ms = 0;
        qsizetype count = 0;
        while (!atEnd() && isAsciiDigit(m_text[m_pos])) {
            // Digits past the third are consumed but not added, which keeps `ms` at 999 or less
            // however long the fraction is.
            if (count < 3)
                ms = ms * 10 + (m_text[m_pos].unicode() - u'0');
            ++count;
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        // Scales short fractions up to milliseconds: ".5" gives 5, then 50, then 500.
        for (qsizetype i = count; i < 3; ++i)
            ms *= 10;
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<QDateTime> parseIsoTimestamp(QStringView text)
{
    Cursor c(text);
    const auto year = c.digits(4);
    if (!year || !c.skip(u'-'))
        return std::nullopt;
    const auto month = c.digits(2);
    if (!month || !c.skip(u'-'))
        return std::nullopt;
    const auto day = c.digits(2);
    if (!day || !c.skip(u'T'))
        return std::nullopt;
    const auto hour = c.digits(2);
    if (!hour || !c.skip(u':'))
        return std::nullopt;
    const auto minute = c.digits(2);
    if (!minute || !c.skip(u':'))
        return std::nullopt;
    const auto second = c.digits(2);
    if (!second)
        return std::nullopt;
    int ms = 0;
    if (c.skip(u'.')) {
        const auto f = c.fraction();
        if (!f)
            return std::nullopt;
        ms = *f;
    }

    int offsetSeconds = 0;
    if (!c.skip(u'Z')) {
        int sign = 0;
        if (c.skip(u'+'))
            sign = 1;
        else if (c.skip(u'-'))
            sign = -1;
        else
            return std::nullopt;
        const auto oh = c.digits(2);
        if (!oh || !c.skip(u':'))
            return std::nullopt;
        const auto om = c.digits(2);
        if (!om || *oh > 23 || *om > 59)
            return std::nullopt;
        offsetSeconds = sign * (*oh * 3600 + *om * 60);
    }
    // Trailing text after the zone makes the whole timestamp invalid.
    if (!c.atEnd())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    // QDate refuses days such as 30 February, and year 0000; a leap second written as 60 is
    // refused too.
    if (!date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const QDateTime local(date, QTime(*hour, *minute, *second, ms), QTimeZone::utc());
    // The offset is subtracted to reach UTC: 12:00:00+02:00 has an offset of 7200 and becomes
    // 10:00:00, possibly crossing into another day.
    return local.addSecs(-offsetSeconds);
}

} // namespace kovalt
