// SPDX-License-Identifier: MIT
// The fitness page's derived values as tables of named cases: week ranges, labels and names, day
// groups, chart days, the volume figures, the streak and the training days.
#include "app/body/fitness/BodyFitnessModel.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kovalt {
namespace {

// Checks the functions of the `fitness` namespace that turn workouts and summaries into what the
// page shows. They are handed the moment and the time zone as arguments, so the cases need neither
// a clock nor a server, and most of them stand at noon on Wednesday 4 March 2026 in Melbourne.
// `workout` and `summaryOf` build the inputs, and the days made by `chartDays` are passed on to
// `chartIsEmpty` and `workoutDays`. Two tests change the default locale, which the whole process
// shares, and set it back to C when they end.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

// Noon keeps the moment well away from a change of day: in March it is 01:00 UTC on the same date.
QDateTime noonOn(int y, int m, int d, const QTimeZone& zone = melbourne())
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), zone);
}

// Entries share one creation time unless a case gives its own, so those of the same day tie and
// their order in the list decides.
FitnessEntry workout(std::int64_t id, const char* date, const char* created = "2026-03-01T08:00:00Z")
{
    FitnessEntry e;
    e.id = id;
    e.date = QString::fromLatin1(date);
    e.workout_type = QStringLiteral("跑步");
    e.duration_min = 30;
    e.source = QStringLiteral("manual");
    e.created_at = QString::fromLatin1(created);
    return e;
}

TEST(BodyFitnessWeeks, RangesRunMondayToSundayWhateverTheLocale)
{
    struct Case {
        const char* name;
        QDateTime now;
        // Counted in weeks from the one that holds `now`: 0 is that week and -1 the one before.
        int offset;
        const char* from;
        const char* to;
        const char* label;
    };
    // The Sunday and Monday cases stand on the two edges of a week. For "far back", 52 weeks are
    // 364 days, which takes Monday 2 March 2026 to Monday 3 March 2025, a day later in the month.
    const Case cases[] = {
        {"Wednesday, this week", noonOn(2026, 3, 4), 0, "2026-03-02", "2026-03-08", "3月2日–3月8日"},
        {"Wednesday, the week before", noonOn(2026, 3, 4), -1, "2026-02-23", "2026-03-01", "2月23日–3月1日"},
        {"Sunday ends its own week", noonOn(2026, 3, 8), 0, "2026-03-02", "2026-03-08", "3月2日–3月8日"},
        {"Monday starts its own week", noonOn(2026, 3, 2), 0, "2026-03-02", "2026-03-08", "3月2日–3月8日"},
        {"across the year", noonOn(2026, 1, 1), 0, "2025-12-29", "2026-01-04", "12月29日–1月4日"},
        {"far back", noonOn(2026, 3, 4), -52, "2025-03-03", "2025-03-09", "3月3日–3月9日"},
        // 23:30 on Sunday in Melbourne is Sunday 12:30 in UTC: the zone decides the day.
        {"the device's zone decides the day", QDateTime(QDate(2026, 3, 8), QTime(23, 30), melbourne()), 0,
         "2026-03-02", "2026-03-08", "3月2日–3月8日"},
    };
    // A locale whose week starts on Sunday changes nothing.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        const FitnessWeek week = fitness::weekRange(c.offset, c.now, melbourne());
        EXPECT_EQ(week.from, QString::fromLatin1(c.from)) << c.name;
        EXPECT_EQ(week.to, QString::fromLatin1(c.to)) << c.name;
        EXPECT_EQ(fitness::weekLabel(week), QString::fromUtf8(c.label)) << c.name;
    }
    // Reached even when a case fails, since EXPECT goes on after a failure, so the locale does not
    // leak into the tests that follow.
    QLocale::setDefault(QLocale::c());
    // Monday 08:00 in Melbourne is Sunday 21:00 in UTC. Reading the same moment in UTC gives the
    // week from 2 March, although Melbourne has already begun the one from 9 March.
    const QDateTime mondayMorningThere(QDate(2026, 3, 9), QTime(8, 0), melbourne());
    EXPECT_EQ(fitness::weekRange(0, mondayMorningThere, QTimeZone::utc()).from, QStringLiteral("2026-03-02"))
        << "still Sunday in UTC";
    // A start date that cannot be read is shown as it stands, even though the end date could be
    // read.
    EXPECT_EQ(fitness::weekLabel({QStringLiteral("bad"), QStringLiteral("2026-03-08")}), QStringLiteral("bad"));
}

