// SPDX-License-Identifier: MIT
// What every domain store shares: observation, the authentication-failure callback, the user
// whose data it holds, and the one way errors reach its load state.
#pragma once

#include "core/client/OrvaneAPIClient.h"
#include "core/store/AuthFailure.h"
#include "core/store/LoadState.h"
#include "core/store/StoreContext.h"
#include "core/store/WidgetCache.h"

#include <QObject>
#include <QPointer>

#include <concepts>
#include <exception>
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

signals:
    //! After every change of an observed field.
    void changed();

protected:
    StoreBase(const StoreContext& context, QObject* parent);

    OrvaneAPIClient& api() const;

    //! True while work begun in `generation` still belongs to the store's user.
    bool isCurrent(std::uint64_t generation) const { return m_user.generation == generation; }

    //! Puts the message of `error` into `state` and reports an authentication failure; a
    //! cancellation the application caused changes nothing. The callback may reset the store, so
    //! callers check isCurrent() before touching it again.
    void handle(std::exception_ptr error, LoadState& state);

    //! One request, tried up to three times while `state` shows loading. Gives the reply when it
    //! arrives for the user the store still serves. Otherwise gives nothing: the error is in
    //! `state` (or went to onAuthFailure), or the store or its user is gone; the caller then
    //! returns without touching the store.
    template <class T, class F>
    QCoro::Task<std::optional<T>> fetch(LoadState& state, F operation)
    {
        QPointer<StoreBase> self(this);
        const std::uint64_t generation = m_user.generation;
        OrvaneAPIClient* client = &api();
        edit(state, [](LoadState& s) { s.isLoading = true; });
        std::optional<T> reply;
        std::exception_ptr failure;
        try {
            auto attempt = [client, operation] { return operation(*client); };
            T value = co_await client->withRetry(kFetchAttempts, attempt);
            reply = std::move(value);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !isCurrent(generation))
            co_return std::nullopt;
        if (failure) {
            handle(failure, state);
            if (isCurrent(generation))
                edit(state, [](LoadState& s) { s.isLoading = false; });
            co_return std::nullopt;
        }
        co_return reply;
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
    //! the type has no equality.
    template <class T, class V>
    void assign(T& field, V&& value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (field == value)
                return;
        }
        field = std::forward<V>(value);
        emit changed();
    }

    //! An in-place change, which always notifies.
    template <class T, class F>
    void edit(T& field, F&& change)
    {
        std::forward<F>(change)(field);
        emit changed();
    }

    template <class T>
    std::optional<T> loadSnapshot(const QString& key) const
    {
        return WidgetCache::loadSync<T>(m_user.account, key);
    }
    template <class T>
    void saveSnapshot(const QString& key, const T& value) const
    {
        WidgetCache::saveSync(m_user.account, key, value);
    }

    //! Back to the starting values, then the current user's snapshots.
    virtual void clearForUser() = 0;

private:
    static constexpr int kFetchAttempts = 3;

    OrvaneAPIClient* m_client;
    const Clock* m_clock;
    UserScope m_user;
    AuthFailureHandler m_onAuthFailure;
};

} // namespace kovalt
