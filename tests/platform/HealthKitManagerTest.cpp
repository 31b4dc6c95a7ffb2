// SPDX-License-Identifier: MIT
#include "platform/HealthKitManager.h"
#include "tests/support/Async.h"

#include <gtest/gtest.h>

#include <limits>

namespace kovalt {
namespace {

// Pins down a health bridge that is never available: authorization and sync finish without
// throwing, import nothing and leave no sync time. The tests share the one instance from shared(),
// so a change made by one would be visible to the others. The last test checks equality and
// hashing of the error value.
TEST(HealthKitManager, IsOneSharedInstance)
{
    EXPECT_EQ(&HealthKitManager::shared(), &HealthKitManager::shared());
}

TEST(HealthKitManager, AuthorizationChangesNothingAndNeverFails)
{
    HealthKitManager& bridge = HealthKitManager::shared();
    EXPECT_FALSE(bridge.isAvailable());
    EXPECT_NO_THROW(test::await(bridge.requestAuthorization()));
    // Asked again on the same instance, since a repeated request must end like the first.
    EXPECT_NO_THROW(test::await(bridge.requestAuthorization()));
    EXPECT_FALSE(bridge.isAvailable());
    EXPECT_FALSE(bridge.lastSyncedAt().has_value());
}

TEST(HealthKitManager, SyncImportsNothingForAnyDays)
{
    HealthKitManager& bridge = HealthKitManager::shared();
    // The two limits would overflow in careless date arithmetic, and the smallest value cannot
    // even be negated.
    for (const std::int64_t days : {std::int64_t(0), std::int64_t(7), std::int64_t(-3),
                                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_EQ(test::await(bridge.syncRecentMetrics(days)), 0) << days;
        EXPECT_FALSE(bridge.lastSyncedAt().has_value()) << days;
    }
}

TEST(HealthKitManager, AwaitedConcurrentlyBothFinish)
{
    HealthKitManager& bridge = HealthKitManager::shared();
    // Both calls are made before either is awaited, so neither may depend on the other having
    // finished.
    auto first = bridge.syncRecentMetrics(30);
    auto second = bridge.requestAuthorization();
    EXPECT_EQ(test::await(std::move(first)), 0);
    EXPECT_NO_THROW(test::await(std::move(second)));
}

TEST(HealthKitError, UnavailableValuesAreEqualAndHashAlike)
{
    const HealthKitError a = HealthKitError::unavailable();
    const HealthKitError b = HealthKitError::unavailable();
    EXPECT_EQ(a.which(), HealthKitError::Case::Unavailable);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Equal values must hash alike under a given seed too, because QHash passes one.
    EXPECT_EQ(qHash(a, 17), qHash(b, 17));
}

} // namespace
} // namespace kovalt
