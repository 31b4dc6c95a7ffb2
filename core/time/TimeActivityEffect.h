// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kovalt {

//! What the agent did to the running timer in the background, as its event stream reports it.
struct TimeActivityEffect {
    enum class Kind { started, stopped };

    Kind kind = Kind::started;
    std::optional<QString> activity;
    std::optional<QString> timestamp; //!< as the backend sent it

    bool operator==(const TimeActivityEffect&) const = default;
};

} // namespace kovalt
