// SPDX-License-Identifier: MIT
// The household's finance ledger: exchange rates, transactions in their stored and replied forms,
// and account balances. Expenses carry a positive amount and income a negative one, with
// `direction` saying which, as the client reads them.
#pragma once

#include "standin/Services.h"

#include <QDate>

#include <optional>
#include <string>

namespace kovalt::standin {

class Ledger {
public:
    explicit Ledger(Services& services)
        : s(services)
    {
    }

    //! AUD for one unit of `currency`; the manual CNY rate overrides the market one. 422 when unknown.
    double audPerUnit(std::int64_t household, const std::string& currency) const;
    bool knownCurrency(const std::string& currency) const;
    double marketAudPerUnit(const std::string& currency) const;
    std::optional<double> manualCnyRate(std::int64_t household) const;
    //! Where the household's rate for `currency` comes from: "manual" while its own CNY rate is
    //! in force, else "market".
    std::string rateSource(std::int64_t household, const std::string& currency) const;
    void setManualCnyRate(std::int64_t household, std::optional<double> rate);

    //! The day of a transaction as it is stored, "yyyy-MM-dd", from either form a client writes
    //! ("dd/MM/yyyy" too); 422 when it is neither.
    static std::string storedDay(const std::string& text);
    //! Stores a transaction from its wire fields ("date", "amount", "currency", …) and returns its id.
    //! Fills the rate of the day (unless given), the direction and the confirmation state.
    std::int64_t addTransaction(std::int64_t household, Json fields);
    //! A stored transaction with the count of its split lines.
    struct StoredRow {
        std::int64_t id = 0;
        std::string doc;
        std::int64_t itemsCount = 0;
    };
    //! The household's transactions that pass `filter` (over the generated columns), counts
    //! included, in one query.
    std::vector<StoredRow> rowsWithCounts(std::int64_t household, const Collection::Filter& filter) const;
    //! The `Transaction` reply of a stored row; `audPerCny` is the household's CNY rate.
    static Json view(const StoredRow& row, double audPerCny);
    //! The amount in AUD, signed as stored.
    double aud(const Json& tx) const;
    //! Transactions whose day lies within [from, to], oldest first.
    std::vector<Json> between(std::int64_t household, const QDate& from, const QDate& to) const;
    //! True for rows that move money between the household's own accounts or correct a balance.
    static bool isInternal(const Json& tx);

    //! The balance the ledger gives an account: its first reported balance (the opening) plus what was
    //! booked after that day. The last reported balance is the baseline it is compared with.
    double systemBalance(std::int64_t household, const Json& account) const;
    std::optional<Json> firstSnapshot(std::int64_t household, std::int64_t accountId) const;
    std::optional<Json> lastSnapshot(std::int64_t household, std::int64_t accountId) const;
    //! The `Account` reply.
    Json accountView(std::int64_t household, const Json& account) const;
    Json activeAccount(std::int64_t household, std::int64_t id) const;
    //! Stores a new account (after the request was checked) and returns its id.
    std::int64_t createAccount(std::int64_t household, Json fields);
    //! Books a transfer between two accounts: an expense on the one, income on the other, one group.
    //! Returns the `AccountTransferResponse`.
    Json transfer(std::int64_t household, const Json& request, const std::string& spender);

private:
    Services& s;
};

} // namespace kovalt::standin
