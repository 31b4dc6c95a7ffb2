// SPDX-License-Identifier: MIT
// Sign-in, the profile and the people bound to the account.
#include "core/client/OrvaneAPIClient.h"

#include "core/client/CredentialFiles.h"
#include "core/client/KeychainStore.h"

namespace kovalt {

// Asks for the profile behind the client's usual bearer token; meAs asks the same endpoint with a
// token picked for a named account.
QCoro::Task<UserProfile> OrvaneAPIClient::me(CancelToken cancel)
{
    auto sending = request<UserProfile>("GET", QStringLiteral("/auth/me"), NoBody{}, {}, Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Builds the network request by hand instead of calling request<>, because the token has to be
// chosen here and not by Auth::Bearer. The local variable named request hides the member template
// of that name for the rest of the body.
QCoro::Task<UserProfile> OrvaneAPIClient::meAs(QString account, CancelToken cancel)
{
    QNetworkRequest request(urlFor(QStringLiteral("/auth/me"), {}, PathEncoding::Plain));
    request.setRawHeader("Content-Type", "application/json");
    TokenOrigin origin;
    // A token from the environment takes precedence. In that case the account argument is not used
    // and origin.account keeps its default, so the origin does not claim that the token came from
    // that account's stored credentials.
    std::optional<QString> token = credentials::environmentToken("K_AGENT_BEARER");
    if (!token) {
        token = m_credentials->readUserToken(account);
        origin.account = account;
    }
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    auto sending = exchange(m_network, std::move(request), "GET", QByteArray(), std::move(origin), std::move(cancel));
    const QByteArray reply = co_await std::move(sending);
    // The raw bytes are decoded here because exchange does not return a typed result as request<>
    // does.
    co_return decodeReply<UserProfile>(reply);
}

// Returns the reply and stores nothing itself; keeping the received credentials is up to the
// caller.
QCoro::Task<LoginResponse> OrvaneAPIClient::login(LoginRequest body, CancelToken cancel)
{
    // A stored token belongs to some account; it has no business in another one's sign-in.
    auto sending = request<LoginResponse>("POST", QStringLiteral("/auth/login"), std::move(body), {}, Auth::None,
                                          PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AnyDict> OrvaneAPIClient::addRelation(AddRelationRequest body, CancelToken cancel)
{
    auto sending = request<AnyDict>("POST", QStringLiteral("/auth/relations"), std::move(body), {}, Auth::Bearer,
                                    PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The member's number goes into the path, so it cannot be mistaken for the fixed
// "/auth/relations/transfer" used by transferOwner.
QCoro::Task<GenericOK> OrvaneAPIClient::removeRelation(std::int64_t memberID, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", QStringLiteral("/auth/relations/") + QString::number(memberID),
                                      NoBody{}, {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AnyDict> OrvaneAPIClient::transferOwner(TransferOwnerRequest body, CancelToken cancel)
{
    auto sending = request<AnyDict>("POST", QStringLiteral("/auth/relations/transfer"), std::move(body), {},
                                    Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
