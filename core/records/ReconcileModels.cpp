// SPDX-License-Identifier: MIT
#include "core/records/ReconcileModels.h"

namespace kovalt {

QString UnmatchedRow::id() const
{
    // The number comes first and holds no bar, so the first '|' splits the two parts even when
    // `bank_ref` has one itself: 12 with "A|7" gives "12|A|7".
    return QString::number(csv_idx) + u'|' + bank_ref;
}

QString FuzzySuggestion::id() const
{
    // `voice_id` keeps two suggestions for one bank row apart: "5|A7" and "9|A7".
    return QString::number(voice_id) + u'|' + bank_ref;
}

// Each name here pairs with a KOVALT_JSON_CODEC_EXTERN line in the header, so add or remove both
// together. BudgetResponse has no line because its codec is written by hand there.
KOVALT_JSON_CODEC_DEFINE(MatchedRow);
KOVALT_JSON_CODEC_DEFINE(UnmatchedRow);
KOVALT_JSON_CODEC_DEFINE(AutoIgnoredRow);
KOVALT_JSON_CODEC_DEFINE(FuzzySuggestion);
KOVALT_JSON_CODEC_DEFINE(ReconcileMatchResponse);
KOVALT_JSON_CODEC_DEFINE(ReconcileFixAmountRequest);
KOVALT_JSON_CODEC_DEFINE(ReconcileFixAmountResponse);
KOVALT_JSON_CODEC_DEFINE(ReconcileCreateFromBankRequest);
KOVALT_JSON_CODEC_DEFINE(ReconcileCreateFromBankResponse);
KOVALT_JSON_CODEC_DEFINE(ReconcileIgnoreItem);
KOVALT_JSON_CODEC_DEFINE(ReconcileIgnoreBatchRequest);
KOVALT_JSON_CODEC_DEFINE(ReconcileIgnoreResponse);
KOVALT_JSON_CODEC_DEFINE(ReconcileRule);
KOVALT_JSON_CODEC_DEFINE(ReconcileRulesResponse);
KOVALT_JSON_CODEC_DEFINE(CreateReconcileRuleRequest);
KOVALT_JSON_CODEC_DEFINE(BudgetUpdateRequest);
KOVALT_JSON_CODEC_DEFINE(FxRateSetting);
KOVALT_JSON_CODEC_DEFINE(FxRateUpdateRequest);
KOVALT_JSON_CODEC_DEFINE(FxRateLatest);
KOVALT_JSON_CODEC_DEFINE(TursoConfigRequest);
KOVALT_JSON_CODEC_DEFINE(TursoConfigResponse);
KOVALT_JSON_CODEC_DEFINE(ImportResponse);
KOVALT_JSON_CODEC_DEFINE(BatchIdsRequest);

} // namespace kovalt
