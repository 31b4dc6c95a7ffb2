// SPDX-License-Identifier: MIT
#include "core/store/StoreBase.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

// Carries failures from handle() through report() into a load state and on to the sign-out
// callback, and switches the store between users.
StoreBase::StoreBase(const StoreContext& context, QObject* parent)
    : QObject(parent),
      m_client(context.client),
      m_clock(context.clock ? context.clock : &Clock::system()),
      m_user(context.user)
{
}

OrvaneAPIClient& StoreBase::api() const
{
    return m_client ? *m_client : OrvaneAPIClient::shared();
}

void StoreBase::resetForUser(UserScope user)
{
    // The new user goes in first: clearForUser() loads snapshots by this account, and guards taken
    // earlier compare their generation with this one.
    m_user = std::move(user);
    m_unsaved.clear();
    clearForUser();
    emit changed();
}

std::optional<UnsavedEntry> StoreBase::takeUnsaved(std::uint64_t id)
{
    std::optional<UnsavedEntry> taken = m_unsaved.take(id);
    if (taken)
        emit changed();
    return taken;
}

void StoreBase::report(std::exception_ptr error, const ShowMessage& show, OnAuthFailure onAuth)
{
    const LoadError e = formatLoadError(error);
    if (e.isCancellation)
        return;
    // Shown before the callback runs: a reset made there then clears the message instead of having
    // it land in the next user's state.
    if (show)
        show(e.message);
    if (e.isAuthFailure && onAuth == OnAuthFailure::SignOut && m_onAuthFailure)
        m_onAuthFailure(authFailureOf(error));
}

void StoreBase::handle(std::exception_ptr error, LoadState& state)
{
    report(std::move(error), [this, &state](const QString& message) {
        edit(state, [&](LoadState& s) { s.errorMessage = message; });
    });
}

void StoreBase::finishSnapshotSaves(const QString& key) const
{
    // Without a file for this account and key there is no job to wait for.
    if (const std::optional<QString> file = WidgetCache::snapshotFile(m_user.account, key))
        WidgetCache::finishJobsOn(*file);
}

} // namespace kovalt
