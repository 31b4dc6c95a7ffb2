// SPDX-License-Identifier: MIT
// The host card's texts and colour roles: ages at their boundaries, strict timestamps, usage on
// the unrounded value, the meta line, the provider tag, numbers that do not fit, and which changes
// of a host leave its card as it is.
#include "app/servers/HostCardModel.h"
#include "core/records/Json.h"
#include "tests/app/servers/ServerOverviewJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace kovalt::servers {
namespace {

// Checks the functions that turn a host into its card's words, tones and fill widths, mostly
// through tables of inputs and expected results. Ages are measured against this fixed moment and
// not the real time, so the tables hold whenever they run, and stampAt writes the time stamps that
// lie a given number of seconds before it. The last test changes one part of a host at a time and
// ties sameCardApartFromAge to hostCard, so that a change called invisible really leaves the card
// as it was.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-04T05:06:07.000+11:00"), Qt::ISODateWithMs);

QString stampAt(double secondsAgo)
{
    // Rounded to whole milliseconds, the finest step the format writes: 59.9 becomes 59900 ms. A
    // negative age gives a stamp after kNow. Written in UTC while kNow has an offset of eleven
    // hours, so the zones must be taken into account for the ages to come out right.
    return kNow.addMSecs(-qint64(std::llround(secondsAgo * 1000))).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

TEST(HostCardModelRelativeTime, AgesTruncateTowardZeroAtEachUnitBoundary)
{
    struct Case {
        double secondsAgo;
        const char* expected;
    };
    // Units are tested on both sides of a boundary: 3599 / 60 truncates to 59 minutes, and 3600 is
    // the first full hour. Half a second ahead truncates to 0 seconds, so the words for a time in
    // the future begin at one whole second ahead.
    const Case cases[] = {
        {0, "0 秒前"},          {59, "59 秒前"},         {59.9, "59 秒前"},          {60, "1 分钟前"},
        {3599, "59 分钟前"},    {3600, "1 小时前"},      {86399, "23 小时前"},       {86400, "1 天前"},
        {86400 * 40 + 5, "40 天前"}, {-0.5, "0 秒前"},   {-1, "刚刚"},              {-86400 * 365.0 * 50, "刚刚"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(relativeTime(stampAt(c.secondsAgo), kNow), QString::fromUtf8(c.expected));
    }
}

TEST(HostCardModelRelativeTime, OnlyTheStrictInternetFormReads)
{
    struct Case {
        std::optional<QString> text;
        const char* expected;
    };
    // The form with Z names 05:05:07 on the next day at +11:00, exactly 60 seconds before kNow.
    // The refused forms each break one rule: a space for the T, an offset without its colon, no
    // seconds, no zone, no time, a thirteenth month, a leading space.
    const Case cases[] = {
        {std::nullopt, "—"},
        {QStringLiteral("2026-03-04T05:06:07.250+11:00"), "0 秒前"}, // with a fraction, a quarter second ahead
        {QStringLiteral("2026-03-04T05:06:00+11:00"), "7 秒前"},     // without one
        {QStringLiteral("2026-03-03T18:05:07Z"), "1 分钟前"},
        {QStringLiteral("2026-03-04 05:06:07"), "—"},
        {QStringLiteral("2026-03-04T05:06:07+1100"), "—"},
        {QStringLiteral("2026-03-04T05:06"), "—"},
        {QStringLiteral("2026-03-04T05:06:07"), "—"}, // no zone
        {QStringLiteral("2026-03-04"), "—"},
        {QStringLiteral("2026-13-04T05:06:07Z"), "—"},
        {QStringLiteral(" 2026-03-04T05:06:07Z"), "—"},
        {QString(), "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(relativeTime(c.text, kNow), QString::fromUtf8(c.expected));
    }
}

TEST(HostCardModelRelativeTime, TheFreshnessTextIsADashAloneWithoutATime)
{
    // No time at all drops the prefix, while a time that is there but cannot be read keeps it, so
    // the two cases stay apart on screen.
    EXPECT_EQ(freshnessText(std::nullopt, kNow), QStringLiteral("—"));
    EXPECT_EQ(freshnessText(QStringLiteral("nonsense"), kNow), QStringLiteral("更新于 —"));
    EXPECT_EQ(freshnessText(stampAt(12), kNow), QStringLiteral("更新于 12 秒前"));
}

TEST(HostCardModelUsage, ColourOnTheUnroundedValueAndTruncatedText)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double pct;
        const char* text;
        Tone tone;
        double fill;
    };
    // Tones change at exactly 60 and 80. Were the value rounded first, 79.99 would turn to the
    // tone of 80. The fill is the value over 100, with 0 for negative values and no limit at 1. A
    // number too large for 64 bits, or not finite, shows a dash and an empty fill but keeps the
    // tone of its side; NaN reaches neither threshold and takes Success.
    const Case cases[] = {
        {79.99, "79%", Tone::Warning, 0.7999},
        {80, "80%", Tone::Expense, 0.8},
        {59.99, "59%", Tone::Success, 0.5999},
        {60, "60%", Tone::Warning, 0.6},
        {-3.7, "-3%", Tone::Success, 0},
        {120, "120%", Tone::Expense, 1.2},
        {91.3, "91%", Tone::Expense, 0.913},
        {1e300, "—", Tone::Expense, 0},
        {-1e300, "—", Tone::Success, 0},
        {9.3e18, "—", Tone::Expense, 0},     // just past the 64-bit range
        {-9.2e18, "-9200000000000000000%", Tone::Success, 0},
        {inf, "—", Tone::Expense, 0},
        {-inf, "—", Tone::Success, 0},
        {nan, "—", Tone::Success, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pct);
        EXPECT_EQ(percentText(c.pct), QString::fromUtf8(c.text));
        EXPECT_EQ(usageTone(c.pct), c.tone);
        // Compared within a few units of the last place, because a quotient such as 79.99 / 100
        // has no exact binary form.
        EXPECT_DOUBLE_EQ(usageFill(c.pct), c.fill);
    }
}

// Sets just the two fields the meta line is made from and leaves the others at their defaults.
ServerHost host(std::optional<QString> ip, std::optional<HostSpec> spec)
{
    ServerHost h;
    h.ip = std::move(ip);
    h.spec = std::move(spec);
    return h;
}

TEST(HostCardModelMeta, AddressThenSizeWithMemoryRoundedAndDiskLeftOut)
{
    struct Case {
        ServerHost host;
        const char* expected;
    };
    // The order in HostSpec is vCPUs, memory, disk. Separators appear only between parts that
    // exist: a spec with a disk size alone adds nothing, so the address stands without a trailing
    // dot.
    const Case cases[] = {
        {host(QStringLiteral("203.0.113.24"), HostSpec{2, 4.0, 80}), "203.0.113.24 · 2 vCPU / 4 GB"},
        {host(std::nullopt, HostSpec{2, 4.0, 80}), "2 vCPU / 4 GB"},
        {host(std::nullopt, HostSpec{2, std::nullopt, std::nullopt}), "2 vCPU"},
        {host(std::nullopt, HostSpec{std::nullopt, 3.6, std::nullopt}), "4 GB"},
        {host(std::nullopt, HostSpec{std::nullopt, 2.5, std::nullopt}), "2 GB"}, // printf rounds the tie to even
        {host(QStringLiteral("10.0.0.1"), HostSpec{std::nullopt, std::nullopt, 500}), "10.0.0.1"},
        {host(std::nullopt, std::nullopt), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(metaLine(c.host), QString::fromUtf8(c.expected));
}

TEST(HostCardModelMeta, TheProviderTagTakesTheRegionsFirstGrapheme)
{
    struct Case {
        const char* region;
        const char* expected;
    };
    // A grapheme may take several code units: the flag is two code points and four UTF-16 units,
    // the accented e a letter and a combining mark. Cutting after the first QChar would break
    // both. An empty region still leaves the separator with its space.
    const Case cases[] = {
        {"Sydney", "Vultr · S"},
        {"", "Vultr · "},
        {"🇦🇺 Sydney", "Vultr · 🇦🇺"},
        {"墨尔本", "Vultr · 墨"},
        {"e\u0301lan", "Vultr · e\u0301"},
    };
    for (const Case& c : cases) {
        ServerHost h;
        h.provider = QStringLiteral("Vultr");
        h.region = QString::fromUtf8(c.region);
        EXPECT_EQ(providerTag(h), QString::fromUtf8(c.expected)) << c.region;
    }
}

TEST(HostCardModelStatus, StatusServiceAndNoMetricsWordsAreExact)
{
    EXPECT_EQ(statusTone(QStringLiteral("ok")), Tone::Success);
    EXPECT_EQ(statusTone(QStringLiteral("warn")), Tone::Warning);
    // The match is exact and sensitive to case, and anything not known counts as bad, so an
    // unexpected status is never shown as good.
    for (const char* other : {"down", "OK", "Warn", "", "unknown"})
        EXPECT_EQ(statusTone(QString::fromUtf8(other)), Tone::Expense) << other;

    EXPECT_EQ(serviceTone(true), Tone::Success);
    EXPECT_EQ(serviceTone(false), Tone::Expense);
    EXPECT_EQ(serviceTone(std::nullopt), Tone::Muted);

    ServerHost h;
    // Here the unknown goes the other way: only the exact word "down" gives the offline text, and
    // "DOWN" or an empty status still reads as waiting for a first report.
    for (const char* status : {"ok", "warn", "DOWN", ""}) {
        h.status = QString::fromUtf8(status);
        EXPECT_EQ(noMetricsText(h), QStringLiteral("等待首次上报…")) << status;
    }
    h.status = QStringLiteral("down");
    EXPECT_EQ(noMetricsText(h), QStringLiteral("无数据（离线）"));

    HostMetrics m;
    // 0.125 is exact in binary, so it is a true tie at two decimals and goes to the even digit,
    // 0.12.
    m.load1 = 0.125;
    m.uptime_days = 41.65;
    EXPECT_EQ(loadText(m), QStringLiteral("load 0.12"));
    EXPECT_EQ(uptimeText(m), QStringLiteral("↑ 41.6 天")); // 41.65 is a hair below in binary
}

// Starts from a host with metrics and two services, since the changes below reach into both
// without checking that they are there.
ServerHost reportingHost()
{
    ServerHost h = kovalt::json::read<ServerHost>(kovalt::json::parse(test::hostJson("syd-1", "ok")));
    // A load of zero, whose sign the card shows.
    h.metrics->load1 = 0;
    return h;
}

TEST(HostCardModelSameCard, OnlyWhatTheCardShowsApartFromTheAgeCounts)
{
    struct Case {
        const char* name;
        std::function<void(ServerHost&)> change;
        bool same;
    };
    // The first seven changes touch what the card does not show, or only its age; the others touch
    // something it does. For the load's sign, 0.0 == -0.0 is true, so a plain comparison of the
    // two numbers would miss that change.
    const Case cases[] = {
        {"a new report time", [](ServerHost& h) { h.reported_at = QStringLiteral("2026-03-10T09:29:31+11:00"); }, true},
        {"no report time", [](ServerHost& h) { h.reported_at.reset(); }, true},
        {"the cost", [](ServerHost& h) { h.cost_aud_month = 20; }, true},
        {"stale", [](ServerHost& h) { h.stale = true; }, true},
        {"the five-minute load", [](ServerHost& h) { h.metrics->load5 = 2; }, true},
        {"the disk size", [](ServerHost& h) { h.spec->disk_gb = 160; }, true},
        {"a service's port", [](ServerHost& h) { h.services[0].port = 9090; }, true},
        {"the name", [](ServerHost& h) { h.name = QStringLiteral("syd-2"); }, false},
        {"the status", [](ServerHost& h) { h.status = QStringLiteral("warn"); }, false},
        {"the provider", [](ServerHost& h) { h.provider = QStringLiteral("Oracle"); }, false},
        {"the region", [](ServerHost& h) { h.region = QStringLiteral("Melbourne"); }, false},
        {"the address", [](ServerHost& h) { h.ip = QStringLiteral("203.0.113.25"); }, false},
        {"no address", [](ServerHost& h) { h.ip.reset(); }, false},
        {"the vCPUs", [](ServerHost& h) { h.spec->vcpu = 4; }, false},
        {"the memory size", [](ServerHost& h) { h.spec->mem_gb = 8.0; }, false},
        {"no size", [](ServerHost& h) { h.spec.reset(); }, false},
        {"the CPU", [](ServerHost& h) { h.metrics->cpu_pct = 23.6; }, false},
        {"the memory", [](ServerHost& h) { h.metrics->mem_pct = 70; }, false},
        {"the disk", [](ServerHost& h) { h.metrics->disk_pct = 40; }, false},
        {"the load", [](ServerHost& h) { h.metrics->load1 = 0.5; }, false},
        {"the load's sign", [](ServerHost& h) { h.metrics->load1 = -0.0; }, false},
        {"the up-time", [](ServerHost& h) { h.metrics->uptime_days = 41.7; }, false},
        {"no metrics", [](ServerHost& h) { h.metrics.reset(); }, false},
        {"a service's state", [](ServerHost& h) { h.services[1].ok = false; }, false},
        {"a service's name", [](ServerHost& h) { h.services[1].name = QStringLiteral("cache"); }, false},
        {"a service more", [](ServerHost& h) { h.services.push_back({QStringLiteral("cache")}); }, false},
        {"a service fewer", [](ServerHost& h) { h.services.pop_back(); }, false},
    };
    const ServerHost base = reportingHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that changes do not pile up.
        ServerHost changed = base;
        c.change(changed);
        EXPECT_EQ(sameCardApartFromAge(base, changed), c.same);
        // Asked both ways round, since the answer must not depend on which host is the older one.
        EXPECT_EQ(sameCardApartFromAge(changed, base), c.same);
        // Goes by the function's own answer and not by the table, so a change wrongly called the
        // same is also held against the cards built from both hosts.
        if (sameCardApartFromAge(base, changed)) {
            // What it calls the same must make the same card, once the report time is the new one.
            HostCard kept = hostCard(base);
            // The report time is the one thing a kept card has to take over from the new host;
            // with that done it must equal a newly built card in full.
            kept.reportedAt = changed.reported_at;
            EXPECT_EQ(kept, hostCard(changed));
        }
    }
}

} // namespace
} // namespace kovalt::servers
