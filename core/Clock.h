// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

namespace kovalt {

//! Source of the current time. Objects that ask for "now" take one, so tests can pin or move it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    //! The system clock.
    static const Clock& system();
};

} // namespace kovalt
