// SPDX-License-Identifier: MIT
#include "core/time/TimeRuleSupport.h"

#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kovalt::TimePendingConfirmationRules::detail {

namespace {

bool isBlank(QChar c)
{
    if (c.unicode() < 0x80) // the only blanks below U+0080: no table look-up for the usual text
        return c == u'\t' || c == u' ';
    return c.category() == QChar::Separator_Space;
}

//! The code point starting at `i`; an unpaired surrogate reads as U+FFFD, as QStringView::toUcs4 has it.
char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (!c.isSurrogate())
        return c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return QChar::ReplacementCharacter;
}

} // namespace

QStringView blankTrimmedSlow(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString blankTrimmed(const QString& text)
{
    const QStringView whole(text);
    const QStringView trimmed = blankTrimmedView(whole);
    return text.mid(trimmed.data() - whole.data(), trimmed.size());
}

bool equalsIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int compareCodePoints(const QString& a, const QString& b)
{
    // UTF-16 order differs from code point order only when a surrogate meets a unit at or above
    // U+E000; compare the decoded code points from the first difference on.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    if (i > 0 && a[i - 1].isHighSurrogate())
        --i;
    const char32_t ca = codePointAt(a, i);
    const char32_t cb = codePointAt(b, i);
    return ca < cb ? -1 : 1;
}

bool textOrderLess(const TimeEntry& a, const TimeEntry& b)
{
    if (const int c = compareCodePoints(a.date, b.date))
        return c < 0;
    if (const int c = compareCodePoints(a.start_time, b.start_time))
        return c < 0;
    return a.id < b.id;
}

// Entries usually come in text order already: one pass checks it instead of sorting.
void sortInTextOrder(std::vector<TimeEntry>& entries)
{
    if (!std::is_sorted(entries.begin(), entries.end(), textOrderLess))
        std::stable_sort(entries.begin(), entries.end(), textOrderLess);
}

QString joinKey(std::initializer_list<QString> parts)
{
    qsizetype size = qsizetype(parts.size()) - 1;
    for (const QString& p : parts)
        size += p.size();
    QString key;
    key.reserve(size); // keys are built for every segment of a call: one allocation each
    bool first = true;
    for (const QString& p : parts) {
        if (!first)
            key += kKeySeparator;
        key += p;
        first = false;
    }
    return key;
}

JoinedText::JoinedText(std::initializer_list<QStringView> parts)
{
    static const char16_t separator = kKeySeparator.unicode();
    Q_ASSERT(parts.size() >= 1 && parts.size() <= kMaxParts);
    for (const QStringView part : parts) {
        if (m_count > 0)
            m_pieces[m_count++] = QStringView(&separator, 1);
        m_pieces[m_count++] = part;
    }
    // The hash reads the joined text's first units (the day and times of a replay key), so that
    // equal texts hash alike however they were cut into parts.
    char16_t head[48];
    qsizetype used = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        const QStringView piece = m_pieces[i];
        m_size += piece.size();
        const qsizetype n = std::min(piece.size(), qsizetype(std::size(head)) - used);
        std::copy_n(piece.utf16(), n, head + used);
        used += n;
    }
    m_hash = qHash(QStringView(head, used), std::size_t(m_size));
}

bool operator==(const JoinedText& a, const JoinedText& b)
{
    if (a.m_size != b.m_size || a.m_hash != b.m_hash)
        return false;
    std::size_t ia = 0, ib = 0;
    qsizetype oa = 0, ob = 0;
    while (ia < a.m_count && ib < b.m_count) {
        const QStringView pa = a.m_pieces[ia];
        const QStringView pb = b.m_pieces[ib];
        const qsizetype n = std::min(pa.size() - oa, pb.size() - ob);
        if (n > 0 && std::memcmp(pa.data() + oa, pb.data() + ob, std::size_t(n) * sizeof(QChar)) != 0)
            return false;
        oa += n;
        ob += n;
        if (oa == pa.size()) {
            ++ia;
            oa = 0;
        }
        if (ob == pb.size()) {
            ++ib;
            ob = 0;
        }
    }
    return true; // equal sizes: both ran out together
}

std::vector<std::optional<std::size_t>> firstEqualKeys(const std::vector<std::optional<std::size_t>>& hashes,
                                                      const std::function<bool(std::size_t, std::size_t)>& equal)
{
    // Open addressing over one array: thousands of keys per call, none of them allocated.
    constexpr std::size_t kEmpty = std::numeric_limits<std::size_t>::max();
    std::size_t capacity = 16;
    while (capacity < 2 * hashes.size())
        capacity *= 2;
    std::vector<std::size_t> firstAt(capacity, kEmpty); // the position of the first key of each kind
    std::vector<std::optional<std::size_t>> first(hashes.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        if (!hashes[i])
            continue;
        const std::size_t hash = *hashes[i];
        for (std::size_t slot = hash & (capacity - 1);; slot = (slot + 1) & (capacity - 1)) {
            if (firstAt[slot] == kEmpty) {
                firstAt[slot] = i;
                first[i] = i;
                break;
            }
            if (*hashes[firstAt[slot]] == hash && equal(firstAt[slot], i)) {
                first[i] = firstAt[slot];
                break;
            }
        }
    }
    return first;
}

} // namespace kovalt::TimePendingConfirmationRules::detail
