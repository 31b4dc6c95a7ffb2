// SPDX-License-Identifier: MIT
// The bearer token of the `brellin` relay: secret store, private mirror file, a read-only fallback
// file in the user's configuration folder, and `BRELLIN_BEARER` in the environment over all.
#pragma once

#include "core/client/SerialGate.h"
#include "platform/SecretStore.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace kovalt {

class RelayBearerStore {
public:
    class StoreError : public std::exception {
    public:
        enum class Kind {
            UnexpectedStatus, //!< the secret store failed; `status()` is its error code
            NotFound,         //!< no token anywhere
            FileWriteFailed,  //!< a rejected token, or the mirror file not written
        };

        static StoreError unexpectedStatus(int status);
        static StoreError notFound();
        static StoreError fileWriteFailed(QString reason);

        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        const QString& reason() const { return m_reason; }
        const char* what() const noexcept override { return m_what.c_str(); }
        //! What the user sees, in Chinese.
        QString userMessage() const;

    private:
        StoreError(Kind kind, int status, QString reason);

        Kind m_kind;
        int m_status = 0;
        QString m_reason;
        std::string m_what;
    };

    //! Where a token still comes from after clear().
    enum class Remaining { None, Environment, FallbackFile };

    //! `service` names the secret-store item: the relay's host name.
    RelayBearerStore(SecretStore& secrets, QString service);
    RelayBearerStore(const RelayBearerStore&) = delete;
    RelayBearerStore& operator=(const RelayBearerStore&) = delete;

    //! The store of the relay at KOVALT_RELAY_BASE, over the desktop's secret service.
    static RelayBearerStore& shared();

    //! The environment, the mirror file, the fallback file, then the secret store; a token found in
    //! the last two is copied into the mirror file. Throws notFound when there is none.
    QCoro::Task<QString> bearer();
    //! Saves the token to the secret store, then to the mirror file. A blank token or one holding a
    //! control character fails with fileWriteFailed and changes nothing.
    QCoro::Task<void> store(QString token);
    //! Removes the secret-store item and the mirror file; the fallback file belongs to the relay and
    //! stays. Never fails.
    QCoro::Task<void> clear();
    //! How many clears have begun: a token read before the latest one is no longer in effect.
    std::uint64_t clears() const { return m_clears; }
    //! The environment is set, the mirror file exists, or the secret store holds the item.
    QCoro::Task<bool> hasToken();
    //! Whether the environment or the fallback file would still give a token, so a screen can say
    //! that clearing did not remove it.
    Remaining remainingSource() const;

private:
    QCoro::Task<QString> readBearer();

    SecretStore& m_secrets;
    QString m_service;
    SerialGate m_gate;
    std::uint64_t m_clears = 0;
};

} // namespace kovalt
