// SPDX-License-Identifier: MIT
// The body section's bridge to a platform health store. The desktop offers none, so the bridge
// reports the store as unavailable, asks for nothing, imports nothing and never fails.
#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

namespace kovalt {

//! The one error a health-data bridge can declare. Nothing here raises it.
class HealthKitError : public std::exception {
public:
    enum class Case { Unavailable };

    static HealthKitError unavailable() { return HealthKitError(Case::Unavailable); }
    Case which() const { return m_case; }

    friend bool operator==(const HealthKitError& a, const HealthKitError& b) { return a.m_case == b.m_case; }
    friend std::size_t qHash(const HealthKitError& e, std::size_t seed = 0) noexcept
    {
        return ::qHash(int(e.m_case), seed);
    }

private:
    explicit HealthKitError(Case c) : m_case(c) {}
    Case m_case;
};

//! Stateless; used from the GUI thread through `shared()`.
class HealthKitManager {
public:
    static HealthKitManager& shared();

    HealthKitManager(const HealthKitManager&) = delete;
    HealthKitManager& operator=(const HealthKitManager&) = delete;

    //! Always false on this platform.
    bool isAvailable() const { return false; }
    //! Always absent: nothing is ever synchronised.
    std::optional<QDateTime> lastSyncedAt() const { return std::nullopt; }

    //! Shows no prompt and changes nothing.
    QCoro::Task<void> requestAuthorization();
    //! Imports nothing; the number of metrics imported is 0 for any `days`.
    QCoro::Task<std::int64_t> syncRecentMetrics(std::int64_t days);

private:
    HealthKitManager() = default;
};

} // namespace kovalt