TEST(BodyFitnessWeeks, NamesAndSubtitles)
{
    struct Case {
        int offset;
        const char* name;
        const char* subtitle;
    };
    // The same week goes with each offset, which shows that the name follows the offset alone
    // while the dates come from the week. The subtitle carries the name at offset 0 and drops it
    // for the past weeks.
    const FitnessWeek week{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-08")};
    const Case cases[] = {{0, "本周", "本周 · 3月2日–3月8日"},
                          {-1, "上周", "3月2日–3月8日"},
                          {-2, "前2周", "3月2日–3月8日"},
                          {-13, "前13周", "3月2日–3月8日"}};
    for (const Case& c : cases) {
        EXPECT_EQ(fitness::weekName(c.offset), QString::fromUtf8(c.name)) << c.offset;
        EXPECT_EQ(fitness::weekSubtitle(c.offset, week), QString::fromUtf8(c.subtitle)) << c.offset;
    }
    // The range counts both ends: 3 to 28 February is 26 days, and 1 to 4 March adds four, which
    // makes 30.
    const FitnessWeek streak = fitness::streakRange(noonOn(2026, 3, 4), melbourne());
    EXPECT_EQ(streak.from, QStringLiteral("2026-02-03")) << "30 days, today included";
    EXPECT_EQ(streak.to, QStringLiteral("2026-03-04"));
}

TEST(BodyFitnessGroups, LatestDayFirstLaterCreationFirstAndChineseLabels)
{
    struct Case {
        const char* name;
        QDateTime now;
        std::vector<FitnessEntry> entries;
        // The expected groups in the order shown, each a label with the ids of its entries from
        // top to bottom.
        std::vector<std::pair<const char*, std::vector<std::int64_t>>> groups;
    };
    // In the tie case entry 2 was created at 09:00 and goes first, while 1 and 3 share 07:00 and
    // stay as listed, giving 2, 1, 3. A sort that does not keep ties in order could swap the last
    // two.
    const Case cases[] = {
        {"today, yesterday and an earlier day",
         noonOn(2026, 3, 4),
         {workout(1, "2026-03-02"), workout(2, "2026-03-04"), workout(3, "2026-03-03")},
         {{"今天", {2}}, {"昨天", {3}}, {"3月2日", {1}}}},
        {"a later created_at first, ties keep the list's order",
         noonOn(2026, 3, 4),
         {workout(1, "2026-03-04", "2026-03-04T07:00:00Z"), workout(2, "2026-03-04", "2026-03-04T09:00:00Z"),
          workout(3, "2026-03-04", "2026-03-04T07:00:00Z")},
         {{"今天", {2, 1, 3}}}},
        {"a past week has no today",
         noonOn(2026, 3, 4),
         {workout(1, "2026-02-24"), workout(2, "2026-03-01")},
         {{"3月1日", {2}}, {"2月24日", {1}}}},
        {"on a Monday the Sunday before is yesterday",
         noonOn(2026, 3, 9),
         {workout(1, "2026-03-08"), workout(2, "2026-03-07")},
         {{"昨天", {1}}, {"3月7日", {2}}}},
        {"a key that does not read labels itself", noonOn(2026, 3, 4), {workout(1, "someday")}, {{"someday", {1}}}},
        {"nothing", noonOn(2026, 3, 4), {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<FitnessEntryGroup> groups = fitness::groupedEntries(c.entries, c.now, melbourne());
        // An ASSERT, because the loop below uses one index for both lists and would read past the
        // shorter one.
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].label, QString::fromUtf8(c.groups[i].first)) << c.name;
            std::vector<std::int64_t> ids;
            for (const FitnessEntry& e : groups[i].entries)
                ids.push_back(e.id);
            EXPECT_EQ(ids, c.groups[i].second) << c.name;
        }
    }
}

