// SPDX-License-Identifier: MIT
#pragma once

namespace kovalt {

class AppState;
class KovaltChatStore;

//! What the root view's configurator gives every chat store: time effects go to the time store,
//! a rejected login to the application state, a full time refresh after the agent stopped a
//! timer or a time item was confirmed (with the cached days around a confirmed entry dropped),
//! and the diet reload after a diet item was confirmed.
void installAppCallbacks(KovaltChatStore& store, AppState& app);

} // namespace kovalt
