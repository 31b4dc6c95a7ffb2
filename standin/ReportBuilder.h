// SPDX-License-Identifier: MIT
// Writes a report page (finance, time and diet of a period) from the user's data. Every text from the
// data is HTML-escaped.
#pragma once

#include "standin/Services.h"
#include "standin/User.h"

#include <QDate>

#include <optional>
#include <string>

namespace kovalt::standin {

class ReportBuilder {
public:
    explicit ReportBuilder(Services& services)
        : s(services)
    {
    }

    struct Period {
        QDate from;
        QDate to;
    };
    //! The days a period key covers: daily "yyyy-MM-dd", weekly "YYYY-Www", monthly "yyyy-MM",
    //! custom "yyyy-MM-dd:yyyy-MM-dd"; none for a key that does not fit its period.
    static std::optional<Period> range(const std::string& period, const std::string& key);

    std::string html(const User& user, const std::string& period, const std::string& key, const Period& days) const;
    //! Writes and stores the report; returns the stored document.
    Json generate(const User& user, const std::string& period, const std::string& key);

private:
    Services& s;
};

} // namespace kovalt::standin
