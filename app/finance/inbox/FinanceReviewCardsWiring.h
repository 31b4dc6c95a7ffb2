// SPDX-License-Identifier: MIT
// The real cards and edit sheet behind the bill import and the review inbox.
#pragma once

#include "app/finance/inbox/FinanceReviewCards.h"

namespace kovalt {

class AppState;
class KovaltChatStore;

//! The draft card and the pending card of the chat screens, and the transaction edit sheet.
FinanceReviewCards financeReviewCards(AppState& app, KovaltChatStore* chat);

} // namespace kovalt
