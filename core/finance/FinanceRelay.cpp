// SPDX-License-Identifier: MIT
#include "core/finance/FinanceRelay.h"

namespace kovalt {

namespace {

// Integers and fractions are held as different kinds, so both are tried: 12 and 12.5 each give a
// double. A value that is neither is treated like a missing key.
std::optional<double> numberOf(const AnyDict& dict, const QString& key)
{
    const auto it = dict.find(key);
    if (it == dict.end())
        return std::nullopt;
    if (const std::int64_t* i = it->second.integer())
        return double(*i);
    if (const double* d = it->second.number())
        return *d;
    return std::nullopt;
}

// An empty text is returned as present; only a missing key or a value that is no text gives
// nullopt.
std::optional<QString> textOf(const AnyDict& dict, const QString& key)
{
    const auto it = dict.find(key);
    if (it == dict.end())
        return std::nullopt;
    if (const QString* s = it->second.string())
        return *s;
    return std::nullopt;
}

} // namespace

std::optional<FinanceDraft> financeDraftOf(const RelayIntentResponse& response)
{
    // Only a reply without a parsed result gives no draft. A parsed one lacking every known key
    // still gives a draft, with its fields unset.
    if (!response.parsed)
        return std::nullopt;
    const AnyDict& parsed = *response.parsed;
    FinanceDraft draft;
    draft.amount = numberOf(parsed, QStringLiteral("amount"));
    draft.confidence = numberOf(parsed, QStringLiteral("confidence"));
    draft.currency = textOf(parsed, QStringLiteral("currency"));
    draft.category = textOf(parsed, QStringLiteral("category"));
    draft.spender = textOf(parsed, QStringLiteral("spender"));
    draft.date = textOf(parsed, QStringLiteral("date"));
    draft.description = textOf(parsed, QStringLiteral("description"));
    draft.error = textOf(parsed, QStringLiteral("error"));
    const auto items = parsed.find(QStringLiteral("items"));
    if (items != parsed.end() && items->second.array()) {
        std::vector<CreateTransactionItem> lines;
        const auto& values = *items->second.array();
        for (std::size_t position = 0; position < values.size(); ++position) {
            const AnyDict* item = values[position].dict();
            if (!item)
                continue;
            // A line needs a non-empty name and an amount. If the second of three entries has no
            // amount, the lines kept carry positions 0 and 2.
            const std::optional<QString> name = textOf(*item, QStringLiteral("name"));
            const std::optional<double> amount = numberOf(*item, QStringLiteral("amount"));
            // The position in the relay's list, so skipped entries leave gaps.
            if (name && !name->isEmpty() && amount)
                lines.push_back(CreateTransactionItem{*name, *amount, std::int64_t(position)});
        }
        // When no entry is usable, `items` is left unset, not set to an empty list.
        if (!lines.empty())
            draft.items = std::move(lines);
    }
    return draft;
}

} // namespace kovalt
