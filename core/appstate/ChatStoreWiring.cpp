// SPDX-License-Identifier: MIT
#include "core/appstate/ChatStoreWiring.h"

#include "core/chat/KovaltChatStore.h"
#include "core/appstate/AppState.h"
#include "core/time/TimeCache.h"

#include <QPointer>

namespace kovalt {

// Routes a chat store's events to the app's time and body stores and to its sign-out handling. The
// callbacks hold the state weakly, so one that fires after it is gone does nothing.
void installAppCallbacks(KovaltChatStore& store, AppState& app)
{
    QPointer<AppState> state(&app);
    store.onTimeEffect = [state](const TimeActivityEffect& effect) {
        if (state)
            state->time().applyChatEffect(effect);
    };
    // The account is copied at wiring time, so a late failure still names this store's account and
    // handleAuthFailure can compare it with the one in use.
    store.onAuthFailure = [state, account = store.account()] {
        if (state)
            state->handleAuthFailure(AuthFailure{account, false});
    };
    store.onTimeFullRefresh = [state]() -> QCoro::Task<void> {
        if (state)
            co_await state->time().refresh();
    };
    store.onTimeDaysInvalidated = [state](const QString& day) {
        if (state)
            state->time().cache().invalidateAround(day);
    };
    store.onBodyRefresh = [state]() -> QCoro::Task<void> {
        if (state)
            co_await state->body().refreshDietAfterChatCommit(std::nullopt);
    };
}

} // namespace kovalt
