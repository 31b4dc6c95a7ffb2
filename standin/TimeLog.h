// SPDX-License-Identifier: MIT
// A user's time log: categories (with the fixed ids the client's quick labels send) and entries.
#pragma once

#include "standin/Services.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace kovalt::standin {

class TimeLog {
public:
    explicit TimeLog(Services& services)
        : s(services)
    {
    }

    //! Gives a new account the categories the client's presets refer to by id.
    void createDefaultCategories(std::int64_t user);
    std::vector<Json> categories(std::int64_t user) const;
    std::optional<Json> category(std::int64_t user, std::int64_t id) const;
    //! 422 unless the id names a live category of the user.
    void requireCategory(std::int64_t user, std::int64_t id) const;

    //! 422 unless the clock times are HH:mm and apart; sets `duration_min` when both are present.
    static void checkTimes(Json& entry);
    //! Stores an entry; `duration_min` is worked out from the clock times when both are present.
    std::int64_t addEntry(std::int64_t user, Json entry);
    //! Entries of a day range (confirmed only when asked), oldest first.
    std::vector<Json> entries(std::int64_t user, const QDate& from, const QDate& to, bool confirmedOnly) const;

    //! The running timer's document, if one runs.
    std::optional<Json> runningTimer(std::int64_t user) const;
    //! Makes `timer` the running one; a timer already running ends at the current time first.
    void startTimer(std::int64_t user, const Json& timer);
    //! Ends the running timer as a confirmed entry, or as none (`discarded`) when it ran under a
    //! minute or `end` lies before its start; the reply of a stop.
    Json stopTimer(std::int64_t user, const Json& timer, const QDateTime& end, const std::optional<std::string>& note);

    //! The value dimension of each category id.
    std::map<std::int64_t, Json> categoryMap(std::int64_t user) const;

private:
    Services& s;
};

} // namespace kovalt::standin
