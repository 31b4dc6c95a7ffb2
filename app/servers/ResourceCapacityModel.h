// SPDX-License-Identifier: MIT
// What the "资源·容量" tab shows of a server overview: the cost card, the memory and disk water
// levels, the Oracle quotas with their bars and pills, the paid machines and the suggestions.
// Every list keeps the backend's order and shows each element once, also where two share an id.
// QtCore only; the widgets map a tone to a colour.
#pragma once

#include "app/servers/HostCardModel.h"

#include <optional>
#include <vector>

namespace kovalt::servers {

//! "A$%.2f" in the C locale: 1234.5 → "A$1234.50", -5 → "A$-5.00".
QString audText(double amount);
//! "每月 · 年 A$%.2f" of the yearly total.
QString yearlyText(double yearly);
//! "%.0f/%.0f" of a quota's use and limit; "—" when either is not a finite number.
QString quotaFigures(double value, double total);
//! "本机 Mac" reads "Mac"; every other name as sent.
QString shortHostName(const QString& name);

//! One bar row: a label, the fill as a share of the track (0 draws none) in a tone, and its text.
struct LevelRow {
    QString label;
    QString text;
    double fill = 0;
    Tone tone = Tone::Success;
    bool operator==(const LevelRow&) const = default;
};

//! A host's water level: its short name, the truncated percentage and a fill of pct / 100 that
//! may pass the track's end. No metrics, or a percentage that is not a finite number within the
//! range of a 64-bit integer: "—" and no fill.
LevelRow waterLevel(const ServerHost& host, double HostMetrics::*pct);
std::vector<LevelRow> waterLevels(const std::vector<ServerHost>& hosts, double HostMetrics::*pct);

//! A quota bar: the fill is value / total limited to 1, the tone follows value / total × 100
//! without a limit; a total of 0 or less (or a figure that is not finite) gives no fill, green.
LevelRow quotaBar(const QString& label, double value, double total);
//! A dimension's label, with " (unit)" when it has one.
QString dimensionLabel(const QuotaDimension& dimension);

//! A quota's pill: "已满" or "可用" for a "count" quota with `full`, "可抢" for an open "multi" one.
struct QuotaPill {
    QString text;
    Tone tone = Tone::Success;
    bool operator==(const QuotaPill&) const = default;
};
std::optional<QuotaPill> quotaPill(const Quota& quota);

struct QuotaCard {
    enum class Bars {
        None,       //!< the header alone
        Count,      //!< one bar of the unit, then the note
        Dimensions, //!< a bar per dimension, then the tip
    };
    QString name;
    std::optional<QuotaPill> pill;
    Bars kind = Bars::None;
    std::vector<LevelRow> bars;
    std::optional<QString> note; //!< under a count bar
    std::optional<QString> tip;  //!< the tip box under the dimensions
    bool operator==(const QuotaCard&) const = default;
};
QuotaCard quotaCard(const Quota& quota);

struct CostRow {
    QString host;
    QString label;
    QString amount; //!< "$0" when free, else "A$%.2f"
    bool free = false;
    bool operator==(const CostRow&) const = default;
};
struct CostCard {
    QString monthly;
    QString yearly;
    std::vector<CostRow> rows;
    bool operator==(const CostCard&) const = default;
};
CostCard costCard(const CostBlock& cost);

//! "host · provider" over "spec · note" (empty parts joined all the same).
struct PaidCard {
    QString title;
    QString detail;
    bool operator==(const PaidCard&) const = default;
};
PaidCard paidCard(const PaidInstance& paid);

//! Exactly "warn" is a warning ("⚠️", amber); every other level is information ("ℹ️", indigo).
struct SuggestionCard {
    bool warning = false;
    QString marker;
    QString text;
    bool operator==(const SuggestionCard&) const = default;
};
SuggestionCard suggestionCard(const Suggestion& suggestion);

//! The tab of an overview: each part only when the overview has its data. The water levels
//! show with `hosts` present, also empty; the quotas are those whose provider is exactly "Oracle".
struct ResourceTab {
    std::optional<CostCard> cost;
    std::optional<std::vector<LevelRow>> memory;
    std::optional<std::vector<LevelRow>> disk;
    std::vector<QuotaCard> quotas;
    std::vector<PaidCard> paid;
    std::vector<SuggestionCard> suggestions;
    bool operator==(const ResourceTab&) const = default;
};
ResourceTab resourceTab(const ServerOverview& overview);

} // namespace kovalt::servers
