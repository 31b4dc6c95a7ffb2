// SPDX-License-Identifier: MIT
// The computed replies of the analysis operations; the reports are written from them too.
#pragma once

#include "standin/Services.h"
#include "standin/User.h"

#include <QDate>

#include <optional>

namespace kovalt::standin {

class Analysis {
public:
    explicit Analysis(Services& services)
        : s(services)
    {
    }

    //! `FinanceAnalysis` of the household's ledger, seen by `user` ("my" figures are theirs).
    Json finance(const User& user, const QDate& from, const QDate& to) const;
    //! `TimeAnalysis` of the user's confirmed entries.
    Json time(const User& user, const QDate& from, const QDate& to) const;
    //! `AttributionResponse`: body metrics against the daily push minutes.
    Json attribution(const User& user, const QDate& from, const QDate& to) const;
    //! `WeeklyTrend`; none when the week has no time entries.
    std::optional<Json> weekly(const User& user, const QDate& from, const QDate& to) const;

    static std::string rangeLabel(const QDate& from, const QDate& to);

private:
    //! Push minutes per day of the range (days without entries count 0).
    std::map<std::string, double> pushByDay(const User& user, const QDate& from, const QDate& to) const;

    Services& s;
};

} // namespace kovalt::standin
