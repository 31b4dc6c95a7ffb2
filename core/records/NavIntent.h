// SPDX-License-Identifier: MIT
// The two values that carry a navigation request between sections; used as AppState::NavIntent
// and AppState::AnalysisRange.
#pragma once

#include <QHashFunctions>
#include <QString>

namespace kovalt::appstate {

//! A request to show a section: the root view acts on it and clears it.
struct NavIntent {
    QString organRaw; //!< the section's id: "finance", "time", "reports", "zevazad", "health", "servers"
    QString sub;      //!< its sub-screen, such as "analysis", "confirm", "viewer-weekly"

    bool operator==(const NavIntent&) const = default;
    friend std::size_t qHash(const NavIntent& v, std::size_t seed = 0) noexcept
    {
        return qHashMulti(seed, v.organRaw, v.sub);
    }
};

//! The days an analysis screen is asked to show.
struct AnalysisRange {
    QString fromISO; //!< first day, yyyy-MM-dd
    QString toISO;   //!< last day, yyyy-MM-dd
    QString label;   //!< shown with the range
    QString domain;  //!< the analysis that takes it: "finance" or "time"

    bool operator==(const AnalysisRange&) const = default;
    friend std::size_t qHash(const AnalysisRange& v, std::size_t seed = 0) noexcept
    {
        return qHashMulti(seed, v.fromISO, v.toISO, v.label, v.domain);
    }
};

} // namespace kovalt::appstate
