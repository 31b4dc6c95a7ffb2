// SPDX-License-Identifier: MIT
#include "app/kit/page/SectionStatusModel.h"

namespace kovalt {

// Picks the banner row for a load state and words the data's age; the first test that holds wins,
// so a reload still shows the old error while errorMessage is set.
SectionStatusRow sectionStatusRow(const LoadState& state, const Clock& clock)
{
    if (state.errorMessage)
        return SectionStatusRow::Error;
    if (state.isLoading)
        return SectionStatusRow::Loading;
    if (state.isStale(kStaleAfterSeconds, clock))
        return SectionStatusRow::Stale;
    return SectionStatusRow::None;
}

QString staleAgeText(const std::optional<QDateTime>& lastRefreshedAt, const Clock& clock)
{
    if (!lastRefreshedAt)
        return QStringLiteral("—");
    // Whole seconds, the fraction dropped toward zero.
    const qint64 s = lastRefreshedAt->msecsTo(clock.now()) / 1000;
    // Division drops the remainder: 59 s gives "0m", 3599 s "59m", 3600 s "1h" and 172799 s "1d".
    if (s < 3600)
        return QString::number(s / 60) + u'm';
    if (s < 86400)
        return QString::number(s / 3600) + u'h';
    return QString::number(s / 86400) + u'd';
}

QString staleRowText(const std::optional<QDateTime>& lastRefreshedAt, const Clock& clock)
{
    return QStringLiteral("数据已 ") + staleAgeText(lastRefreshedAt, clock) + QStringLiteral(" 未刷新");
}

} // namespace kovalt
