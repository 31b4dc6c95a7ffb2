// SPDX-License-Identifier: MIT
#include "core/records/IsoTimestamp.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Milliseconds since the epoch of a UTC wall time.
qint64 utcMs(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Runs parseIsoTimestamp over a table of texts, each paired with its instant in milliseconds or
// with nothing when it must be refused. Expected instants are built from UTC wall times, so the
// offset in the text has to be applied.
TEST(IsoTimestamp, Table)
{
    // An offset is subtracted to reach UTC: 10:00 at +10:00 is 00:00, 10:00 at -02:30 is 12:30,
    // and 23:30 at -01:00 on 31 December falls in the next year. Fractions are cut to
    // milliseconds, so .5 means 500 and .123456 means 123.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"2024-05-01T10:00:00.123+10:00", utcMs(2024, 5, 1, 0, 0, 0, 123)},
        {"2024-05-01T10:00:00Z", utcMs(2024, 5, 1, 10, 0, 0)},
        {"2024-05-01T10:00:00-02:30", utcMs(2024, 5, 1, 12, 30, 0)},
        {"2024-05-01T10:00:00.5Z", utcMs(2024, 5, 1, 10, 0, 0, 500)},
        {"2024-05-01T10:00:00.123456+00:00", utcMs(2024, 5, 1, 10, 0, 0, 123)},
        {"2024-12-31T23:30:00-01:00", utcMs(2025, 1, 1, 0, 30, 0)},
        {"2024-02-29T00:00:00Z", utcMs(2024, 2, 29, 0, 0, 0)},
        {"2024-05-01T10:00:00", std::nullopt},        // no zone
        {"2024-05-01 10:00:00Z", std::nullopt},       // blank instead of T
        {"2024-05-01t10:00:00Z", std::nullopt},
        {"2024-05-01T10:00:00z", std::nullopt},
        {"2024-05-01T10:00Z", std::nullopt},          // no seconds
        {"2024-05-01T10:00:00+1000", std::nullopt},   // offset without colon
        {"2024-05-01T10:00:00+10", std::nullopt},
        {"2024-05-01T10:00:00.Z", std::nullopt},      // empty fraction
        {"2024-05-01T10:00:00,123Z", std::nullopt},
        {"2024-5-01T10:00:00Z", std::nullopt},
        {"2024-02-30T10:00:00Z", std::nullopt},
        {"2023-02-29T10:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T10:60:00Z", std::nullopt},
        {"2024-05-01T10:00:60Z", std::nullopt},
        {"2024-05-01T10:00:00+24:00", std::nullopt},
        {"2024-05-01T10:00:00Z ", std::nullopt},
        {" 2024-05-01T10:00:00Z", std::nullopt},
        {"2024-05-01", std::nullopt},
        {"", std::nullopt},
        {"２０２４-05-01T10:00:00Z", std::nullopt},     // full-width digits
    };
    for (const auto& [text, ms] : cases) {
        // Decoding as UTF-8 matters for the full-width digits, which must reach the parser as real
        // characters.
        const auto parsed = parseIsoTimestamp(QString::fromUtf8(text));
        EXPECT_EQ(parsed.has_value(), ms.has_value()) << text;
        // After a mismatch in presence the loop carries on, so both sides must hold a value before
        // either is dereferenced.
        if (parsed && ms) {
            EXPECT_EQ(parsed->toMSecsSinceEpoch(), *ms) << text;
        }
    }
}

} // namespace
} // namespace kovalt