// The totals are set apart from the days and not added up from them, so a case can give 90 minutes
// with no days listed. A date may be given twice, and both entries are kept.
FitnessSummary summaryOf(std::vector<std::pair<const char*, double>> days, double totalMin = 0,
                         std::optional<double> kcal = std::nullopt, std::int64_t count = 0)
{
    FitnessSummary s;
    for (const auto& [date, minutes] : days)
        s.days.push_back({QString::fromLatin1(date), minutes, std::nullopt, 1});
    s.total_min = totalMin;
    s.total_kcal = kcal;
    s.total_count = count;
    return s;
}

TEST(BodyFitnessChart, SevenDaysWithTheSummaryMinutesAndToday)
{
    const FitnessWeek week{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-08")};
    struct Case {
        const char* name;
        QDateTime now;
        std::optional<FitnessSummary> summary;
        // Monday first, so index 1 is Tuesday 3 March.
        std::array<double, 7> minutes;
        // An index into the seven days, which no day matches when it is -1.
        int today; //!< -1: none
    };
    // In the first case Tuesday is listed with 20 and then 35 minutes and the chart shows 35, not
    // the sum of 55. A date outside the week finds no bar, so the summary of another week leaves
    // zeros.
    const Case cases[] = {
        {"a later duplicate wins", noonOn(2026, 3, 4), summaryOf({{"2026-03-03", 20}, {"2026-03-03", 35}}),
         {0, 35, 0, 0, 0, 0, 0}, 2},
        {"no summary: zeros", noonOn(2026, 3, 4), std::nullopt, {0, 0, 0, 0, 0, 0, 0}, 2},
        {"another week's summary counts nothing", noonOn(2026, 3, 4), summaryOf({{"2026-02-24", 40}}),
         {0, 0, 0, 0, 0, 0, 0}, 2},
        {"a past week has no today", noonOn(2026, 3, 12), summaryOf({{"2026-03-08", 45}}), {0, 0, 0, 0, 0, 0, 45}, -1},
    };
    const char* weekdays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    for (const Case& c : cases) {
        const std::vector<FitnessChartDay> days = fitness::chartDays(week, c.summary, c.now, melbourne());
        // The checks below index seven days, so a list of another length has to end the test here.
        ASSERT_EQ(days.size(), 7u) << c.name;
        for (int i = 0; i < 7; ++i) {
            // The week runs from 2 to 8 March, so adding i to the day stays inside the month.
            EXPECT_EQ(days[std::size_t(i)].date, QDate(2026, 3, 2 + i).toString(Qt::ISODate)) << c.name;
            EXPECT_EQ(days[std::size_t(i)].weekdayLabel, QString::fromUtf8(weekdays[i])) << c.name;
            EXPECT_EQ(days[std::size_t(i)].duration_min, c.minutes[std::size_t(i)]) << c.name << " day " << i;
            EXPECT_EQ(days[std::size_t(i)].isToday, i == c.today) << c.name << " day " << i;
        }
        // A default array holds seven zeros: the chart counts as empty exactly when no day of the
        // case has minutes, even though the seven days are there.
        EXPECT_EQ(fitness::chartIsEmpty(days), (c.minutes == std::array<double, 7>{})) << c.name;
    }
    // A week whose dates cannot be read gives no days at all instead of seven made-up ones.
    EXPECT_TRUE(fitness::chartDays({QStringLiteral("x"), QStringLiteral("y")}, std::nullopt, noonOn(2026, 3, 4),
                                   melbourne())
                    .empty());
    EXPECT_TRUE(fitness::chartIsEmpty({}));
}

// The two texts differ in form and in rounding. 90 minutes read "1h30m" over a bar but "90m" on
// the axis, and 45.5 gives "46m" over the bar but "45m" on the axis.
TEST(BodyFitnessChart, AnnotationsAndAxisTexts)
{
    struct Case {
        double minutes;
        const char* annotation;
        const char* axis;
    };
    // Zero and negative minutes give no text, while 0.4 is above zero and still reads "0m": the
    // sign is judged before the rounding.
    const Case cases[] = {{45, "45m", "45m"}, {45.5, "46m", "45m"}, {90, "1h30m", "90m"}, {30, "30m", "30m"},
                          {0, "", ""},        {-5, "", ""},         {0.4, "0m", "0m"}};
    for (const Case& c : cases) {
        EXPECT_EQ(fitness::barAnnotation(c.minutes), QString::fromLatin1(c.annotation)) << c.minutes;
        EXPECT_EQ(fitness::axisText(c.minutes), QString::fromLatin1(c.axis)) << c.minutes;
    }
}

TEST(BodyFitnessVolume, FiguresFromTheSummaryOrDashes)
{
    // The kcal case expects the comma of US English grouping, so the default locale is fixed here
    // whatever the machine uses.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        std::optional<FitnessSummary> summary;
        const char* time;
        const char* kcal;
        // Empty where the figure is a dash, so that no unit stands beside it.
        std::optional<QString> kcalDetail;
        const char* count;
        std::optional<QString> countDetail;
    };
    // A missing, zero or negative kcal gives a dash, yet a count of zero is shown as 0 as long as
    // there is a summary. Whole hours drop their minutes, so 600 reads "10h", and 1234.4 kcal is
    // cut to "1,234".
    const Case cases[] = {
        {"no summary", std::nullopt, "—", "—", std::nullopt, "—", std::nullopt},
        {"90 minutes, 0 kcal, 2 workouts", summaryOf({}, 90, 0.0, 2), "1h30m", "—", std::nullopt, "2", QStringLiteral("次")},
        {"no kcal", summaryOf({}, 45, std::nullopt, 1), "45m", "—", std::nullopt, "1", QStringLiteral("次")},
        {"negative kcal", summaryOf({}, 45, -10.0, 1), "45m", "—", std::nullopt, "1", QStringLiteral("次")},
        {"grouped kcal", summaryOf({}, 600, 1234.4, 9), "10h", "1,234", QStringLiteral("kcal"), "9", QStringLiteral("次")},
        {"a week of zeros", summaryOf({}, 0, 0.0, 0), "0m", "—", std::nullopt, "0", QStringLiteral("次")},
    };
    for (const Case& c : cases) {
        const FitnessVolumeFigures f = fitness::volumeFigures(c.summary);
        EXPECT_EQ(f.totalTime, QString::fromUtf8(c.time)) << c.name;
        EXPECT_EQ(f.totalKcal, QString::fromUtf8(c.kcal)) << c.name;
        EXPECT_EQ(f.kcalDetail, c.kcalDetail) << c.name;
        EXPECT_EQ(f.count, QString::fromUtf8(c.count)) << c.name;
        EXPECT_EQ(f.countDetail, c.countDetail) << c.name;
    }
    QLocale::setDefault(QLocale::c());
}

