// SPDX-License-Identifier: MIT
// The finance stores' reads are tried up to three times; writes are never repeated.
#pragma once

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

inline constexpr int kFinanceReadAttempts = 3;

//! `operation(cancel)` tried up to kFinanceReadAttempts times.
template <class F>
auto withFinanceRetry(OrvaneAPIClient* client, const CancelToken& cancel, F operation)
{
    return client->withRetry(kFinanceReadAttempts, [operation, cancel] { return operation(cancel); }, cancel);
}

} // namespace kovalt
