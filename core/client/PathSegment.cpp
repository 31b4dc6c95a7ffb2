// SPDX-License-Identifier: MIT
#include "core/client/PathSegment.h"

#include "core/client/OrvaneAPIError.h"

#include <QStringList>
#include <QUrl>

namespace kovalt {

QString encodePathComponent(const QString& text)
{
    // Without extra sets, toPercentEncoding keeps exactly the unreserved characters.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString pathSegment(const QString& id)
{
    // Dots are unreserved characters, so encoding would leave "." and ".." as they are; they have
    // to be refused by comparison.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw OrvaneAPIError::badURL();
    return encodePathComponent(id);
}

QString pathSegments(const QString& name)
{
    QStringList parts;
    // split keeps empty parts, so "a//b", "/a" and "a/" each yield an empty part that pathSegment
    // rejects, as does an empty name.
    for (const QString& part : name.split(QLatin1Char('/')))
        parts << pathSegment(part);
    return parts.join(QLatin1Char('/'));
}

} // namespace kovalt
