// SPDX-License-Identifier: MIT
// A user's diet log: entries, day totals and the commit of a parsed meal card.
#pragma once

#include "standin/Services.h"

namespace kovalt::standin {

class DietBook {
public:
    explicit DietBook(Services& services)
        : s(services)
    {
    }

    static const char* const kNutrients[6];

    //! Stores an entry from its wire fields and returns the `DietEntry` reply.
    Json addEntry(std::int64_t user, Json fields);
    std::vector<Json> day(std::int64_t user, const std::string& date) const;
    //! The six sums of entries (missing figures count as 0).
    static Json totals(const std::vector<Json>& entries);
    static Json zeroTotals();
    //! Writes a confirmed meal card to the log once; a second commit of the same card returns the
    //! entry of the first.
    Json commitCard(std::int64_t user, const Json& card);

private:
    Services& s;
};

} // namespace kovalt::standin
