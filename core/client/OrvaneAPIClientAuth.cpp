// SPDX-License-Identifier: MIT
// Sign-in, the profile and the people bound to the account.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

QCoro::Task<UserProfile> OrvaneAPIClient::me(CancelToken cancel)
{
    co_return co_await request<UserProfile>("GET", QStringLiteral("/auth/me"), NoBody{}, {}, Auth::Bearer,
                                            PathEncoding::Plain, std::move(cancel));
}

QCoro::Task<LoginResponse> OrvaneAPIClient::login(LoginRequest body, CancelToken cancel)
{
    // A stored token belongs to some account; it has no business in another one's sign-in.
    co_return co_await request<LoginResponse>("POST", QStringLiteral("/auth/login"), std::move(body), {}, Auth::None,
                                              PathEncoding::Plain, std::move(cancel));
}

QCoro::Task<AnyDict> OrvaneAPIClient::addRelation(AddRelationRequest body, CancelToken cancel)
{
    co_return co_await request<AnyDict>("POST", QStringLiteral("/auth/relations"), std::move(body), {}, Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
}

QCoro::Task<GenericOK> OrvaneAPIClient::removeRelation(std::int64_t memberID, CancelToken cancel)
{
    co_return co_await request<GenericOK>("DELETE", QStringLiteral("/auth/relations/") + QString::number(memberID),
                                          NoBody{}, {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
}

QCoro::Task<AnyDict> OrvaneAPIClient::transferOwner(TransferOwnerRequest body, CancelToken cancel)
{
    co_return co_await request<AnyDict>("POST", QStringLiteral("/auth/relations/transfer"), std::move(body), {},
                                        Auth::Bearer, PathEncoding::Plain, std::move(cancel));
}

} // namespace kovalt
