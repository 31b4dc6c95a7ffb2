// SPDX-License-Identifier: MIT
// The backend bearer tokens of this device: one per logged-in account, the current account, the
// list of known accounts, and the legacy single token.
//
// Every value goes to the secret store and to a private mirror file under "K-Agent"; per-account
// values are read back from the mirror files only, so the store works where no secret service
// runs. `K_AGENT_BEARER` in the environment overrides every stored token.
#pragma once

#include "core/client/SerialGate.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <string>

namespace kovalt {

class KeychainStore {
public:
    //! Carries no user text; screens show what `formatLoadError` makes of it.
    class KeychainError : public std::exception {
    public:
        enum class Kind {
            UnexpectedStatus, //!< the secret store failed; `status()` is its error code
            FileWriteFailed,  //!< a rejected user name or token, or a mirror file not written
            NotFound,         //!< no such value, or it is blank or unusable
        };

        static KeychainError unexpectedStatus(int status);
        static KeychainError fileWriteFailed(QString reason);
        static KeychainError notFound();

        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        const QString& reason() const { return m_reason; }
        //! For logs; screens show userMessage().
        const char* what() const noexcept override { return m_what.c_str(); }
        //! What the user sees, in Chinese.
        QString userMessage() const;

    private:
        KeychainError(Kind kind, int status, QString reason);

        Kind m_kind;
        int m_status = 0;
        QString m_reason;
        std::string m_what;
    };

    //! Where a request's token came from.
    enum class TokenSource { Environment, Account, Legacy };

    //! The token for one request, and the account it belongs to (none for the environment
    //! override and the legacy token).
    struct RequestCredential {
        QString token;
        std::optional<QString> account;
        TokenSource source = TokenSource::Legacy;
    };

    //! `service` names every secret-store item: the backend's host name.
    KeychainStore(SecretStore& secrets, QString service);
    KeychainStore(const KeychainStore&) = delete;
    KeychainStore& operator=(const KeychainStore&) = delete;

    //! The store of the backend at KOVALT_API_BASE, over the desktop's secret service.
    static KeychainStore& shared();

    const QString& service() const { return m_service; }

    //! An account name as it appears in file names ("/" becomes "_"); per-user folders use the
    //! same form.
    static QString fileSafeName(QString name);

    //! Says which token a request carried without keeping the token itself (SHA-256, hex).
    static QByteArray tokenFingerprint(const QString& token);

    // ---- accounts ----------------------------------------------------------------------------

    //! Stores one account's token and display name, adds it to the known users and, with
    //! `setCurrent`, makes it current. A name that is empty, holds "/" or a control character,
    //! has blanks around it or makes too long a file name, and a blank token or one holding a
    //! control character, fail with fileWriteFailed before anything is written.
    QCoro::Task<void> storeUser(QString username, QString token, QString displayName, bool setCurrent);
    //! Throws notFound when the account has no usable token.
    QString readUserToken(const QString& username) const;
    //! Throws notFound when the account has no display name.
    QString readUserDisplayName(const QString& username) const;
    //! Switches to a known account: an invalid name fails with fileWriteFailed, an unknown one with
    //! notFound, and nothing changes.
    QCoro::Task<void> setCurrentUsername(QString username);
    std::optional<QString> currentUsername() const;
    //! Known user names in the order they were first stored.
    QStringList listKnownUsernames() const;
    //! Forgets one account (and the current name when it was current). An invalid name fails with
    //! fileWriteFailed and deletes nothing; so does a mirror file that cannot be removed, since the
    //! account could otherwise still sign requests. Secret-store failures are ignored.
    QCoro::Task<void> removeUser(QString username);
    //! Leaves no account current; the accounts stay stored. A mirror file that cannot be removed
    //! fails with fileWriteFailed.
    QCoro::Task<void> clearCurrentUsername();

    // ---- tokens ------------------------------------------------------------------------------

    //! The token of every authenticated request: the override, else the current account's, else
    //! the legacy one. Throws notFound when there is none.
    QCoro::Task<QString> bearerV1();
    //! bearerV1() with the account the token belongs to.
    QCoro::Task<RequestCredential> requestCredential();
    //! Whether a token source exists (the secret store is not asked).
    bool hasToken() const;

    //! The legacy single token: the override, "K-Agent/bearer.txt", else the secret store (then
    //! copied into the file).
    QCoro::Task<QString> bearer();
    //! Saves a legacy token to the secret store, then to its file.
    QCoro::Task<void> store(QString token);
    //! Erases every credential of the device. Never fails.
    QCoro::Task<void> clear();
    //! Removes the legacy token, file and secret item, while it is still the one `fingerprint`
    //! names (see tokenFingerprint); a token stored since then stays. A file that cannot be
    //! removed fails with fileWriteFailed.
    QCoro::Task<void> removeLegacyToken(QByteArray fingerprint);

private:
    QCoro::Task<QString> legacyBearer();
    QCoro::Task<void> writeValue(QString account, QString value);
    QCoro::Task<void> deleteValue(QString account);
    QCoro::Task<void> deleteValueQuietly(QString account);
    QCoro::Task<void> deleteValueIgnoringErrors(QString account);
    std::optional<QString> readValue(const QString& account) const;
    QCoro::Task<void> writeSecretItem(QString account, QByteArray value);
    QCoro::Task<void> removeSecretItem(QString account);

    SecretStore& m_secrets;
    QString m_service;
    SerialGate m_gate;
};

} // namespace kovalt
