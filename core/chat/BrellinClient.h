// SPDX-License-Identifier: MIT
// The client of the relay `brellin`, which turns one line of text into a structured result: its
// health probe, the parsing of a line for a section of the application, and the relay token with
// an in-memory cache over the relay bearer store. Serves the finance store (FinanceRelay) and, via
// timeRelay(), the time store.
#pragma once

#include "core/Clock.h"
#include "core/client/NetworkManager.h"
#include "core/finance/FinanceRelay.h"
#include "core/time/TimeRelay.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <optional>

namespace kovalt {

class RelayBearerStore;

//! A failure of the relay, with its Chinese text for the user.
class BrellinError : public RelayError {
public:
    enum class Kind { rateLimited, serverError, transport, decodeFailed, badURL, unauthorized, killSwitchActive, timeout };

    static BrellinError rateLimited(std::optional<QString> detail);
    static BrellinError serverError(int status, std::optional<QString> detail);
    static BrellinError transport(QString text);
    static BrellinError decodeFailed(QString text);
    static BrellinError badURL();
    static BrellinError unauthorized();
    static BrellinError killSwitchActive();
    static BrellinError timeout();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const std::optional<QString>& detail() const { return m_detail; }
    //! Transient failures: a server error, a transport failure, a time-out.
    bool isRetryable() const;

private:
    BrellinError(Kind kind, QString userMessage, int status = 0, std::optional<QString> detail = std::nullopt);

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_detail;
};

struct BrellinClientOptions {
    //! The relay's base address; plain http only for this machine.
    QUrl baseURL = QUrl(QStringLiteral(KOVALT_RELAY_BASE));
    RelayBearerStore* bearerStore = nullptr; //!< RelayBearerStore::shared() when null
    const Clock* clock = nullptr;            //!< Clock::system() when null
    std::chrono::milliseconds healthTimeout{5000};
    std::chrono::milliseconds intentTimeout{60000};
    //! Longest wait for more data within a request.
    std::chrono::milliseconds idleTimeout{50000};
};

class BrellinClient final : public QObject, public FinanceRelay {
    Q_OBJECT
public:
    using Options = BrellinClientOptions;

    explicit BrellinClient(Options options = {}, QObject* parent = nullptr);

    //! The one instance, at the compiled-in relay address.
    static BrellinClient& shared();

    const QUrl& baseURL() const { return m_baseURL; }
    void setBaseURL(QUrl url) { m_baseURL = std::move(url); }

    //! Saves the token in the relay bearer store; only when that worked does the cache take it.
    QCoro::Task<void> storeBearer(QString token);
    QCoro::Task<bool> hasBearer();
    //! Removes the stored token (errors ignored) and empties the cache.
    QCoro::Task<void> clearBearer();

    //! GET health without a token: true only for 200 with a boolean "ok" that is true.
    QCoro::Task<bool> health() override;
    //! POST intent. Throws BrellinError, the bearer store's error when there is no token (nothing
    //! is sent), or EncodeError. A 401 also empties the token cache, so a token saved since is used.
    QCoro::Task<RelayIntentResponse> intent(QString text, QString section, std::optional<QString> model) override;

    //! The intent operation for the time store: relay failures as TimeRelayError.
    TimeRelayIntent timeRelay();

    //! Requests begun and not yet answered.
    std::size_t requestsInFlight() const { return m_requestsInFlight; }

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Answer> send(QNetworkRequest request, QByteArray method, QByteArray body,
                             std::chrono::milliseconds timeout);
    std::optional<QUrl> endpoint(const QString& name) const;
    QCoro::Task<QString> bearer();
    //! The cached token, unless the bearer store was cleared since it was read.
    const std::optional<QString>& cachedBearer();

    QUrl m_baseURL;
    RelayBearerStore* m_bearerStore;
    const Clock* m_clock;
    std::chrono::milliseconds m_healthTimeout;
    std::chrono::milliseconds m_intentTimeout;
    std::chrono::milliseconds m_idleTimeout;
    NetworkManager m_network;
    std::optional<QString> m_bearerCache;
    std::uint64_t m_cacheClears = 0; //!< the store's clears() when the cache was filled
    std::size_t m_requestsInFlight = 0;
};

} // namespace kovalt
