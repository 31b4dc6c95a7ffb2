// SPDX-License-Identifier: MIT
#include "core/client/LedgerChanges.h"

#include <algorithm>

namespace kovalt {

// Picks the reply's shape from its first byte that is not JSON whitespace; an empty or blank reply
// takes the object branch.
TransactionChanges TransactionChanges::decodeReply(const QByteArray& bytes)
{
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\n' && c != '\r';
    });
    TransactionChanges changes;
    // A plain list fills only the rows, so `cursor` stays absent and `full` stays true.
    if (first != bytes.end() && *first == '[')
        changes.transactions = decode<std::vector<Transaction>>(bytes);
    else
        changes = decode<TransactionChanges>(bytes);
    std::stable_sort(changes.transactions.begin(), changes.transactions.end(),
                     [](const Transaction& a, const Transaction& b) { return a.id > b.id; });
    return changes;
}

} // namespace kovalt
