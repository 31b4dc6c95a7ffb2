// SPDX-License-Identifier: MIT
#include "core/Clock.h"

namespace kovalt {

namespace {
// Supplies local wall-clock time through one shared, stateless instance, built on the first
// Clock::system() call.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
} // namespace

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace kovalt
