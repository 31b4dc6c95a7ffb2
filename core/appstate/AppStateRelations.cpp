// SPDX-License-Identifier: MIT
// The signed-in user's profile and relations, for the member relations sheet.
#include "core/appstate/AppState.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/LoadState.h"

#include <QPointer>

namespace kovalt {

namespace {

// The answer for the user signed in when the request went out; a rejected token signs out.
template <class T>
QCoro::Task<StoreReply<T>> askFor(AppState* app, std::uint64_t generation, const std::uint64_t* current,
                                  QCoro::Task<T> request)
{
    QPointer<AppState> guarded(app);
    StillCurrent sameUser = [guarded, generation, current] { return guarded && *current == generation; };
    std::function<void(std::exception_ptr)> signOut = [guarded](std::exception_ptr e) {
        if (guarded)
            guarded->handleAuthFailure(authFailureOf(e));
    };
    auto replying = replyOf(std::move(request), QPointer<QObject>(app), std::move(sameUser), std::move(signOut));
    co_return co_await std::move(replying);
}

} // namespace

QCoro::Task<StoreReply<UserProfile>> AppState::loadProfile(CancelToken cancel)
{
    return askFor(this, m_generation, &m_generation, m_client->me(std::move(cancel)));
}

QCoro::Task<StoreReply<AnyDict>> AppState::addRelation(AddRelationRequest request)
{
    return askFor(this, m_generation, &m_generation, m_client->addRelation(std::move(request)));
}

QCoro::Task<StoreReply<AnyDict>> AppState::transferOwner(TransferOwnerRequest request)
{
    return askFor(this, m_generation, &m_generation, m_client->transferOwner(std::move(request)));
}

QCoro::Task<StoreReply<GenericOK>> AppState::removeRelation(std::int64_t memberID)
{
    return askFor(this, m_generation, &m_generation, m_client->removeRelation(memberID));
}

} // namespace kovalt
