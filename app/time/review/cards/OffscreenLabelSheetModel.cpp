// SPDX-License-Identifier: MIT
#include "app/time/review/cards/OffscreenLabelSheetModel.h"

#include "core/records/TrimBlanks.h"
#include "core/records/TimeDomainModels.h"

#include <QStringList>

#include <algorithm>

namespace kovalt {

// Turns typed text into an optional label, formats the line that tells when an entry took place,
// and folds a group of entries into one id and one entry to display. The functions only read their
// input and build new values, so they can be called in any order.
std::optional<QString> offscreenLabelFromText(const QString& text)
{
    QString label = trimBlanks(text);
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

QString offscreenLabelTimeLine(const TimeEntry& entry)
{
    return entry.start_time + QStringLiteral(" – ") + entry.end_time.value_or(QStringLiteral("?")) +
        QStringLiteral("  ·  ") + timeHM(entry.duration_min.value_or(0));
}

QString OffscreenGroupLabelTarget::id() const
{
    std::vector<std::int64_t> ids;
    ids.reserve(entries.size());
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    // Only the copied ids are sorted, so `entries` keeps its order: members 12, 7 and 9 give
    // "offscreen-group-7-9-12".
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (const std::int64_t id : ids)
        parts << QString::number(id);
    return QStringLiteral("offscreen-group-") + parts.join(QLatin1Char('-'));
}

TimeEntry OffscreenGroupLabelTarget::displayEntry() const
{
    // front() and back() are undefined on an empty vector, so this case has to return before them.
    if (entries.empty()) {
        TimeEntry placeholder;
        placeholder.id = -1;
        placeholder.start_time = QStringLiteral("?");
        placeholder.end_time = QStringLiteral("?");
        placeholder.duration_min = 0;
        placeholder.activity = QStringLiteral("离屏");
        placeholder.source = QStringLiteral("tarnix");
        return placeholder;
    }
    TimeEntry shown = entries.front();
    const TimeEntry& last = entries.back();
    // The end comes from the last position, not from a search for the latest time, so the entries
    // need to be in time order. A last member starting at 14:50 without an end makes the group end
    // at 14:50.
    shown.end_time = last.end_time.value_or(last.start_time);
    double minutes = 0;
    for (const TimeEntry& e : entries)
        minutes += e.duration_min.value_or(0);
    // Pauses between members do not count: two members of 10 and 20 minutes show 30, even if the
    // span from start to end is longer.
    shown.duration_min = minutes;
    return shown;
}

} // namespace kovalt
