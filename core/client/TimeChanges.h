// SPDX-License-Identifier: MIT
// The time log as a backend with a change log answers it: the running timer and either the newest
// confirmed entries with every category, or only what was written since the client's copy, with a
// cursor for the next question.
#pragma once

#include "core/records/Json.h"
#include "core/records/Models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

struct TimeChanges {
    //! Where the answer leaves the client's copy.
    QString cursor;
    //! `entries` is the newest `limit` confirmed entries and `categories` every category;
    //! otherwise `entries` holds the confirmed entries written since the cursor asked with,
    //! `removed` the ids since deleted or no longer confirmed, and `categories` comes only when
    //! one of them changed.
    bool full = true;
    TimeCurrent current;
    //! In the order of GET /time/list (timeEntryListedBefore).
    std::vector<TimeEntry> entries;
    std::vector<std::int64_t> removed;
    std::optional<std::vector<TimeCategory>> categories;

    static auto jsonFields()
    {
        using T = TimeChanges;
        return json::fields(json::field("cursor", &T::cursor),
                          json::field("full", &T::full),
                          json::field("current", &T::current),
                          json::field("entries", &T::entries),
                          json::defaulted("removed", &T::removed, std::vector<std::int64_t>{}),
                          json::field("categories", &T::categories));
    }
};

//! True when `a` comes before `b` in GET /time/list: later date, then later start, then larger id.
inline bool timeEntryListedBefore(const TimeEntry& a, const TimeEntry& b)
{
    if (a.date != b.date)
        return a.date > b.date;
    if (a.start_time != b.start_time)
        return a.start_time > b.start_time;
    return a.id > b.id;
}

} // namespace kovalt
