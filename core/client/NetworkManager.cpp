// SPDX-License-Identifier: MIT
#include "core/client/NetworkManager.h"

#include <QNetworkReply>

namespace kovalt {

NetworkManager::~NetworkManager()
{
    // Code resumed by an abort may send again: it is aborted in the next pass.
    for (;;) {
        bool aborted = false;
        for (QNetworkReply* reply : findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
            if (reply->isFinished())
                continue;
            reply->abort();
            aborted = true;
        }
        if (!aborted)
            return;
    }
}

} // namespace kovalt