// The count goes back from today and stops at the first day without a workout, so a day off today
// gives 0 however long the run before it was.
TEST(BodyFitnessStreak, CountsDaysInARowEndingToday)
{
    struct Case {
        const char* name;
        std::vector<const char*> dates;
        int count;
        const char* caption;
    };
    // With a gap, 4, 3 and 2 March count and the missing 1 March ends the run, so 27 February adds
    // nothing and the result is 3. The captions change at 1 and at 7; 3 and 6 share one that names
    // no number.
    const Case cases[] = {
        {"nothing", {}, 0, "今天还没训练，来一波！"},
        {"yesterday and the day before, not today", {"2026-03-03", "2026-03-02"}, 0, "今天还没训练，来一波！"},
        {"today only", {"2026-03-04"}, 1, "连续训练 1 天，好的开始"},
        {"two on today count once", {"2026-03-04", "2026-03-04"}, 1, "连续训练 1 天，好的开始"},
        {"three days, a gap, more", {"2026-03-04", "2026-03-03", "2026-03-02", "2026-02-27"}, 3, "连续训练中，保持！"},
        {"seven days",
         {"2026-03-04", "2026-03-03", "2026-03-02", "2026-03-01", "2026-02-28", "2026-02-27", "2026-02-26"},
         7,
         "强势连训 7 天，非常棒！"},
        {"across the month's end", {"2026-03-04", "2026-03-03", "2026-03-02", "2026-03-01", "2026-02-28", "2026-02-27"},
         6, "连续训练中，保持！"},
        {"a future day counts nothing", {"2026-03-05"}, 0, "今天还没训练，来一波！"},
    };
    for (const Case& c : cases) {
        std::vector<FitnessEntry> entries;
        // The size before the push gives the ids 1, 2, 3 and so on, so two workouts on one date
        // are still separate entries.
        for (const char* date : c.dates)
            entries.push_back(workout(std::int64_t(entries.size()) + 1, date));
        const int count = fitness::streakCount(entries, noonOn(2026, 3, 4), melbourne());
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(fitness::streakSubtitle(count), QString::fromUtf8(c.caption)) << c.name;
    }
    // A second length for the long caption shows that the number is filled in and not fixed at 7.
    EXPECT_EQ(fitness::streakSubtitle(12), QStringLiteral("强势连训 12 天，非常棒！"));
}

