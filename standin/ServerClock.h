// SPDX-License-Identifier: MIT
// The stand-in's notion of "now". Days are those of the household's zone (Australia/Melbourne);
// tests pin the moment.
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <string>

namespace kovalt::standin {

class ServerClock {
public:
    using Source = std::function<QDateTime()>;

    explicit ServerClock(Source source = {});

    QDateTime now() const;
    //! Today in the household's zone.
    QDate today() const;
    //! The moment in the household's zone.
    QDateTime local() const;
    const QTimeZone& zone() const { return m_zone; }

    //! "yyyy-MM-ddTHH:mm:ssZ", the form of every stored time stamp.
    std::string stamp() const;
    //! ISO-8601 with the zone offset, e.g. "2025-03-10T09:00:00+11:00".
    std::string localStamp(const QDateTime& moment) const;

private:
    Source m_source;
    QTimeZone m_zone;
};

} // namespace kovalt::standin
