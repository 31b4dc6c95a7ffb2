// SPDX-License-Identifier: MIT
// What every domain store shares: observation, the authentication-failure callback, the user
// whose data it holds, and the one way errors reach its load state.
#pragma once

#include "core/client/OrvaneAPIClient.h"
#include "core/store/AuthFailure.h"
#include "core/store/LoadState.h"
#include "core/store/Settled.h"
#include "core/store/StoreContext.h"
#include "core/store/StoreReply.h"
#include "core/store/UnsavedEntries.h"
#include "core/store/WidgetCache.h"

#include <QObject>
#include <QPointer>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace kovalt {

class StoreBase : public QObject {
    Q_OBJECT
public:
    //! Called when the backend rejects the user; set by the application state. Not observed.
    const AuthFailureHandler& onAuthFailure() const { return m_onAuthFailure; }
    void setOnAuthFailure(AuthFailureHandler handler) { m_onAuthFailure = std::move(handler); }

    const UserScope& user() const { return m_user; }
    //! The store's clock; screens over the store take "today" from it.
    const Clock& clock() const { return *m_clock; }

    //! Drops everything the store holds of the previous user, then shows `user`'s snapshots.
    //! Work begun before is dropped when it ends.
    void resetForUser(UserScope user);

    //! The store and the user it serves at the moment it is made; true later while both are
    //! still there. Work that awaits the store's own tasks checks it after each of them, and a
    //! screen sending a run of writes checks it before each one.
    class Guard {
    public:
        explicit operator bool() const { return m_store && m_store->isCurrent(m_generation); }

    private:
        friend class StoreBase;
        Guard(const StoreBase* store, std::uint64_t generation) : m_store(store), m_generation(generation) {}
        QPointer<const StoreBase> m_store;
        std::uint64_t m_generation;
    };
    Guard guard() const { return Guard(this, m_user.generation); }

    //! The entries of `sheet` whose write this store sent after the sheet had closed and the
    //! backend refused, oldest first. Only the user's own: a new user starts with none.
    std::vector<UnsavedEntry> unsaved(QStringView sheet) const { return m_unsaved.of(sheet); }
    //! Hands entry `id` back to its sheet, which sends it again or lets it go: the store keeps it
    //! no more. None when it is gone already.
    std::optional<UnsavedEntry> takeUnsaved(std::uint64_t id);

signals:
    //! After every change of an observed field.
    void changed();

protected:
    StoreBase(const StoreContext& context, QObject* parent);

    OrvaneAPIClient& api() const;

    //! True while work begun in `generation` still belongs to the store's user.
    bool isCurrent(std::uint64_t generation) const { return m_user.generation == generation; }


    //! Shows a failure's message somewhere of the store's own (a row, a draft, a field).
    using ShowMessage = std::function<void(const QString&)>;

    //! The one way a failure reaches the user: `show` gets its message and an authentication
    //! failure goes to onAuthFailure unless `onAuth` says otherwise; a cancellation the application
    //! caused shows nothing. The
    //! callback may reset the store, so callers check isCurrent() before touching it again.
    void report(std::exception_ptr error, const ShowMessage& show, OnAuthFailure onAuth = OnAuthFailure::SignOut);
    //! report() into `state`'s error message.
    void handle(std::exception_ptr error, LoadState& state);

    //! A write made for `entry`'s sheet, closed already, has settled: when the backend refused it
    //! for the store as it is (no cancellation, no other user by then), the entry is kept with
    //! the failure's message.
    template <class T>
    void keepUnsaved(UnsavedEntry entry, const Settled<T>& outcome)
    {
        if (!outcome.current() || !outcome.failure())
            return;
        const LoadError e = formatLoadError(outcome.failure());
        if (!e.isCancellation && m_unsaved.keep(std::move(entry), e.message))
            emit changed();
    }

    //! Awaits a request the store sent. Current while the store serves the user it was sent for
    //! and `wanted` (none: always) still holds, for instance that no newer write replaced it.
    template <class T>
    QCoro::Task<Settled<T>> settle(QCoro::Task<T> request, StillCurrent wanted = {})
    {
        return kovalt::settle(std::move(request), QPointer<QObject>(this), currentFor(std::move(wanted)));
    }

    //! A request sent once: every write, and the reads that follow one. For an optimistic write
    //! the caller has made the change already (observers heard of it) and passes its `undo`.
    //! When the request fails while the store is current, `undo` takes back that change alone,
    //! then the error goes to `state` and an authentication failure to onAuthFailure. An answer
    //! for a store that is gone or serves another user touches nothing. The outcome says whether
    //! the caller may apply the answer (decided again after the failure was reported), and
    //! whether the server took the request at all.
    template <class T>
    QCoro::Task<Settled<T>> send(QCoro::Task<T> request, LoadState& state, Undo undo = {}, StillCurrent wanted = {})
    {
        LoadState* target = &state;
        ReportFailure reportInto = [this, target](std::exception_ptr e) { handle(std::move(e), *target); };
        return sendWrite(std::move(request), QPointer<QObject>(this), currentFor(std::move(wanted)), std::move(undo),
                         std::move(reportInto));
    }
    //! As above, with the message shown by `show` instead of a load state.
    template <class T>
    QCoro::Task<Settled<T>> send(QCoro::Task<T> request, ShowMessage show, Undo undo = {}, StillCurrent wanted = {})
    {
        ReportFailure reportTo = [this, show](std::exception_ptr e) { report(std::move(e), show); };
        return sendWrite(std::move(request), QPointer<QObject>(this), currentFor(std::move(wanted)), std::move(undo),
                         std::move(reportTo));
    }

