// SPDX-License-Identifier: MIT
// The five cards of the finance analysis over one analysis: headline tiles, nature, member,
// category groups (unfolding into their categories) and the daily bars.
#pragma once

#include "app/finance/analysis/FinanceAnalysisCardsModel.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "core/records/Models.h"

#include <functional>
#include <set>

namespace kovalt {

const DynamicColor& analysisToneColor(AnalysisTone tone);

//! The cards the analysis shows, in order: the record's label with the tiles, "按性质" (when it
//! has natures), "按归属", "按大类" (when it has groups) and "每日支出" (when it has days).
//! `toggleGroup` is called with a group's name when its row is clicked; `categories` colour the
//! unfolded categories.
std::vector<AnalysisCard*> financeAnalysisCards(const FinanceAnalysis& data, const std::set<QString>& expandedGroups,
                                                const std::vector<FinanceCategory>& categories,
                                                const std::function<void(const QString&)>& toggleGroup);

} // namespace kovalt
