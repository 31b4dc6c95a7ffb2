// SPDX-License-Identifier: MIT
// Text, order and office-run helpers shared by the confirmation rules' source files. Not used
// outside core/time.
#pragma once

#include "core/time/TimeReviewGroups.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace kovalt::TimePendingConfirmationRules::detail {

inline const QString kTarnix = QStringLiteral("tarnix");
inline const QString kAway = QStringLiteral("离屏");
inline const QString kStudyCategory = QStringLiteral("学习");
inline constexpr QChar kKeySeparator = QChar(0x1F);

inline bool isTarnix(const TimeEntry& e) { return e.source == kTarnix; }

//! Leading and trailing blanks and tabs removed; line breaks stay.
QString blankTrimmed(const QString& text);
bool equalsIgnoringCase(const QString& a, const QString& b);
//! Compares by Unicode code points (not UTF-16 units).
int compareCodePoints(const QString& a, const QString& b);
inline bool lessByCodePoints(const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; }

//! Start minutes, with an unparseable start after every parseable one.
std::int64_t startSortKey(const TimeEntry& e);
//! Date text, start minutes (unparseable last), id.
bool entryReviewLess(const TimeEntry& a, const TimeEntry& b);
//! Date text, start text, id.
bool textOrderLess(const TimeEntry& a, const TimeEntry& b);
void sortInTextOrder(std::vector<TimeEntry>& entries);

double minutesOf(const std::vector<TimeEntry>& entries);
QString joinKey(std::initializer_list<QString> parts);

//! b starts at most `tolerance` minutes after a ends, on the same day, without overlap.
bool followsDirectly(const TimeEntry& a, const TimeEntry& b, int toleranceMinutes);

//! The office segments of each day, in walk order, built once for many lookups.
class OfficeRuns {
public:
    explicit OfficeRuns(const std::vector<TimeEntry>& entries);
    std::optional<TimeCategory> category(const TimeEntry& entry, const TimeCategoryMap& categoryMap,
                                         int gapToleranceMinutes) const;
    std::optional<QString> activity(const TimeEntry& entry, int gapToleranceMinutes) const;

private:
    template <class Value, class Update>
    std::optional<Value> walk(const TimeEntry& entry, int gapToleranceMinutes, Update update) const;

    QHash<QString, std::vector<const TimeEntry*>> m_byDate;
};

//! The three-argument review category with a prebuilt office index.
std::optional<TimeCategory> reviewCategoryWith(const TimeEntry& entry, const OfficeRuns& runs,
                                               const TimeCategoryMap& categoryMap);

} // namespace kovalt::TimePendingConfirmationRules::detail
