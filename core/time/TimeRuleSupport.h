// SPDX-License-Identifier: MIT
// Text and order helpers and the activity tests shared by the confirmation rules' source files.
// Not used outside core/time.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace kovalt::TimePendingConfirmationRules::detail {

inline const QString kTarnix = QStringLiteral("tarnix");
inline const QString kAway = QStringLiteral("离屏");
inline const QString kStudyCategory = QStringLiteral("学习");
inline constexpr QChar kKeySeparator = QChar(0x1F);

// Asked of every segment in every rule: compared in place rather than through Qt's string calls.
inline bool isTarnix(const TimeEntry& e)
{
    return e.source.size() == 6 && std::memcmp(e.source.constData(), u"tarnix", 6 * sizeof(char16_t)) == 0;
}

//! A unit that neither QChar::isSpace nor the blank test can take: printable ASCII, or above
//! U+3000, the last space separator. Lets the trims skip Qt's tables for nearly every text.
inline bool plainlyNotSpace(QChar c)
{
    const char16_t u = c.unicode();
    return (u > 0x20 && u < 0x7F) || u > 0x3000;
}

//! QStringView::trimmed, without the call when neither end can be trimmed.
inline QStringView trimmedView(QStringView text)
{
    if (text.isEmpty() || (plainlyNotSpace(text.front()) && plainlyNotSpace(text.back())))
        return text;
    return text.trimmed();
}

//! The text reads "离屏", compared without Qt's string call for the usual text of another length.
inline bool isAwayText(QStringView text)
{
    return text.size() == kAway.size() && std::memcmp(text.data(), kAway.constData(), sizeof(QChar) * kAway.size()) == 0;
}

//! Leading and trailing blanks and tabs removed; line breaks stay.
QString blankTrimmed(const QString& text);
QStringView blankTrimmedSlow(QStringView text);
inline QStringView blankTrimmedView(QStringView text)
{
    if (text.isEmpty() || (plainlyNotSpace(text.front()) && plainlyNotSpace(text.back())))
        return text;
    return blankTrimmedSlow(text);
}
bool equalsIgnoringCase(const QString& a, const QString& b);
//! Compares by Unicode code points (not UTF-16 units).
int compareCodePoints(const QString& a, const QString& b);
inline bool lessByCodePoints(const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; }

//! Date text, start text, id.
bool textOrderLess(const TimeEntry& a, const TimeEntry& b);
void sortInTextOrder(std::vector<TimeEntry>& entries);

QString joinKey(std::initializer_list<QString> parts);

//! Texts joined by U+001F, hashed and compared as the joined text `joinKey` would build, without
//! building it. The texts must outlive it.
class JoinedText {
public:
    JoinedText(std::initializer_list<QStringView> parts);
    friend bool operator==(const JoinedText& a, const JoinedText& b);
    std::size_t hash() const { return m_hash; }

private:
    static constexpr std::size_t kMaxParts = 4;
    std::array<QStringView, 2 * kMaxParts - 1> m_pieces; //!< the parts with a separator between each two
    std::size_t m_count = 0;
    qsizetype m_size = 0;
    std::size_t m_hash = 0;
};

//! For each key, the position of the first equal key (itself when it is the first); none for none.
//! The keys are given by their hashes; `equal` compares the keys at two positions of equal hash.
std::vector<std::optional<std::size_t>> firstEqualKeys(const std::vector<std::optional<std::size_t>>& hashes,
                                                      const std::function<bool(std::size_t, std::size_t)>& equal);

// What an activity text says, the source aside (the entry-level kinds add "captured by tarnix").
bool isAwayLabel(const QString& activity);
bool isSelfCaptureName(const QString& activity);
bool isLoginWindowName(const QString& activity);
bool isBrowserWithoutTitle(const QString& activity);
bool isAmbiguousMessagingText(const QString& activity);
//! A Word, Excel or PowerPoint window, with or without a document title.
bool isOfficeDocument(const QString& activity);

} // namespace kovalt::TimePendingConfirmationRules::detail
