// SPDX-License-Identifier: MIT
// The host detail's texts: the tiles, load and network lines, which trend series count, the machine
// size, cost and uptime texts and the info rows with the last-row rule.
#include "app/servers/host/HostDetailModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace kovalt::servers {
namespace {

// Fills the fields the CPU, memory and disk tiles need and leaves the load, network and history
// fields at their defaults. mem_pct is fixed at 61.2, a figure no expected tile contains, so a
// memory tile built from the percentage instead of the gigabytes would fail every case.
HostMetrics metricsOf(double cpu, double memUsed, double memTotal, double diskUsed, double diskTotal)
{
    HostMetrics m;
    m.cpu_pct = cpu;
    m.mem_pct = 61.2;
    m.mem_used_gb = memUsed;
    m.mem_total_gb = memTotal;
    m.disk_used_gb = diskUsed;
    m.disk_total_gb = diskTotal;
    return m;
}

TEST(HostDetailModelTiles, ValueSuffixAndLabelOfEachTile)
{
    // Each expected tile is written as value, suffix and label, and the test compares it as a
    // whole, so a wrong suffix fails just as a wrong value does.
    struct Case {
        const char* name;
        HostMetrics metrics;
        MetricTile cpu, mem, disk;
    };
    // The CPU figure is cut, not rounded: 99.99 gives 99% and -3.7 gives -3%. The gigabytes are
    // rounded: 3.46 becomes 3.5 with one decimal, 7.8 becomes 8 with none, and the disk ties 0.5
    // and 1.5 go to the even neighbours 0 and 2. A CPU value that cannot become an integer gives a
    // dash and leaves the other two tiles alone.
    const std::vector<Case> cases = {
        {"syd-1", metricsOf(23.5, 2.4, 3.9, 37.6, 78.4),
         {"23%", "", "CPU"}, {"2.4", "/4G", "内存"}, {"38", "/78G", "磁盘"}},
        {"rounding of each format", metricsOf(99.99, 3.46, 7.8, 0.5, 1.5),
         {"99%", "", "CPU"}, {"3.5", "/8G", "内存"}, {"0", "/2G", "磁盘"}},
        {"negative CPU truncates toward zero", metricsOf(-3.7, 0, 0, 0, 0),
         {"-3%", "", "CPU"}, {"0.0", "/0G", "内存"}, {"0", "/0G", "磁盘"}},
        {"CPU far out of range", metricsOf(1e300, 1, 2, 3, 4),
         {"—", "", "CPU"}, {"1.0", "/2G", "内存"}, {"3", "/4G", "磁盘"}},
        {"CPU not a number", metricsOf(std::numeric_limits<double>::quiet_NaN(), 1, 2, 3, 4),
         {"—", "", "CPU"}, {"1.0", "/2G", "内存"}, {"3", "/4G", "磁盘"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MetricTile> tiles = metricTiles(c.metrics);
        // Stops the test here if the count is wrong, because the next lines index the vector
        // directly.
        ASSERT_EQ(tiles.size(), 3u);
        EXPECT_EQ(tiles[0], c.cpu);
        EXPECT_EQ(tiles[1], c.mem);
        EXPECT_EQ(tiles[2], c.disk);
    }
}

TEST(HostDetailModelLines, LoadAndNetwork)
{
    HostMetrics m;
    m.load1 = 0.5;
    m.load5 = 0.25;
    // A whole number still gets two decimals, so 1 reads 1.00.
    m.load15 = 1;
    EXPECT_EQ(loadAverages(m), QStringLiteral("0.50 · 0.25 · 1.00"));
    m.load1 = 0.125; // printf's tie of the binary value
    EXPECT_EQ(loadAverages(m), QStringLiteral("0.12 · 0.25 · 1.00"));

    // Both rates are optional and the line exists only when both are set. The receive rate is
    // reset before the send rate is set, so each one is tried alone.
    EXPECT_FALSE(networkText(m));
    m.net_rx_mbps = 3.2;
    EXPECT_FALSE(networkText(m)) << "only a receive rate";
    m.net_rx_mbps.reset();
    m.net_tx_mbps = 1.1;
    EXPECT_FALSE(networkText(m)) << "only a send rate";
    // 3.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 3.2. The
    // send rate of 1.1 is still set from the step above.
    m.net_rx_mbps = 3.25;
    EXPECT_EQ(networkText(m), QStringLiteral("↓ 3.2M/s · ↑ 1.1M/s"));
}

TEST(HostDetailModelTrends, ASeriesCountsWithTwoValuesAndTheLabelIsTheCurrentFigure)
{
    struct Case {
        const char* name;
        // The series are optional so that the table can tell an absent series from an empty one;
        // both must give no card.
        std::optional<std::vector<double>> cpu;
        std::optional<std::vector<double>> mem;
        QStringList titles;
    };
    // Each series is judged on its own length. With one CPU value and five memory values only the
    // memory card remains, and the CPU card comes first when both qualify.
    const std::vector<Case> cases = {
        {"both", std::vector<double>{1, 2}, std::vector<double>{3, 4, 5}, {QStringLiteral("CPU 趋势"), QStringLiteral("内存趋势")}},
        {"one CPU value, five memory values", std::vector<double>{7}, std::vector<double>{1, 2, 3, 4, 5}, {QStringLiteral("内存趋势")}},
        {"both empty", std::vector<double>{}, std::vector<double>{}, {}},
        {"both absent", std::nullopt, std::nullopt, {}},
        {"one value each", std::vector<double>{1}, std::vector<double>{2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostMetrics m;
        m.cpu_pct = 99.99;
        m.mem_pct = 61.2;
        m.history = MetricHistory{c.cpu, c.mem};
        QStringList titles;
        for (const TrendCard& card : trendCards(m))
            titles << card.title;
        EXPECT_EQ(titles, c.titles);
    }
    HostMetrics m;
    m.cpu_pct = 99.99;
    m.mem_pct = 61.2;
    EXPECT_TRUE(trendCards(m).empty()) << "no history";
    // The CPU series ends at 100 while cpu_pct is 99.99, so the label shows which of the two it
    // was taken from. The memory series has values outside 0–100, and the card must hand them on
    // unchanged; keeping them within bounds is not the model's task.
    m.history = MetricHistory{std::vector<double>{10, 100}, std::vector<double>{-20, 150}};
    const std::vector<TrendCard> cards = trendCards(m);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].latest, QStringLiteral("99%")) << "the host's figure, not the series' last value";
    EXPECT_EQ(cards[0].line, Tone::Accent);
    EXPECT_EQ(cards[1].latest, QStringLiteral("61%"));
    EXPECT_EQ(cards[1].values, (std::vector<double>{-20, 150}));
    EXPECT_EQ(cards[1].line, Tone::Success);
    // Only the label falls back to a dash. The card itself stays, since its series still has two
    // values.
    m.mem_pct = -1e300;
    EXPECT_EQ(trendCards(m)[1].latest, QStringLiteral("—"));
}

TEST(HostDetailModelInfo, RowsAndTheLastRowRule)
{
    // A host with every row present. The cases below each change a copy of it, so their expected
    // rows are best read as differences from this one.
    ServerHost host;
    host.name = QStringLiteral("syd-1");
    host.region = QStringLiteral("Sydney");
    host.ip = QStringLiteral("203.0.113.24");
    // The third figure, 80, appears in no expected row: the size text is made of the first two
    // only.
    host.spec = HostSpec{2, 4.0, 80};
    host.cost_aud_month = 18;
    // The label differs from the formatted amount A$18.00, so the rows show that a non-zero cost
    // uses the number and not this text.
    host.cost_label = QStringLiteral("A$18/月");
    host.metrics.emplace();
    host.metrics->uptime_days = 41.6;
    using Rows = std::vector<HostInfoRow>;
    // The third member of a row marks the last one, and exactly one row carries it. Here that is
    // the uptime row, which needs metrics.
    EXPECT_EQ(hostInfoRows(host), (Rows{{"IP", "203.0.113.24"},
                                        {"规格", "2 vCPU / 4 GB"},
                                        {"区域", "Sydney"},
                                        {"月成本", "A$18.00"},
                                        {"在线", "41.6 天", true}}));

    struct Case {
        const char* name;
        std::function<void(ServerHost&)> change;
        Rows rows;
    };
    // Most cases drop the metrics, which removes the uptime row and moves the last-row mark to the
    // cost. A missing IP keeps its row with a dash and a missing spec removes its row, while a
    // spec that has neither of the shown figures keeps the row with a dash. Memory of 3.6 rounds
    // to 4 GB and an uptime of 12.34 to 12.3.
    const std::vector<Case> cases = {
        {"no metrics: 月成本 is last", [](ServerHost& h) { h.metrics.reset(); },
         {{"IP", "203.0.113.24"}, {"规格", "2 vCPU / 4 GB"}, {"区域", "Sydney"}, {"月成本", "A$18.00", true}}},
        {"no ip, no spec", [](ServerHost& h) { h.ip.reset(); h.spec.reset(); h.metrics.reset(); },
         {{"IP", "—"}, {"区域", "Sydney"}, {"月成本", "A$18.00", true}}},
        {"a spec with neither figure", [](ServerHost& h) { h.spec = HostSpec{std::nullopt, std::nullopt, 80}; h.metrics.reset(); },
         {{"IP", "203.0.113.24"}, {"规格", "—"}, {"区域", "Sydney"}, {"月成本", "A$18.00", true}}},
        {"cost 0 shows the label", [](ServerHost& h) { h.cost_aud_month = 0; h.cost_label = QStringLiteral("自有"); h.metrics.reset(); },
         {{"IP", "203.0.113.24"}, {"规格", "2 vCPU / 4 GB"}, {"区域", "Sydney"}, {"月成本", "自有", true}}},
        {"cost 0 with an empty label", [](ServerHost& h) { h.cost_aud_month = 0; h.cost_label.clear(); h.metrics.reset(); },
         {{"IP", "203.0.113.24"}, {"规格", "2 vCPU / 4 GB"}, {"区域", "Sydney"}, {"月成本", "", true}}},
        {"cost 12.5, label not shown; uptime 12.34", [](ServerHost& h) { h.cost_aud_month = 12.5; h.metrics->uptime_days = 12.34; },
         {{"IP", "203.0.113.24"}, {"规格", "2 vCPU / 4 GB"}, {"区域", "Sydney"}, {"月成本", "A$12.50"}, {"在线", "12.3 天", true}}},
        {"spec with memory only", [](ServerHost& h) { h.spec = HostSpec{std::nullopt, 3.6, std::nullopt}; h.metrics.reset(); },
         {{"IP", "203.0.113.24"}, {"规格", "4 GB"}, {"区域", "Sydney"}, {"月成本", "A$18.00", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that a reset in one does not carry over to the next.
        ServerHost changed = host;
        c.change(changed);
        EXPECT_EQ(hostInfoRows(changed), c.rows);
    }
    EXPECT_EQ(servicesHeader(3), QStringLiteral("服务（3）"));
}

} // namespace
} // namespace kovalt::servers
