// SPDX-License-Identifier: MIT
// The signed-in user's profile and relations, for the member relations sheet.
#include "core/appstate/AppState.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/LoadState.h"

#include <QPointer>

namespace kovalt {

namespace {

// Awaits `request`; when the backend rejected the token the application signs out before the
// error goes on to the caller.
template <class T>
QCoro::Task<T> signingOutOnRejection(QPointer<AppState> app, QCoro::Task<T> request)
{
    std::exception_ptr failure;
    try {
        T value = co_await std::move(request);
        co_return value;
    } catch (...) {
        failure = std::current_exception();
    }
    if (app && formatLoadError(failure).isAuthFailure)
        app->handleAuthFailure(authFailureOf(failure));
    std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<UserProfile> AppState::loadProfile(CancelToken cancel)
{
    return signingOutOnRejection(QPointer<AppState>(this), m_client->me(std::move(cancel)));
}

QCoro::Task<AnyDict> AppState::addRelation(AddRelationRequest request)
{
    return signingOutOnRejection(QPointer<AppState>(this), m_client->addRelation(std::move(request)));
}

QCoro::Task<AnyDict> AppState::transferOwner(TransferOwnerRequest request)
{
    return signingOutOnRejection(QPointer<AppState>(this), m_client->transferOwner(std::move(request)));
}

QCoro::Task<GenericOK> AppState::removeRelation(std::int64_t memberID)
{
    return signingOutOnRejection(QPointer<AppState>(this), m_client->removeRelation(memberID));
}

} // namespace kovalt
