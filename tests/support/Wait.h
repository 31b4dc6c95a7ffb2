// SPDX-License-Identifier: MIT
// Bounded waits that fail the GoogleTest test. (Qt's QTRY_* macros report to the QTest logger,
// which GoogleTest does not read, and return quietly on a timeout.)
#pragma once

#include "tests/support/Async.h"

#include <gtest/gtest.h>

#define WAIT_TRUE(condition, ms)                                                                                        \
    ASSERT_TRUE(::kovalt::test::waitUntil([&] { return static_cast<bool>(condition); }, std::chrono::milliseconds(ms))) \
        << #condition " did not hold within " #ms " ms"

#define WAIT_EQ(actual, expected, ms)                                                                                   \
    do {                                                                                                                \
        const bool reached_ = ::kovalt::test::waitUntil([&] { return (actual) == (expected); },                        \
                                                        std::chrono::milliseconds(ms));                                 \
        ASSERT_EQ(actual, expected) << "after waiting " #ms " ms";                                                     \
        (void)reached_;                                                                                                 \
    } while (0)
