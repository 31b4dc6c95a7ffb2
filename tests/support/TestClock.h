// SPDX-License-Identifier: MIT
#pragma once

#include "core/Clock.h"

namespace kovalt::test {

//! A clock that stands still until the test moves it.
class TestClock final : public Clock {
public:
    explicit TestClock(QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-10T09:30:00+11:00"), Qt::ISODate))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(QDateTime t) { m_now = std::move(t); }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

} // namespace kovalt::test
