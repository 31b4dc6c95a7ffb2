// SPDX-License-Identifier: MIT
#include "app/servers/host/HostDetailModel.h"

#include "app/kit/text/FixedDecimals.h"
#include "app/servers/ResourceCapacityModel.h"

namespace kovalt::servers {

// Turns one host record into the strings, tiles and rows that the host detail shows. The functions
// keep no state and work from their arguments alone; parts missing from the record become a dash,
// an empty string, or a row or card left out. In the tiles here a memory total of 16 becomes the
// suffix "/16G".
std::vector<MetricTile> metricTiles(const HostMetrics& metrics)
{
    const auto gigabytes = [](double total) { return QLatin1Char('/') + fixedDecimals(total, 0) + QLatin1Char('G'); };
    return {{percentText(metrics.cpu_pct), {}, QStringLiteral("CPU")},
            {fixedDecimals(metrics.mem_used_gb, 1), gigabytes(metrics.mem_total_gb), QStringLiteral("内存")},
            {fixedDecimals(metrics.disk_used_gb, 0), gigabytes(metrics.disk_total_gb), QStringLiteral("磁盘")}};
}

QString loadAverages(const HostMetrics& metrics)
{
    const QString dot = QStringLiteral(" · ");
    return fixedDecimals(metrics.load1, 2) + dot + fixedDecimals(metrics.load5, 2) + dot + fixedDecimals(metrics.load15, 2);
}

std::optional<QString> networkText(const HostMetrics& metrics)
{
    if (!metrics.net_rx_mbps || !metrics.net_tx_mbps)
        return std::nullopt;
    return QStringLiteral("↓ ") + fixedDecimals(*metrics.net_rx_mbps, 1) + QStringLiteral("M/s · ↑ ") +
           fixedDecimals(*metrics.net_tx_mbps, 1) + QStringLiteral("M/s");
}

std::vector<TrendCard> trendCards(const HostMetrics& metrics)
{
    std::vector<TrendCard> cards;
    if (!metrics.history)
        return cards;
    // Each series is judged by itself, so memory can have a card when CPU has none. The label
    // comes from the host's current figure, not from the last value of the series.
    const auto add = [&](const std::optional<std::vector<double>>& series, const char16_t* title, double current,
                         Tone line) {
        if (series && series->size() >= 2)
            cards.push_back({QString::fromUtf16(title), percentText(current), *series, line});
    };
    add(metrics.history->cpu, u"CPU 趋势", metrics.cpu_pct, Tone::Accent);
    add(metrics.history->mem, u"内存趋势", metrics.mem_pct, Tone::Success);
    return cards;
}

QString specText(const std::optional<HostSpec>& spec)
{
    const QString size = spec ? specSize(*spec) : QString();
    return size.isEmpty() ? QStringLiteral("—") : size;
}

QString costText(const ServerHost& host)
{
    // The test is for exactly 0: a cost of 0.004 is still formatted as an amount and does not fall
    // back to the label.
    return host.cost_aud_month == 0 ? host.cost_label : audText(host.cost_aud_month);
}

QString uptimeDays(double days)
{
    return fixedDecimals(days, 1) + QStringLiteral(" 天");
}

std::vector<HostInfoRow> hostInfoRows(const ServerHost& host)
{
    std::vector<HostInfoRow> rows;
    rows.push_back({QStringLiteral("IP"), host.ip.value_or(QStringLiteral("—"))});
    if (host.spec)
        rows.push_back({QStringLiteral("规格"), specText(host.spec)});
    rows.push_back({QStringLiteral("区域"), host.region});
    rows.push_back({QStringLiteral("月成本"), costText(host)});
    if (host.metrics)
        rows.push_back({QStringLiteral("在线"), uptimeDays(host.metrics->uptime_days)});
    // The IP, region and cost rows are always added, so back() has a row to mark. Marking after
    // the optional rows puts the flag on uptime when there are metrics, and on the cost otherwise.
    rows.back().isLast = true;
    return rows;
}

QString servicesHeader(std::size_t count)
{
    // The cast picks one QString::number() overload, since std::size_t is not the same type on
    // every platform.
    return QStringLiteral("服务（") + QString::number(qulonglong(count)) + QStringLiteral("）");
}

QString portText(const HostService& service)
{
    return service.port ? QLatin1Char(':') + QString::number(*service.port) : QString();
}

} // namespace kovalt::servers
