// SPDX-License-Identifier: MIT
#include "core/client/TokenSafeBase.h"

#include <QHostAddress>
#include <QUrl>

namespace kovalt {

// An invalid or hostless URL fails first; https then passes with any host, and http only for the
// name localhost or a loopback IP literal.
bool isTokenSafeBase(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    const QString host = base.host();
    return base.scheme() == QLatin1String("http") &&
           (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

} // namespace kovalt
