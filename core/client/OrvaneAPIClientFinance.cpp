// SPDX-License-Identifier: MIT
// The finance ledger: rates, categories, transactions and their split lines, budgets, the rate
// setting, the ledger database connection, voice entry, summaries, months and trends.
#include "core/client/OrvaneAPIClient.h"

#include <memory>

namespace kovalt {

namespace {

// Coroutines for the ledger under /finance, plus the live rate at /fx/live, all sent with the
// bearer token. Most calls pass a typed body or query to request and return its decoded reply. Two
// do more: financeTransactionChanges fetches raw bytes and decodes them on a worker, and
// financeTransactionItems unwraps a list from its envelope. Ids are integers here, so paths are
// built from plain digits and need no escaping.
QString financeCategoryPath(std::int64_t id)
{
    return QStringLiteral("/finance/categories/") + QString::number(id);
}

// Also the stem of the split line paths: the item calls append "/items", or "/items/" and an item
// id, to it.
QString transactionPath(std::int64_t id)
{
    return QStringLiteral("/finance/transactions/") + QString::number(id);
}

// Body of a new split line.
struct TransactionItemBody {
    QString name;
    double amount = 0;
    // Stays unset when the caller of financeAddTransactionItem gives no order.
    std::optional<std::int64_t> sort_order;

