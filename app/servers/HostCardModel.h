// SPDX-License-Identifier: MIT
// What a host card, the freshness label and the host detail show of a server record: age texts,
// the meta line, the provider tag, usage figures and the colour roles of statuses and usage.
// QtCore only; the widgets map a tone to a colour.
#pragma once

#include "core/records/ServersModels.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kovalt::servers {

//! The colour roles of the servers screens.
enum class Tone {
    Success, //!< running, healthy, usage below 60 %
    Warning, //!< needs a look, usage from 60 %
    Expense, //!< down or stopped, usage from 80 %
    Muted,   //!< unknown
    Neutral, //!< plain grey text: a count that needs no look
    Accent,  //!< the indigo line of the CPU trend
};

//! A backend timestamp read strictly: "yyyy-MM-ddTHH:mm:ss", an optional fraction of a second,
//! then "Z" or an offset "+hh:mm"; anything else is none.
std::optional<QDateTime> parseServerTimestamp(const QString& text);

//! The age of `timestamp` at `now`, in whole seconds truncated toward zero: "刚刚" when it lies a
//! second or more ahead, "N 秒前" below a minute, "N 分钟前", "N 小时前", "N 天前"; "—" when absent
//! or unreadable.
QString relativeTime(const std::optional<QString>& timestamp, const QDateTime& now);

//! "更新于 " and the overview's age, or "—" alone when the overview has no time.
QString freshnessText(const std::optional<QString>& updatedAt, const QDateTime& now);

//! "2 vCPU / 4 GB", either part alone, or empty when the host reports neither (`disk_gb` never shows).
QString specSize(const HostSpec& spec);
//! The address, then the machine's size, joined by " · "; empty when neither is known.
QString metaLine(const ServerHost& host);
//! The provider, " · " and the first character (grapheme) of the region.
QString providerTag(const ServerHost& host);

//! "ok" → Success, "warn" → Warning, anything else → Expense (exact, case-sensitive).
Tone statusTone(const QString& status);
//! From 80 Expense, from 60 Warning, else Success, on the unrounded value.
Tone usageTone(double pct);
//! Running Success, stopped Expense, unknown Muted.
Tone serviceTone(const std::optional<bool>& ok);

//! The whole-number part of `pct` and "%"; "—" for a value that is not a finite number within
//! the range of a 64-bit integer.
QString percentText(double pct);
//! The fill's share of the track: pct / 100, at least 0 and without an upper bound; 0 where
//! percentText shows "—".
double usageFill(double pct);

//! A section title in upper case (Latin letters only change).
QString sectionHeaderText(const QString& title);

//! The text shown instead of usage rows while a host has no metrics.
QString noMetricsText(const ServerHost& host);
//! "load 0.42".
QString loadText(const HostMetrics& metrics);
//! "↑ 41.6 天".
QString uptimeText(const HostMetrics& metrics);

//! One usage row of a card: "CPU", "内存" or "磁盘" with its percentage.
struct UsageRow {
    QString label;
    double pct = 0;
    bool operator==(const UsageRow&) const = default;
};
std::vector<UsageRow> usageRows(const HostMetrics& metrics);

//! One chip of a card's service grid.
struct ServiceChip {
    QString name;
    Tone tone = Tone::Muted;
    bool operator==(const ServiceChip&) const = default;
};

//! What a host card shows of its host, read once per overview. The age of the last report is
//! not in it: the card computes it from `reportedAt` each time it is drawn.
struct HostCard {
    QString id;
    QString name;
    Tone status = Tone::Expense;
    QString tag;
    QString meta;
    bool hasMetrics = false;
    std::vector<UsageRow> usage; //!< with metrics: CPU, memory and disk
    QString load;                //!< with metrics
    QString uptime;              //!< with metrics
    QString noMetrics;           //!< without metrics
    std::optional<QString> reportedAt;
    std::vector<ServiceChip> chips;
    bool operator==(const HostCard&) const = default;
};
HostCard hostCard(const ServerHost& host);
//! Whether `a` and `b` make the same card apart from the age of their last report: what hostCard
//! reads, compared without building its texts (a number by its value and sign, as its text shows).
bool sameCardApartFromAge(const ServerHost& a, const ServerHost& b);

//! The card read out, its shown texts in order (the age at `now`), for assistive technology.
QString hostCardDescription(const HostCard& card, const QDateTime& now);

} // namespace kovalt::servers
