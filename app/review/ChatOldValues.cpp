// SPDX-License-Identifier: MIT
#include "app/review/ChatOldValues.h"

#include "app/kit/text/FixedDecimals.h"
#include "core/finance/FinanceStore.h"
#include "core/appstate/AppState.h"
#include "core/time/TimeStore.h"

#include <algorithm>
#include <cmath>

namespace kovalt {

// Turns an update proposal into a map of the current values of the record it names.
// updateTargetId() reads the record id from the loosely typed payload. oldValuesForUpdate() then
// looks that id up in the lists it is given and copies the fields that hold a value, and the
// overload taking an AppState supplies those lists from the stores. An unusable id or an id
// without a matching record gives nullopt, while an absent optional field merely leaves its key
// out.
std::optional<std::int64_t> updateTargetId(const PendingItem& item)
{
    const AnyDict& payload = item.payload;
    if (payload.empty())
        return std::nullopt;
    const auto kind = payload.find(QStringLiteral("_kind"));
    if (kind == payload.end() || !kind->second.string() || *kind->second.string() != u"update")
        return std::nullopt;
    const auto id = payload.find(QStringLiteral("id"));
    if (id == payload.end())
        return std::nullopt;
    // The integer form is tried first, because a double cannot hold every id above 2^53 exactly.
    if (const auto* i = id->second.integer())
        return *i;
    if (const auto* d = id->second.number()) {
        // Converting a non-finite or out-of-range double is undefined: such an id names no record.
        if (!std::isfinite(*d))
            return std::nullopt;
        const double whole = std::trunc(*d);
        // The bounds are -2^63 and 2^63. The lower one is itself a valid id, but the upper one is
        // excluded because the largest 64-bit value is 2^63 - 1. An id of 12.9 passes as 12.
        if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
            return std::nullopt;
        return std::int64_t(whole);
    }
    return std::nullopt;
}

std::optional<OldValues> oldValuesForUpdate(const PendingItem& item, const std::vector<TimeEntry>& entries,
                                            const std::vector<TimeCategory>& categories,
                                            const std::vector<Transaction>& transactions)
{
    const auto id = updateTargetId(item);
    if (!id)
        return std::nullopt;
    OldValues old;
    if (item.domain == u"time") {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TimeEntry& e) { return e.id == *id; });
        if (entry == entries.end())
            return std::nullopt;
        old[QStringLiteral("date")] = entry->date;
        old[QStringLiteral("start_time")] = entry->start_time;
        if (entry->end_time)
            old[QStringLiteral("end_time")] = *entry->end_time;
        old[QStringLiteral("activity")] = entry->activity;
        if (const auto categoryId = entry->category_id) {
            const auto category = std::find_if(categories.begin(), categories.end(),
                                               [&](const TimeCategory& c) { return c.id == *categoryId; });
            // A category id of 7 that is not in the list is shown as "#7". An entry without a
            // category id gets no key at all.
            old[QStringLiteral("category")] =
                category != categories.end() ? category->name : QStringLiteral("#") + QString::number(*categoryId);
        }
        return old;
    }
    const auto tx = std::find_if(transactions.begin(), transactions.end(), [&](const Transaction& t) { return t.id == *id; });
    if (tx == transactions.end())
        return std::nullopt;
    old[QStringLiteral("amount")] = fixedDecimals(tx->amount, 2);
    old[QStringLiteral("date")] = tx->date;
    // Pairs each key with a pointer to its optional field, so that one loop can skip the absent
    // ones.
    const std::pair<const char*, const std::optional<QString>*> optionals[] = {
        {"category", &tx->category}, {"description", &tx->desc}, {"description_cn", &tx->desc_cn},
        {"spender", &tx->spender},   {"note", &tx->note}};
    for (const auto& [key, field] : optionals)
        if (*field)
            old[QString::fromLatin1(key)] = **field;
    return old;
}

std::optional<OldValues> oldValuesForUpdate(const PendingItem& item, const AppState& app)
{
    if (!updateTargetId(item))
        return std::nullopt; // most items are creations: skip the store reads
    return oldValuesForUpdate(item, app.time().entries(), app.time().categories(), app.finance().transactions());
}

} // namespace kovalt
