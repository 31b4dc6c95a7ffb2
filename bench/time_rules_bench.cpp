// SPDX-License-Identifier: MIT
// Classification, grouping and batch recommendations over 10,000 captured segments (goal: < 20 ms
// for the whole pass in a Release build), and at 1,000 and 50,000 to show how the cost grows.
#include "core/time/TimePendingConfirmationRules.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <random>

namespace kovalt {
namespace {

namespace rules = TimePendingConfirmationRules;

// Measures how the pending-confirmation rules scale with the number of captured segments. A seeded
// generator produces the segments and a small category map goes with them, both made before timing
// starts. One benchmark reads the list into a digest and runs classification, breakdown and batch
// selection on it; the other passes the raw entries to the grouping rules. The category ids given
// to segments have to exist as keys in this map.
TimeCategoryMap categories()
{
    TimeCategoryMap map;
    const auto add = [&](std::int64_t id, const char* name, std::optional<QString> dim) {
        map.emplace(id, TimeCategory{id, QString::fromUtf8(name), std::nullopt, std::nullopt, std::move(dim)});
    };
    add(1, "工作", QStringLiteral("推进"));
    add(2, "学习", QStringLiteral("推进"));
    add(3, "吃饭", QStringLiteral("维持"));
    add(7, "娱乐", QStringLiteral("消遣"));
    add(9, "通勤", QStringLiteral("应付"));
    return map;
}

// A realistic mix: editors, browsers with and without titles, office documents, messaging, video,
// away samples, self captures and replays, over about a month of days.
std::vector<TimeEntry> segments(std::size_t count)
{
    // Read with the same index as categoryOf, so both arrays need 16 entries in matching order for
    // the 0 to 15 that pick returns. Index 4, the essay, gets category 2; index 5, Word without a
    // title, gets none.
    const char* activities[] = {"Xcode", "Xcode · Kovalt.xcodeproj", "Google Chrome", "Google Chrome · GitHub",
                                "Microsoft Word · MGMT90141 essay.docx", "Microsoft Word", "微信", "微信 · 项目群",
                                "抖音", "YouTube · lo-fi", "离屏", "", "Kovalt", "loginwindow", "Terminal", "Obsidian"};
    const std::optional<std::int64_t> categoryOf[] = {1, 1, std::nullopt, 1, 2, std::nullopt, std::nullopt, 1,
                                                      7, 7, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, 2};
    // Seeded with a constant so that runs on the same standard library time the same segments.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 15);
    std::uniform_int_distribution<int> length(1, 40);
    std::vector<TimeEntry> out;
    out.reserve(count);
    const QDate first(2026, 2, 1);
    int day = 0;
    int minute = 7 * 60;
    for (std::size_t i = 0; i < count; ++i) {
        const int kind = pick(random);
        const int minutes = length(random);
        // Only a full day moves on to the next date, so the number of days grows with `count`. A
        // 15-minute segment due at 23:45 would reach 1440 and goes to 07:00 the next day instead;
        // no end time is later than 23:59.
        if (minute + minutes >= 24 * 60) {
            ++day;
            minute = 7 * 60;
        }
        TimeEntry e;
        e.id = std::int64_t(i + 1);
        e.date = first.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
        e.start_time = QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar('0')).arg(minute % 60, 2, 10, QChar('0'));
        const int end = minute + minutes;
        e.end_time = QStringLiteral("%1:%2").arg(end / 60, 2, 10, QChar('0')).arg(end % 60, 2, 10, QChar('0'));
        e.duration_min = minutes;
        e.activity = QString::fromUtf8(activities[kind]);
        e.category_id = categoryOf[kind];
        e.source = QStringLiteral("tarnix");
        // 1,000 segments contain ten replays and 10,000 contain 103. The date is copied as well
        // because the check above may just have moved to a new day, which would separate the
        // replay from its original.
        if (i % 97 == 0 && !out.empty()) { // a replay of the previous segment
            e.date = out.back().date;
            e.start_time = out.back().start_time;
            e.end_time = out.back().end_time;
            e.activity = out.back().activity;
        } else {
            // After a 25-minute segment from 07:00, the next starts at 07:25 if the index is a
            // multiple of three, otherwise at 07:27.
            minute = end + (i % 3 == 0 ? 0 : 2);
        }
        out.push_back(std::move(e));
    }
    return out;
}

void BM_ClassifyGroupAndRecommend(benchmark::State& state)
{
    const std::vector<TimeEntry> entries = segments(std::size_t(state.range(0)));
    const TimeCategoryMap map = categories();
    // Holds every date that occurs in the entries, so the batch rules are offered all days and
    // none of the generated segments falls outside the set.
    TimeDaySet days;
    for (const TimeEntry& e : entries)
        days.insert(e.date);
    for (auto _ : state) {
        // As the review screens do: the list is read once, and every rule walks that reading.
        const rules::SegmentDigest digest(entries);
        // The flags are added up only to give the classification a result that is used; a segment
        // with several flags counts several times, so this is not a number of segments.
        std::size_t kinds = 0;
        for (std::size_t i = 0; i < digest.size(); ++i) {
            const rules::SegmentKinds k = digest.kinds(i);
            kinds += k.offscreen + k.selfCapture + k.systemForegroundArtifact + k.genericBrowserWithoutTitle +
                     k.ambiguousMessaging;
        }
        benchmark::DoNotOptimize(kinds);
        benchmark::DoNotOptimize(rules::reviewBreakdown(digest, map));
        benchmark::DoNotOptimize(rules::batchConfirmableSuggested(digest, map, days));
        benchmark::DoNotOptimize(rules::batchSkippableDuplicateSensorReplays(digest, days));
        benchmark::DoNotOptimize(rules::batchSkippableOffscreenNoise(digest, days, {}));
        benchmark::DoNotOptimize(rules::batchSkippableShortOffscreenArtifacts(digest, days));
        benchmark::DoNotOptimize(rules::batchSkippableSystemArtifacts(digest, days));
    }
    // Reports segments per second. If that rate holds steady from 1,000 to 50,000, the cost grows
    // linearly; a falling rate means it grows faster than the list.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ClassifyGroupAndRecommend)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// These rules take the entries themselves, not a SegmentDigest, so whatever reading of the list
// they need is timed within each call. The five calls are timed as one sum, which does not show
// which of them a slowdown comes from.
void BM_ReviewGroups(benchmark::State& state)
{
    const std::vector<TimeEntry> entries = segments(std::size_t(state.range(0)));
    const TimeCategoryMap map = categories();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rules::contiguousOffscreenGroups(entries, 1));
        benchmark::DoNotOptimize(rules::ambiguousMessagingGroups(entries, 2));
        benchmark::DoNotOptimize(rules::contiguousActivityReviewGroups(entries, map, {}, 2, 5.0, 2));
        benchmark::DoNotOptimize(rules::leisureReviewGroups(entries, map, 2));
        benchmark::DoNotOptimize(rules::shortReviewGroups(entries, map, {}, 5.0, 1.0, 2, true));
    }
}
// The sizes match those of the classification benchmark, so the two can be compared row by row.
BENCHMARK(BM_ReviewGroups)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kovalt

BENCHMARK_MAIN();
