// SPDX-License-Identifier: MIT
// What the analysis cards show of one analysis: the headline tiles, the nature and member bars
// with their legends, the group and category rows and the daily bars. Every figure is the
// backend's; the cards only pick, share out and format. QtCore only: colours are roles or hex texts.
#pragma once

#include "core/records/AnalysisModels.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

//! The colour a view gives a tile or a row.
enum class AnalysisTone { expense, income, arvel, indigo, gray700 };

struct AnalysisKpiTile {
    QString label;
    QString value;
    AnalysisTone tone;
    bool operator==(const AnalysisKpiTile&) const = default;
};

//! The six headline tiles in two rows of three: 支出, 收入, 净额; 我的支出, 自给率, 笔数.
std::array<AnalysisKpiTile, 6> analysisKpiTiles(const FinanceAnalysis& data);
//! "38%" of 37.5, "-3%" of -2.5 (halves away from zero); "—" when no whole number can hold it.
QString selfSufficiencyText(double pct);
//! Money of the cards, always Australian dollars: "-A$20.00".
QString analysisAud(double value);

//! "#ff9500" for "享受", "#0a84ff" for "必要", "#34c759" for "投资"; none (gray400) otherwise.
std::optional<QString> natureColorHex(const QString& name);

//! The member card: the two bar values (negatives enter as 0), the chips' texts as received, and
//! the "其中共同" chip only while the shared part is above 0.
struct AnalysisMemberSplit {
    double arvelBar = 0;
    double selkaBar = 0;
    QString arvelText;
    QString selkaText;
    std::optional<QString> sharedText;
    bool operator==(const AnalysisMemberSplit&) const = default;
};
AnalysisMemberSplit analysisMemberSplit(const FinanceAnalysis& data);

//! Each amount over the largest (1 when there are none); all 0 when the largest is not above 0.
std::vector<double> analysisBarFractions(const std::vector<double>& amounts);
//! The categories of `group` (exact name), in the backend's order.
std::vector<CatSlice> analysisGroupCategories(const FinanceAnalysis& data, const QString& group);

struct AnalysisTrendPoint {
    QDate day;
    double amount = 0;
    bool operator==(const AnalysisTrendPoint&) const = default;
};
//! One point per day that reads as "yyyy-MM-dd", in the backend's order; others are left out.
std::vector<AnalysisTrendPoint> analysisTrendPoints(const std::vector<DaySpend>& days);

} // namespace kovalt
