// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kovalt {

//! Whose data a store holds. Work a store starts carries the generation of that moment; once the
//! user has changed (sign-in, switch, forget, authentication failure) its results are dropped.
struct UserScope {
    //! The account whose token requests carry; its snapshots are the ones shown. None when
    //! requests carry a token that names no account (the environment override, the legacy
    //! token) or none at all: then nothing is cached.
    std::optional<QString> account;
    std::uint64_t generation = 0;
};

} // namespace kovalt