    // Pairs each JSON key with the member that holds its value. A member added to the struct needs
    // a line here too, or it has no key in the body.
    static auto jsonFields()
    {
        return json::fields(json::field("name", &TransactionItemBody::name),
                          json::field("amount", &TransactionItemBody::amount),
                          json::field("sort_order", &TransactionItemBody::sort_order));
    }
};

} // namespace

// Both currencies are required and go into the query as given; swapping them asks for the opposite
// rate.
QCoro::Task<FXRate> OrvaneAPIClient::fxLive(QString from, QString to, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("from"), std::move(from)}, {QStringLiteral("to"), std::move(to)}};
    auto sending = request<FXRate>("GET", QStringLiteral("/fx/live"), NoBody{}, std::move(query), Auth::Bearer,
                                   PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<FinanceCategory>> OrvaneAPIClient::financeCategories(CancelToken cancel)
{
    auto sending = request<std::vector<FinanceCategory>>("GET", QStringLiteral("/finance/categories"), NoBody{},
                                                         {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The reply is a GenericOK, not a FinanceCategory, so read financeCategories again to see the
// stored category.
QCoro::Task<GenericOK> OrvaneAPIClient::financeCreateCategory(CreateCategoryRequest body, CancelToken cancel)
{
    auto sending = request<GenericOK>("POST", QStringLiteral("/finance/categories"), std::move(body), {},
                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The id travels in the path and the new values in the body; financeDeleteCategory uses the same
// path with another verb.
QCoro::Task<GenericOK> OrvaneAPIClient::financeUpdateCategory(std::int64_t id, UpdateCategoryRequest body,
                                                              CancelToken cancel)
{
    auto sending = request<GenericOK>("PUT", financeCategoryPath(id), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::financeDeleteCategory(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", financeCategoryPath(id), NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                      std::move(cancel));
    co_return co_await std::move(sending);
}

// Each bound is optional by itself. With only startDate "2024-05-01" the query holds
// start_date=2024-05-01 and no end_date; with neither, it is empty.
QCoro::Task<std::vector<Transaction>> OrvaneAPIClient::financeTransactions(std::optional<QString> startDate,
                                                                           std::optional<QString> endDate,
                                                                           CancelToken cancel)
{
    QueryItems query;
    // An unset bound must leave its key out: an empty value would still be a parameter for the
    // server to interpret.
    if (startDate)
        query[QStringLiteral("start_date")] = *startDate;
    if (endDate)
        query[QStringLiteral("end_date")] = *endDate;
    auto sending = request<std::vector<Transaction>>("GET", QStringLiteral("/finance/transactions"), NoBody{},
                                                     std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                     std::move(cancel));
    co_return co_await std::move(sending);
}

// Uses the path of financeTransactions, but the "since" parameter selects a different reply, read
// by TransactionChanges::decodeReply. The bytes are fetched first, then decoded on a worker, and
// the coroutine resumes with the finished value.
QCoro::Task<TransactionChanges> OrvaneAPIClient::financeTransactionChanges(QString since, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("since"), std::move(since)}};
    // Calls send instead of request because the undecoded bytes are needed: decoding is a separate
    // step below.
    auto sending = send("GET", QStringLiteral("/finance/transactions"), std::move(query), Auth::Bearer,
                        PathEncoding::Plain, {}, std::move(cancel));
    const QByteArray reply = co_await std::move(sending);
    // Shared between this coroutine and the worker's lambda, so the target of the write outlives
    // whichever of them ends first. A reference to a local would dangle if the coroutine were
    // destroyed during the decode.
    auto changes = std::make_shared<TransactionChanges>();
    // Both captures are by value. Copying the QByteArray only shares its buffer, so a large reply
    // is not duplicated.
    auto decoding = decodeOnWorker([changes, reply] { *changes = TransactionChanges::decodeReply(reply); });
    // The worker writes *changes until this await completes; reading it any earlier would be a
    // data race.
    co_await std::move(decoding);
    co_return std::move(*changes);
}

// Unlike the update and delete calls, creation has a reply type of its own instead of GenericOK.
QCoro::Task<CreateTransactionResponse> OrvaneAPIClient::financeCreateTransaction(CreateTransactionRequest body,
                                                                                 CancelToken cancel)
{
    auto sending = request<CreateTransactionResponse>("POST", QStringLiteral("/finance/transactions"),
                                                      std::move(body), {}, Auth::Bearer, PathEncoding::Plain,
                                                      std::move(cancel));
    co_return co_await std::move(sending);
}

// Sends PUT to /finance/transactions/ and the id; the reply is a GenericOK, not the changed
// Transaction.
QCoro::Task<GenericOK> OrvaneAPIClient::financeUpdateTransaction(std::int64_t id, UpdateTransactionRequest body,
                                                                 CancelToken cancel)
{
    auto sending = request<GenericOK>("PUT", transactionPath(id), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::financeDeleteTransaction(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", transactionPath(id), NoBody{}, {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The server wraps the split lines in a TransactionItemsResponse; callers get just the list.
QCoro::Task<std::vector<TransactionItem>> OrvaneAPIClient::financeTransactionItems(std::int64_t id,
                                                                                   CancelToken cancel)
{
    auto sending = request<TransactionItemsResponse>("GET", transactionPath(id) + QStringLiteral("/items"), NoBody{},
                                                     {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    TransactionItemsResponse reply = co_await std::move(sending);
    // A member of a local is not moved implicitly on return, so without std::move the whole vector
    // would be copied.
    co_return std::move(reply.items);
}

// Assembles the body from loose arguments, so callers need not know TransactionItemBody, which is
// private to these calls.
QCoro::Task<GenericOK> OrvaneAPIClient::financeAddTransactionItem(std::int64_t txId, QString name, double amount,
                                                                  std::optional<std::int64_t> sortOrder,
                                                                  CancelToken cancel)
{
    // The initialisers are positional and must follow the order of the struct's members. The
    // aggregate is a named local for the reason given in updatePending: GCC 12 can destroy such a
    // temporary twice in a co_await expression.
    TransactionItemBody body{std::move(name), amount, sortOrder};
    auto sending = request<GenericOK>("POST", transactionPath(txId) + QStringLiteral("/items"), std::move(body), {},
                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Both ids are needed, as the line is addressed beneath its transaction: txId 7 and itemId 3 give
// DELETE /finance/transactions/7/items/3.
QCoro::Task<GenericOK> OrvaneAPIClient::financeDeleteTransactionItem(std::int64_t txId, std::int64_t itemId,
                                                                     CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE",
                                      transactionPath(txId) + QStringLiteral("/items/") + QString::number(itemId),
                                      NoBody{}, {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The month is required and passed on unchanged, so its format is the caller's responsibility.
QCoro::Task<BudgetResponse> OrvaneAPIClient::financeBudgets(QString month, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("month"), std::move(month)}};
    auto sending = request<BudgetResponse>("GET", QStringLiteral("/finance/budgets"), NoBody{}, std::move(query),
                                           Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Writes to the path financeBudgets reads, but without a month parameter: whatever selects the
// budgets has to be in the body.
QCoro::Task<GenericOK> OrvaneAPIClient::financeUpdateBudgets(BudgetUpdateRequest body, CancelToken cancel)
{
    auto sending = request<GenericOK>("PUT", QStringLiteral("/finance/budgets"), std::move(body), {},
                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<FxRateSetting> OrvaneAPIClient::financeGetFxRateSetting(CancelToken cancel)
{
    auto sending = request<FxRateSetting>("GET", QStringLiteral("/finance/settings/fx-rate"), NoBody{}, {},
                                          Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Replies with the same FxRateSetting type as financeGetFxRateSetting, so a caller can take the
// setting from the answer without a second read.
QCoro::Task<FxRateSetting> OrvaneAPIClient::financeSetFxRate(FxRateUpdateRequest body, CancelToken cancel)
{
    auto sending = request<FxRateSetting>("PUT", QStringLiteral("/finance/settings/fx-rate"), std::move(body), {},
                                          Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// A separate endpoint and type from the rate setting: this call only reads and has no setter
// beside it.
QCoro::Task<FxRateLatest> OrvaneAPIClient::financeLatestFxRate(CancelToken cancel)
{
    auto sending = request<FxRateLatest>("GET", QStringLiteral("/finance/fx-rate/latest"), NoBody{}, {},
                                         Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The connection details travel in the POST body and never in the query.
QCoro::Task<TursoConfigResponse> OrvaneAPIClient::financeSetTursoConfig(TursoConfigRequest body, CancelToken cancel)
{
    auto sending = request<TursoConfigResponse>("POST", QStringLiteral("/finance/config/turso"), std::move(body),
                                                {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The reply is an untyped AnyDict, so callers must look fields up by key and be ready for ones
// that are absent.
QCoro::Task<AnyDict> OrvaneAPIClient::financeVoiceText(QString text, QString currency, QString spender,
                                                       CancelToken cancel)
{
    // A map of strings serves as the JSON object, so no struct is needed. The keys are the names
    // the server receives.
    std::map<QString, QString> body{{QStringLiteral("text"), std::move(text)},
                                    {QStringLiteral("currency"), std::move(currency)},
                                    {QStringLiteral("spender"), std::move(spender)}};
    auto sending = request<AnyDict>("POST", QStringLiteral("/finance/voice/text"), std::move(body), {},
                                    Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AnyDict> OrvaneAPIClient::financeSummary(QString month, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("month"), std::move(month)}};
    auto sending = request<AnyDict>("GET", QStringLiteral("/finance/summary"), NoBody{}, std::move(query),
                                    Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Months arrive as plain strings and are returned in the order of the reply, with no parsing or
// sorting.
QCoro::Task<std::vector<QString>> OrvaneAPIClient::financeMonths(CancelToken cancel)
{
    auto sending = request<std::vector<QString>>("GET", QStringLiteral("/finance/months"), NoBody{}, {},
                                                 Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Granularity is always sent, the month only when set. Like financeSummary, it returns an untyped
// dictionary.
QCoro::Task<AnyDict> OrvaneAPIClient::financeTrend(QString granularity, std::optional<QString> month,
                                                   CancelToken cancel)
{
    QueryItems query{{QStringLiteral("granularity"), std::move(granularity)}};
    // Left out when unset, so the server can tell "no month" from an empty one.
    if (month)
        query[QStringLiteral("month")] = *month;
    auto sending = request<AnyDict>("GET", QStringLiteral("/finance/trend"), NoBody{}, std::move(query),
                                    Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
