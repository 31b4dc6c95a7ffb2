// SPDX-License-Identifier: MIT
#include "app/time/TimeViewModel.h"

#include <array>
#include <utility>

namespace kovalt {
namespace {

// In the order the names are compared; the day page has no name of its own.
constexpr std::array<std::pair<TimePage, const char*>, 6> kTimePageNames{{
    {TimePage::week, "week"},
    {TimePage::month, "month"},
    {TimePage::analysis, "analysis"},
    {TimePage::categories, "categories"},
    {TimePage::portrait, "portrait"},
    {TimePage::confirm, "confirm"},
}};

} // namespace

TimePage timePageFor(const QString& sub)
{
    for (const auto& [page, name] : kTimePageNames) {
        if (sub == QLatin1String(name))
            return page;
    }
    return TimePage::day;
}

QString rawValue(TimePage page)
{
    for (const auto& [p, name] : kTimePageNames) {
        if (p == page)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("day");
}

} // namespace kovalt
