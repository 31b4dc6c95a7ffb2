// SPDX-License-Identifier: MIT
// The ledger as a backend with a change log answers it: every transaction, or only those written
// since the client's copy, with a cursor for the next question.
#pragma once

#include "core/records/Json.h"
#include "core/records/Models.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

struct TransactionChanges {
    //! Where the answer leaves the client's copy; absent from a backend that keeps no change log.
    std::optional<QString> cursor;
    //! `transactions` is the whole ledger; otherwise only the rows written since the cursor asked
    //! with, and `deleted` the ids removed since.
    bool full = true;
    //! Larger ids first; equal ids in the order received.
    std::vector<Transaction> transactions;
    std::vector<std::int64_t> deleted;

    static auto jsonFields()
    {
        using T = TransactionChanges;
        return json::fields(json::field("cursor", &T::cursor), json::field("full", &T::full),
                          json::field("transactions", &T::transactions),
                          json::defaulted("deleted", &T::deleted, std::vector<std::int64_t>{}));
    }
    bool operator==(const TransactionChanges&) const = default;

    //! The reply to GET /finance/transactions?since=…: the changes object, or the plain list of a
    //! backend that ignores `since` (then the whole ledger without a cursor). Rows come out sorted.
    //! Throws DecodeError.
    static TransactionChanges decodeReply(const QByteArray& bytes);
};

} // namespace kovalt
