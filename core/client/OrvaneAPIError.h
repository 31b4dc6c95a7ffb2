// SPDX-License-Identifier: MIT
// The backend client's error, with the Chinese message every screen shows.
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace kovalt {

//! Which stored token a request carried, so that a rejection removes that token and no other.
struct TokenOrigin {
    std::optional<QString> account;           //!< the account whose token it was
    std::optional<QByteArray> legacyToken;    //!< KeychainStore::tokenFingerprint of the legacy token sent

    bool operator==(const TokenOrigin&) const = default;
};

class OrvaneAPIError : public std::exception {
public:
    enum class Kind {
        Unauthorized, //!< 401
        Forbidden,    //!< 403
        NotFound,     //!< 404
        ClientError,  //!< any other status outside 2xx and 5xx
        ServerError,  //!< 500 to 599
        DecodeFailed, //!< a 2xx body that is not the expected record
        Transport,    //!< the transfer failed, or no HTTP answer came
        BadURL,       //!< the request's address cannot be formed
        Timeout,      //!< the transfer took too long
        Refused,      //!< a 2xx acknowledgement that says "ok": false
    };

    static OrvaneAPIError unauthorized(std::optional<QString> detail = {});
    static OrvaneAPIError forbidden(std::optional<QString> detail = {});
    static OrvaneAPIError notFound(std::optional<QString> detail = {});
    static OrvaneAPIError clientError(int status, std::optional<QString> detail = {});
    static OrvaneAPIError serverError(int status, std::optional<QString> detail = {});
    static OrvaneAPIError decodeFailed(QString text);
    static OrvaneAPIError transport(QString text);
    static OrvaneAPIError badURL();
    static OrvaneAPIError timeout();
    static OrvaneAPIError refused();

    Kind kind() const { return m_kind; }
    //! The server's explanation of a status error; an empty text is still present.
    const std::optional<QString>& detail() const { return m_detail; }
    //! The text of decodeFailed and transport.
    const QString& text() const { return m_text; }

    //! What the user sees. A detail that is empty or only blanks counts as absent.
    QString userMessage() const;
    //! True for serverError, transport and timeout.
    bool isRetryable() const;
    //! The HTTP status behind a status error.
    std::optional<int> statusCode() const;

    //! The account whose token the failed request carried; none when the token came from the
    //! environment or the legacy store, or when no token was sent. Lets a 401 of an account that is
    //! no longer current be told apart.
    const std::optional<QString>& tokenAccount() const { return m_tokenOrigin.account; }
    //! The fingerprint of the legacy single token when the failed request carried that one.
    const std::optional<QByteArray>& legacyToken() const { return m_tokenOrigin.legacyToken; }
    void setTokenOrigin(TokenOrigin origin) { m_tokenOrigin = std::move(origin); }

    //! A short description for logs; holds no detail text.
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    OrvaneAPIError(Kind kind, int status, std::optional<QString> detail, QString text);

    Kind m_kind;
    int m_status;
    std::optional<QString> m_detail;
    QString m_text;
    TokenOrigin m_tokenOrigin;
    std::string m_what;
};

} // namespace kovalt
