// SPDX-License-Identifier: MIT
// The preset labels offered for time spent away from the screen.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

struct TimeOffscreenQuickLabel {
    QString activity;        //!< written into the confirmed entry; also the preset's identity
    std::int64_t categoryId; //!< the backend time category given to the entry

    const QString& id() const { return activity; }
    bool operator==(const TimeOffscreenQuickLabel&) const = default;

    static const TimeOffscreenQuickLabel rest;
    static const TimeOffscreenQuickLabel meal;
    static const TimeOffscreenQuickLabel commute;
    static const TimeOffscreenQuickLabel cooking;
    static const TimeOffscreenQuickLabel housework;
    static const TimeOffscreenQuickLabel exercise;
    static const TimeOffscreenQuickLabel hygiene;
    static const TimeOffscreenQuickLabel sleep;

    //! For one away segment, in button order.
    static const std::vector<TimeOffscreenQuickLabel>& singleEntryLabels();
    //! For a run of away segments labelled at once.
    static const std::vector<TimeOffscreenQuickLabel>& batchLabels();
    //! The category of the single-entry preset whose text is exactly `activity` (canonically
    //! equivalent, case-sensitive, untrimmed); none otherwise.
    static std::optional<std::int64_t> categoryIdFor(const QString& activity);
};

} // namespace kovalt
