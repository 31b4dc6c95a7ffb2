// SPDX-License-Identifier: MIT
#include "platform/HealthKitManager.h"

namespace kovalt {

// Builds the one manager on first use; its coroutines finish without suspending, so awaiting them
// never waits on anything.
HealthKitManager& HealthKitManager::shared()
{
    static HealthKitManager instance;
    return instance;
}

QCoro::Task<void> HealthKitManager::requestAuthorization()
{
    co_return;
}

QCoro::Task<std::int64_t> HealthKitManager::syncRecentMetrics(std::int64_t /*days*/)
{
    co_return 0;
}

} // namespace kovalt
