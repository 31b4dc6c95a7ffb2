// SPDX-License-Identifier: MIT
#include "app/finance/inbox/FinanceReviewCards.h"

namespace kovalt {

// Turns a review row into the values a draft card shows; the callbacks stay empty for the host to
// fill in.
DraftCardSpec reviewRowDraftCard(const PendingImport& row, bool isCommitting)
{
    DraftCardSpec spec;
    spec.title = QStringLiteral("待确认 · LLM 归类");
    spec.amount = row.amount;
    spec.currency = row.currency;
    spec.category = row.category;
    spec.spender = row.spender;
    spec.date = row.date;
    // An empty Chinese description counts as none and falls back to the original one.
    spec.description = (row.description_cn && !row.description_cn->isEmpty()) ? row.description_cn : row.description;
    spec.confirmLabel = QStringLiteral("确认");
    spec.isCommitting = isCommitting;
    return spec;
}

} // namespace kovalt
