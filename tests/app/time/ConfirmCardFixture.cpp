// SPDX-License-Identifier: MIT
#include "tests/app/time/ConfirmCardFixture.h"

#include "core/time/TimeStore.h"

#include <QLayout>

namespace kovalt::test {

// Sizes and grabs cards for the confirmation card tests and supplies the time entries they work
// on. Entries come either from fixed values, meant for a scripted server, or from the unconfirmed
// ones the app's time store returns. An entry can then be read back through the client by its day
// and id.
void cardShots(QWidget& card, const QString& name, int width)
{
    card.setFixedWidth(width);
    card.layout()->activate();
    const int height = card.hasHeightForWidth() ? card.heightForWidth(width) : card.sizeHint().height();
    timeShots(card, name, QSize(width, height));
}

TimeEntry scriptedSegment(std::int64_t id, const QString& activity)
{
    TimeEntry e;
    e.id = id;
    e.date = QStringLiteral("2025-03-12");
    e.start_time = QStringLiteral("10:05");
    e.end_time = QStringLiteral("10:50");
    e.duration_min = 45;
    e.activity = activity;
    e.source = QStringLiteral("tarnix");
    e.raw_note = QStringLiteral(R"({"YouTube": 86, "Safari": 14})");
    return e;
}

// The first match wins. A failed ask or a missing segment is recorded as a test failure and a
// default entry is returned, so the calling test runs on with it.
TimeEntry demoSegment(AppState& app, const QString& activity, const QString& date, const QString& start)
{
    const auto pending = await(app.time().askUnconfirmed()).value;
    EXPECT_TRUE(pending.has_value());
    if (pending) {
        for (const TimeEntry& e : *pending)
            if (e.activity == activity && e.date == date && e.start_time == start)
                return e;
    }
    ADD_FAILURE() << "no demo segment " << activity.toStdString() << " at " << start.toStdString();
    return {};
}

std::optional<TimeEntry> storedEntry(OrvaneAPIClient& client, const TimeEntry& entry)
{
    for (const TimeEntry& e : await(client.timeList(entry.date, 1000, std::nullopt)))
        if (e.id == entry.id)
            return e;
    return std::nullopt;
}

} // namespace kovalt::test
