// SPDX-License-Identifier: MIT
// The relay token sheet's own health request: GET <relay>/health with the token, answered within
// its own time limit, and only status 200 counts as reachable.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace kovalt {

struct RelayProbe {
    static constexpr std::chrono::milliseconds kTimeout{8000};

    //! Reachable only for an HTTP answer of exactly 200; none means no HTTP answer came.
    static bool isReachable(std::optional<int> status) { return status == 200; }

    //! The status of the relay's answer, or none after a time-out, a transport failure, a refused
    //! redirect or a base address that would send the token in clear to another machine.
    static QCoro::Task<std::optional<int>> healthStatus(QNetworkAccessManager& network, QUrl base, QString token,
                                                        std::chrono::milliseconds timeout = kTimeout);
};

} // namespace kovalt
