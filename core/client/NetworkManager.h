// SPDX-License-Identifier: MIT
// The connection manager of a client whose requests are awaited by coroutines.
#pragma once

#include <QNetworkAccessManager>

namespace kovalt {

//! A QNetworkAccessManager that aborts every reply still out before it goes. Qt deletes such a
//! reply unanswered, so a coroutine awaiting it would never resume and its frames would never be
//! freed; aborted, the reply finishes as called off (OperationCanceledError) and the awaiting
//! code runs on and ends while the manager still exists.
class NetworkManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    ~NetworkManager() override;
};

} // namespace kovalt