TEST(BodyFitnessStreak, TrainingDaysCountEachDayOfTheWeekOnce)
{
    const FitnessWeek week{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-08")};
    // No summary is needed here, since the days serve just as the list of dates that belong to the
    // week.
    const std::vector<FitnessChartDay> days = fitness::chartDays(week, std::nullopt, noonOn(2026, 3, 4), melbourne());
    // Two workouts on 3 March and one on 5 March make two days, not three.
    EXPECT_EQ(fitness::workoutDays({workout(1, "2026-03-03"), workout(2, "2026-03-03"), workout(3, "2026-03-05")}, days),
              2);
    // 1 and 9 March are the days just before and just after the week, so both ends are tried.
    EXPECT_EQ(fitness::workoutDays({workout(1, "2026-03-01"), workout(2, "2026-03-09")}, days), 0)
        << "days outside the week count nothing";
}

TEST(BodyFitnessEdits, AnUpdateCarriesEverythingButTheDayAndSource)
{
    CreateFitnessRequest r;
    r.date = QStringLiteral("2026-01-01");
    r.workout_type = QStringLiteral("游泳");
    r.duration_min = 40;
    // Zero kcal is a value someone entered and has to come through as 0 instead of being taken for
    // a missing one.
    r.calories_kcal = 0;
    r.intensity = QStringLiteral("high");
    r.distance_km = 1.5;
    r.notes = QStringLiteral("泳池");
    r.source = QStringLiteral("manual");
    const UpdateFitnessRequest u = fitness::updateFrom(r);
    EXPECT_EQ(u.workout_type, r.workout_type);
    EXPECT_EQ(u.duration_min, 40);
    EXPECT_EQ(u.calories_kcal, 0.0);
    EXPECT_EQ(u.intensity, r.intensity);
    EXPECT_EQ(u.distance_km, 1.5);
    EXPECT_EQ(u.notes, r.notes);
}

} // namespace
} // namespace kovalt