    //! As above; a rejected token signs the user out only when `onAuth` says so.
    template <class T>
    QCoro::Task<Settled<T>> send(QCoro::Task<T> request, ShowMessage show, OnAuthFailure onAuth, Undo undo = {},
                                 StillCurrent wanted = {})
    {
        ReportFailure reportTo = [this, show, onAuth](std::exception_ptr e) { report(std::move(e), show, onAuth); };
        return sendWrite(std::move(request), QPointer<QObject>(this), currentFor(std::move(wanted)), std::move(undo),
                         std::move(reportTo));
    }

    //! send() into `state`, answered as a StoreReply for the screen that awaits it: the failure's
    //! message is in `state` as well. A refusal keeps `ifRefused` (keepUnsaved()).
    template <class T>
    QCoro::Task<StoreReply<T>> write(QCoro::Task<T> request, LoadState& state, Undo undo = {},
                                     UnsavedEntry ifRefused = {})
    {
        Settled<T> outcome = co_await send(std::move(request), state, std::move(undo));
        keepUnsaved(std::move(ifRefused), outcome);
        co_return replyOf(std::move(outcome));
    }

    //! send(), then `apply` with the answer when the store may apply it: a write nobody awaits.
    //! A refusal keeps `ifRefused`, as write() does.
    template <class T, class Apply>
    QCoro::Task<void> sendThen(QCoro::Task<T> request, LoadState& state, Undo undo, Apply apply,
                               UnsavedEntry ifRefused = {})
    {
        Settled<T> done = co_await send(std::move(request), state, std::move(undo));
        keepUnsaved(std::move(ifRefused), done);
        if (done)
            apply(*done);
    }

    //! One request, tried up to three times while `state` shows loading. Gives the reply when it
    //! arrives for the user the store still serves. Otherwise gives nothing: the error is in
    //! `state` (or went to onAuthFailure), or the store or its user is gone; the caller then
    //! returns without touching the store.
    template <class T, class F>
    QCoro::Task<std::optional<T>> fetch(LoadState& state, F operation)
    {
        OrvaneAPIClient* client = &api();
        edit(state, [](LoadState& s) { s.isLoading = true; });
        auto attempt = [client, operation] { return operation(*client); };
        QCoro::Task<T> request = client->withRetry(kFetchAttempts, attempt);
        Settled<T> reply = co_await send(std::move(request), state);
        if (!reply.current())
            co_return std::nullopt;
        if (!reply) {
            edit(state, [](LoadState& s) { s.isLoading = false; });
            co_return std::nullopt;
        }
        co_return std::move(*reply);
    }

    //! One request (one attempt) whose outcome the calling screen shows itself: the reply, or the
    //! message of the failure, an authentication failure also going to onAuthFailure. Neither
    //! when the store or its user is gone by the answer, or the request was called off. With
    //! `ShowOnly` a rejected token is only the message.
    template <class T, class F>
    QCoro::Task<StoreReply<T>> ask(F operation, OnAuthFailure onAuth = OnAuthFailure::SignOut)
    {
        std::function<void(std::exception_ptr)> signOut;
        if (onAuth == OnAuthFailure::SignOut)
            signOut = [this](std::exception_ptr e) {
                if (m_onAuthFailure)
                    m_onAuthFailure(authFailureOf(e));
            };
        // The operation may be a coroutine whose captures must outlive its request: it stays here.
        QCoro::Task<T> request = operation(api());
        auto replying = replyOf(std::move(request), QPointer<QObject>(this), currentFor({}), std::move(signOut));
        co_return co_await std::move(replying);
    }

    //! A load that ended well: no error, refreshed now, no longer loading.
    void markLoaded(LoadState& state)
    {
        edit(state, [this](LoadState& s) {
            s.errorMessage.reset();
            s.lastRefreshedAt = clock().now();
            s.isLoading = false;
        });
    }

    //! Stores `value`; observers hear of it when it differs from the old value, or always when
    //! the type has no equality. True when they heard of it.
    template <class T, class V>
    bool assign(T& field, V&& value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (field == value)
                return false;
        }
        field = std::forward<V>(value);
        emit changed();
        return true;
    }

    //! An in-place change, which always notifies.
    template <class T, class F>
    void edit(T& field, F&& change)
    {
        std::forward<F>(change)(field);
        emit changed();
    }

    //! An in-place change that notifies only when `change` says it changed something.
    template <class T, class F>
    bool editIfChanged(T& field, F&& change)
    {
        if (!std::forward<F>(change)(field))
            return false;
        emit changed();
        return true;
    }

    //! The snapshot as the last save asked for leaves it: a save still on its way on the cache's
    //! thread is waited for; other snapshots' jobs (the ledger's read at start) are not.
    template <class T>
    std::optional<T> loadSnapshot(const QString& key) const
    {
        finishSnapshotSaves(key);
        return WidgetCache::loadSync<T>(m_user.account, key);
    }
    template <class T>
    void saveSnapshot(const QString& key, const T& value) const
    {
        WidgetCache::saveSync(m_user.account, key, value);
    }

    void finishSnapshotSaves(const QString& key) const;

    //! Back to the starting values, then the current user's snapshots.
    virtual void clearForUser() = 0;

private:
    static constexpr int kFetchAttempts = 3;

    //! True while the user of this moment is still served and `wanted` holds.
    StillCurrent currentFor(StillCurrent wanted) const
    {
        return [now = guard(), wanted] { return now && (!wanted || wanted()); };
    }

    OrvaneAPIClient* m_client;
    const Clock* m_clock;
    UserScope m_user;
    AuthFailureHandler m_onAuthFailure;
    UnsavedEntries m_unsaved;
};

} // namespace kovalt
