// SPDX-License-Identifier: MIT
#pragma once

#include "core/client/OrvaneAPIError.h"
#include "tests/support/Async.h"

#include <gtest/gtest.h>

namespace kovalt::test {

//! Runs `task` and returns the OrvaneAPIError it fails with; fails the test otherwise.
template <class T>
OrvaneAPIError apiErrorOf(QCoro::Task<T>&& task)
{
    try {
        await(std::move(task));
    } catch (const OrvaneAPIError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "expected an OrvaneAPIError, got " << e.what();
        return OrvaneAPIError::badURL();
    }
    ADD_FAILURE() << "expected an OrvaneAPIError, the call succeeded";
    return OrvaneAPIError::badURL();
}

} // namespace kovalt::test
