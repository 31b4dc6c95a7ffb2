// SPDX-License-Identifier: MIT
#include "core/records/ReconcileModels.h"

namespace kovalt {

QString UnmatchedRow::id() const
{
    return QString::number(csv_idx) + u'|' + bank_ref;
}

QString FuzzySuggestion::id() const
{
    return QString::number(voice_id) + u'|' + bank_ref;
}

} // namespace kovalt
