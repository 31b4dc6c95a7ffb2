// SPDX-License-Identifier: MIT
#include "standin/ServerClock.h"

namespace kovalt::standin {

// Reads the current moment from the injected source, or from the system clock when none is given;
// now() brings it to UTC, and the stamp and the Melbourne day and time come from that, while
// localStamp() converts a moment handed in.
ServerClock::ServerClock(Source source)
    : m_source(std::move(source))
    , m_zone(QByteArrayLiteral("Australia/Melbourne"))
{
}

QDateTime ServerClock::now() const
{
    const QDateTime t = m_source ? m_source() : QDateTime::currentDateTimeUtc();
    return t.toUTC();
}

QDateTime ServerClock::local() const
{
    return now().toTimeZone(m_zone);
}

QDate ServerClock::today() const
{
    return local().date();
}

std::string ServerClock::stamp() const
{
    return now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
}

std::string ServerClock::localStamp(const QDateTime& moment) const
{
    return moment.toTimeZone(m_zone).toString(Qt::ISODate).toStdString();
}

} // namespace kovalt::standin
