// SPDX-License-Identifier: MIT
// One redraw of the confirmation queue and of the prompt sheet over 200 pending segments, the most
// the backend lists (goal: < 5 ms per redraw in a Release build): a state change, then every
// derived value the screens read. And one refresh of the dashboard time card's figures over the
// demo's count and over 200 pending segments of today (goal: ≤ 20 ms at 200).
#include "app/time/dashboard/TimeWidgetModels.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "core/Clock.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

#include <random>

namespace kovalt {
namespace {

// Times what the review screens and the dashboard card compute from pending segments, without
// opening a window or reaching a backend. Two generators supply the data: one spreads segments
// over successive days for the queue and the prompt sheet, the other moves that same mix onto a
// single day for the card. Each benchmark prepares its segments, categories and away reading
// before the timed loop. The clock stands still at 21:30 on 10 March 2026, so "today" is the same
// day on every run; the dates written into the generators are chosen against it and have to move
// with it.
class FixedClock final : public Clock {
public:
    QDateTime now() const override
    {
        return QDateTime(QDate(2026, 3, 10), QTime(21, 30), QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
    }
};

// The ids tie this list to the segments: categoryOf in pendingSegments hands out 1, 2 and 7, so
// those must stay defined here. No generated segment carries 3 or 9.
std::vector<TimeCategory> reviewCategories()
{
    std::vector<TimeCategory> list;
    const auto add = [&](std::int64_t id, const char* name, const char* dim) {
        list.push_back(TimeCategory{id, QString::fromUtf8(name), std::nullopt, std::nullopt, QString::fromUtf8(dim)});
    };
    add(1, "工作", "推进");
    add(2, "学习", "推进");
    add(3, "吃饭", "维持");
    add(7, "娱乐", "消遣");
    add(9, "通勤", "应付");
    return list;
}

// Ten days up to today: editors, browsers, office documents, messaging, video, away samples,
// fragments, self captures and replays.
std::vector<TimeEntry> pendingSegments(std::size_t count)
{
    // Parallel to categoryOf: one draw from 0 to 15 indexes both arrays, so 8 gives 抖音 with
    // category 7 and 10 gives 离屏 with no category. A new activity needs an entry in both arrays
    // and a wider range in pick.
    const char* activities[] = {"Xcode", "Xcode · Kovalt.xcodeproj", "Google Chrome", "Google Chrome · GitHub",
                                "Microsoft Word · MGMT90141 essay.docx", "Microsoft Word", "微信", "微信 · 项目群",
                                "抖音", "YouTube · lo-fi", "离屏", "", "Kovalt", "loginwindow", "Terminal", "Obsidian"};
    const std::optional<std::int64_t> categoryOf[] = {1, 1, std::nullopt, 1, 2, std::nullopt, std::nullopt, 1,
                                                      7, 7, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1, 2};
    // The fixed seed gives repeated runs on the same standard library the same segments, which
    // keeps their timings comparable.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, 15);
    std::uniform_int_distribution<int> length(1, 30);
    std::vector<TimeEntry> out;
    const QDate first(2026, 3, 1);
    int day = 0;
    int minute = 7 * 60;
    for (std::size_t i = 0; i < count; ++i) {
        const int kind = pick(random);
        const int minutes = length(random);
        // The index decides the date here. A day holds at most 20 segments of up to 30 minutes
        // plus a one-minute gap, so starting at 07:00 it is over by 17:20 and the midnight test
        // does not fire. Segment 19 opens 2 March, and segments 179 to 198 fall on 10 March, the
        // day FixedClock reports.
        if (minute + minutes >= 24 * 60 || (i + 1) % 20 == 0) {
            ++day;
            minute = 7 * 60;
        }
        TimeEntry e;
        e.id = std::int64_t(1000 + i);
        e.date = first.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
        // Minutes since midnight become zero-padded hours and minutes: 425 gives 07:05.
        e.start_time = QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar('0')).arg(minute % 60, 2, 10, QChar('0'));
        const int end = minute + minutes;
        e.end_time = QStringLiteral("%1:%2").arg(end / 60, 2, 10, QChar('0')).arg(end % 60, 2, 10, QChar('0'));
        e.duration_min = minutes;
        e.activity = QString::fromUtf8(activities[kind]);
        e.category_id = categoryOf[kind];
        e.source = QStringLiteral("tarnix");
        // With 200 segments this yields eight replays, at 23, 46 and so on up to 184; index 0 has
        // nothing to repeat. A replay keeps the id, category and duration of its own draw, and it
        // leaves `minute` alone, so it takes up no room in the day.
        if (i % 23 == 0 && !out.empty()) { // a replay of the previous segment
            e.date = out.back().date;
            e.start_time = out.back().start_time;
            e.end_time = out.back().end_time;
            e.activity = out.back().activity;
        } else {
            // Every third index lets the next segment start the minute this one ends; the others
            // leave a one-minute gap, so the list has both touching and separated neighbours.
            minute = end + (i % 3 == 0 ? 0 : 1);
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Fresh, trusted, and away in front of 抖音 for an hour: every batch set is computed.
TimeCaptureHealth awayReading(const QDateTime& now)
{
    TimeCaptureHealth h;
    // Derived from the `now` passed in, so the reading is always ten seconds old to the model. For
    // FixedClock, 21:29:50 in Melbourne (UTC+11 in March) is written as 2026-03-10T10:29:50Z.
    h.updatedAt = now.addSecs(-10).toUTC().toString(Qt::ISODate);
    h.bundleID = QStringLiteral("com.ss.iphone.ugc.Aweme");
    h.appName = QStringLiteral("抖音");
    h.accessibilityTrusted = true;
    h.windowTitleAvailable = true;
    h.idleSec = 3600;
    return h;
}

void BM_ConfirmQueueRedraw(benchmark::State& state)
{
    const FixedClock clock;
    // The model is given the clock's address, so the clock is declared first and outlives it.
    TimeConfirmQueueModel model(&clock);
    const std::vector<TimeEntry> entries = pendingSegments(200);
    model.setCategories(reviewCategories());
    model.setAgentHealth(awayReading(clock.now()));
    model.setQueueScope(state.range(0) ? TimeConfirmQueueModel::QueueScope::History
                                       : TimeConfirmQueueModel::QueueScope::Today);
    for (auto _ : state) {
        // The state change is part of the measured redraw, while categories, health and scope are
        // set once outside it. `entries` is const, so every pass hands over the same 200 segments.
        model.setPending(entries);
        benchmark::DoNotOptimize(model.historyDateBuckets().size());
        benchmark::DoNotOptimize(model.todayReviewGroups().size() + model.historicalReviewGroups().size());
        benchmark::DoNotOptimize(model.visibleTodayPending().size() + model.visibleHistoricalPending().size());
        benchmark::DoNotOptimize(model.batchSkippableOffscreenNoise().size() + model.batchSkippableSystemArtifacts().size());
        benchmark::DoNotOptimize(model.recommendedBatchKey().size());
        benchmark::DoNotOptimize(model.recommendedActionParts(true).size());
        benchmark::DoNotOptimize(model.activeMinutesAfterRecommendations());
        benchmark::DoNotOptimize(model.uniqueTodayMinutes() + model.uniqueHistoricalMinutes());
    }
}
// Argument 0 runs the today scope and 1 the history scope. Times are in microseconds, so the 5 ms
// goal reads as 5000.
BENCHMARK(BM_ConfirmQueueRedraw)->Arg(0)->Arg(1)->ArgName("history")->Unit(benchmark::kMicrosecond);

void BM_PromptSheetRedraw(benchmark::State& state)
{
    const FixedClock clock;
    TimePendingPromptSheetModel model(&clock);
    const std::vector<TimeEntry> entries = pendingSegments(200);
    model.setCategories(reviewCategories());
    model.setAgentHealth(awayReading(clock.now()));
    model.setPromptScope(state.range(0) ? TimePendingPromptSheetModel::PromptScope::History
                                        : TimePendingPromptSheetModel::PromptScope::Today);
    for (auto _ : state) {
        // As in the queue benchmark, replacing the entries is timed together with the reads that
        // follow. Today's and the historical figures are both read whichever scope is set.
        model.setEntries(entries);
        benchmark::DoNotOptimize(model.promptCountSummary().size());
        benchmark::DoNotOptimize(model.todayReviewGroups().size() + model.historicalReviewGroups().size());
        benchmark::DoNotOptimize(model.todayVisibleItemCount() + model.historicalVisibleItemCount());
        benchmark::DoNotOptimize(model.hasBatchActions());
        benchmark::DoNotOptimize(model.recommendedBatchKey().size());
        benchmark::DoNotOptimize(model.historicalSkippableOffscreenNoise().size());
        benchmark::DoNotOptimize(model.activeMinutesAfterRecommendations());
    }
}
BENCHMARK(BM_PromptSheetRedraw)->Arg(0)->Arg(1)->ArgName("history")->Unit(benchmark::kMicrosecond);

//! `count` segments of today from 00:05, one to five minutes each, in the same mix.
std::vector<TimeEntry> todaySegments(std::size_t count)
{
    const auto clock = [](int minute) {
        return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar('0')).arg(minute % 60, 2, 10, QChar('0'));
    };
    // Ids, activities and categories are kept from pendingSegments; date, times and durations are
    // rewritten below.
    std::vector<TimeEntry> out = pendingSegments(count);
    int minute = 5;
    for (std::size_t i = 0; i < out.size(); ++i) {
        TimeEntry& e = out[i];
        e.date = QStringLiteral("2026-03-10");
        // The step of 23 must match the one in pendingSegments, which has already copied the
        // activity. The loop runs forward, so entry 22 has its new times by the time entry 23
        // copies them.
        if (i % 23 == 0 && i > 0) { // the replays stay replays
            e.start_time = out[i - 1].start_time;
            e.end_time = out[i - 1].end_time;
            e.duration_min = out[i - 1].duration_min;
            continue;
        }
        // Lengths cycle from one to five minutes: the first segments run 00:05–00:06, 00:06–00:08
        // and 00:09–00:12. There is no midnight rollover, so the count must stay modest; 200
        // segments end by 12:18, well before the clock's 21:30.
        const int minutes = 1 + int(i % 5);
        e.start_time = clock(minute);
        e.end_time = clock(minute + minutes);
        e.duration_min = minutes;
        minute += minutes + (i % 3 == 0 ? 0 : 1);
    }
    return out;
}

//! Every figure the card reads when it rebuilds, over a fresh reading with the user away.
void BM_TimeCardRefresh(benchmark::State& state)
{
    const FixedClock clock;
    TimeWidgetData data;
    data.categories = reviewCategories();
    data.pendingEntries = todaySegments(std::size_t(state.range(0)));
    data.agentHealth = awayReading(clock.now());
    data.agentHealthRead = true;
    for (auto _ : state) {
        // Built anew in each pass, so the cost of constructing the figures counts towards the
        // refresh along with reading them.
        const TimeWidgetFigures f(data, clock.now());
        benchmark::DoNotOptimize(f.agentHealthIssue());
        benchmark::DoNotOptimize(f.liveCaptureStatus());
        benchmark::DoNotOptimize(f.pendingButtonTitle().size());
        benchmark::DoNotOptimize(f.todayPendingMinutes());
        benchmark::DoNotOptimize(f.projectedPushRateAfterSuggestions());
        benchmark::DoNotOptimize(f.todayPendingBreakdownText().size());
        benchmark::DoNotOptimize(f.todayPendingSuggestedPushMinutes());
        benchmark::DoNotOptimize(f.safeOffscreenLeisureMistakeMinutes());
        benchmark::DoNotOptimize(f.pendingRecommendedActionTitle());
        benchmark::DoNotOptimize(f.pendingRemainingManualReviewTitle());
        benchmark::DoNotOptimize(f.pendingRateLine());
        benchmark::DoNotOptimize(f.todayPendingPreviewRows().size());
    }
}
BENCHMARK(BM_TimeCardRefresh)->ArgName("pending")->Arg(26)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kovalt

BENCHMARK_MAIN();
