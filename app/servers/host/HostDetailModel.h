// SPDX-License-Identifier: MIT
// What the host detail shows of one host record: the three metric tiles, the load and network
// lines, the trend cards, the info rows and the services header. QtCore only.
#pragma once

#include "app/servers/HostCardModel.h"

#include <optional>
#include <vector>

namespace kovalt::servers {

//! A big tile: the value, an optional suffix beside it and the label under it.
struct MetricTile {
    QString value;
    QString suffix;
    QString label;
    bool operator==(const MetricTile&) const = default;
};
//! CPU as a whole percent; memory "%.1f" of "/%.0fG"; disk "%.0f" of "/%.0fG".
std::vector<MetricTile> metricTiles(const HostMetrics& metrics);

//! "%.2f · %.2f · %.2f" of the 1, 5 and 15 minute loads.
QString loadAverages(const HostMetrics& metrics);
//! "↓ %.1fM/s · ↑ %.1fM/s", only when both rates are known.
std::optional<QString> networkText(const HostMetrics& metrics);

//! A trend card: the series as sent, drawn on 0–100, and the host's current figure as its label.
struct TrendCard {
    QString title;
    QString latest;
    std::vector<double> values;
    Tone line = Tone::Accent;
};
//! CPU then memory; a series counts only with at least two values.
std::vector<TrendCard> trendCards(const HostMetrics& metrics);

//! "2 vCPU / 4 GB", or "—" without a spec or when it gives neither figure.
QString specText(const std::optional<HostSpec>& spec);
//! "A$%.2f" of the monthly cost; exactly 0 shows `cost_label` as sent (also when empty).
QString costText(const ServerHost& host);
//! "%.1f 天".
QString uptimeDays(double days);

//! One row of the info card; only the last has no divider under it.
struct HostInfoRow {
    QString key;
    QString value;
    bool isLast = false;
    bool operator==(const HostInfoRow&) const = default;
};
//! "IP", "规格" (with a spec), "区域", "月成本", "在线" (with metrics).
std::vector<HostInfoRow> hostInfoRows(const ServerHost& host);

//! "服务（3）".
QString servicesHeader(std::size_t count);

//! ":443", or empty without a port.
QString portText(const HostService& service);

} // namespace kovalt::servers
