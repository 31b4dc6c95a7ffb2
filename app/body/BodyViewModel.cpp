// SPDX-License-Identifier: MIT
#include "app/body/BodyViewModel.h"

namespace kovalt {

// Translates between sub-page names and BodyPage values. Names not compared here fall through to
// overview, while rawValue has one string per page, so bodyPageFor(rawValue(page)) gives the same
// page back.
BodyPage bodyPageFor(const QString& sub)
{
    if (sub == u"metrics")
        return BodyPage::metrics;
    if (sub == u"diet")
        return BodyPage::diet;
    if (sub == u"fitness")
        return BodyPage::fitness;
    return BodyPage::overview;
}

QString rawValue(BodyPage page)
{
    switch (page) {
    case BodyPage::overview: return QStringLiteral("overview");
    case BodyPage::metrics: return QStringLiteral("metrics");
    case BodyPage::diet: return QStringLiteral("diet");
    case BodyPage::fitness: return QStringLiteral("fitness");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace kovalt
