// SPDX-License-Identifier: MIT
// Money accounts and their balances, transfers, physical assets with photos, financial assets,
// net worth and cash flow.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

// Builds the path of one account: accountPath(42, "/snapshots") gives
// "/finance/accounts/42/snapshots", and without a suffix the path ends at the number. The suffix
// is appended as it stands, so it has to bring its own leading slash and hold plain text that
// needs no escaping. QString::number yields digits, plus a minus sign for a negative id, which is
// why callers can pair the result with PathEncoding::Plain.
QString accountPath(std::int64_t id, const char* suffix = "")
{
    return QStringLiteral("/finance/accounts/") + QString::number(id) + QLatin1String(suffix);
}

// Takes no suffix, unlike accountPath; the image methods append "/images" and the image number
// themselves.
QString assetPath(std::int64_t id)
{
    return QStringLiteral("/finance/physical-assets/") + QString::number(id);
}

} // namespace

// Parameters come by value, here and in the methods below, because they are kept in the coroutine
// frame across the suspension. A reference parameter would dangle if the caller's object died
// before the reply arrived.
QCoro::Task<std::vector<Account>> OrvaneAPIClient::financeAccounts(bool includeArchived, CancelToken cancel)
{
    QueryItems query;
    // With the flag off the key is left out instead of being sent as "false", so the server's
    // default decides.
    if (includeArchived)
        query[QStringLiteral("include_archived")] = QStringLiteral("true");
    auto sending = request<std::vector<Account>>("GET", QStringLiteral("/finance/accounts"), NoBody{},
                                                 std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                 std::move(cancel));
    // The temporaries that built the call are destroyed when the statement above ends, before this
    // co_await, so the task must own whatever it still needs. An exception thrown inside the task
    // comes out here and, with no handler in this method, travels on to whoever awaits
    // financeAccounts.
    co_return co_await std::move(sending);
}

// The id is not checked on this side: zero or a negative number goes into the path as it is and is
// left to the server to judge.
QCoro::Task<Account> OrvaneAPIClient::financeAccount(std::int64_t id, CancelToken cancel)
{
    auto sending = request<Account>("GET", accountPath(id), NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                    std::move(cancel));
    co_return co_await std::move(sending);
}

// Posts to the collection path, since no id exists yet. The reply is a CreatedResponse and not an
// Account, so a caller that wants the full record reads it afterwards with financeAccount or
// financeAccounts.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeCreateAccount(CreateAccountRequest body, CancelToken cancel)
{
    auto sending = request<CreatedResponse>("POST", QStringLiteral("/finance/accounts"), std::move(body), {},
                                            Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The target comes from the id in the path, independently of what the body holds. Like creation,
// this answers with a CreatedResponse, so the updated Account has to be fetched separately.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeUpdateAccount(std::int64_t id, UpdateAccountRequest body,
                                                                   CancelToken cancel)
{
    auto sending = request<CreatedResponse>("PUT", accountPath(id), std::move(body), {}, Auth::Bearer,
                                            PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Archiving and deleting an account are the same DELETE request on the wire. A change to
// financeDeleteAccount therefore changes this method too, and the server cannot tell which of the
// two was called.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeArchiveAccount(std::int64_t id, CancelToken cancel)
{
    co_return co_await financeDeleteAccount(id, std::move(cancel));
}

QCoro::Task<CreatedResponse> OrvaneAPIClient::financeDeleteAccount(std::int64_t id, CancelToken cancel)
{
    auto sending = request<CreatedResponse>("DELETE", accountPath(id), NoBody{}, {}, Auth::Bearer,
                                            PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Reads the same "/snapshots" path that financeReportBalance posts to, so a balance reported there
// belongs to the list requested here. No limit or date range is sent; the server decides how much
// history comes back.
QCoro::Task<std::vector<BalanceSnapshot>> OrvaneAPIClient::financeAccountSnapshots(std::int64_t accountID,
                                                                                   CancelToken cancel)
{
    auto sending = request<std::vector<BalanceSnapshot>>("GET", accountPath(accountID, "/snapshots"), NoBody{},
                                                         {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Adds a snapshot through POST on the account's sub-path and leaves the account resource itself
// unaddressed; edits to the account go through financeUpdateAccount.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeReportBalance(std::int64_t accountID, ReportBalanceRequest body,
                                                                   CancelToken cancel)
{
    auto sending = request<CreatedResponse>("POST", accountPath(accountID, "/snapshots"), std::move(body), {},
                                            Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<PhysicalAsset>> OrvaneAPIClient::financePhysicalAssets(bool includeArchived,
                                                                               bool includeDisposed,
                                                                               CancelToken cancel)
{
    // Each flag travels only when it differs from the server's default.
    QueryItems query;
    // The two flags have opposite defaults. With includeArchived false and includeDisposed true
    // the query stays empty; with true and false it carries include_archived=true and
    // include_disposed=false.
    if (includeArchived)
        query[QStringLiteral("include_archived")] = QStringLiteral("true");
    // The test is inverted on purpose: disposed assets are included unless the query says
    // otherwise, so the value that has to be sent is "false".
    if (!includeDisposed)
        query[QStringLiteral("include_disposed")] = QStringLiteral("false");
    auto sending = request<std::vector<PhysicalAsset>>("GET", QStringLiteral("/finance/physical-assets"),
                                                       NoBody{}, std::move(query), Auth::Bearer,
                                                       PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<CreatedResponse> OrvaneAPIClient::financeCreatePhysicalAsset(CreatePhysicalAssetRequest body,
                                                                         CancelToken cancel)
{
    auto sending = request<CreatedResponse>("POST", QStringLiteral("/finance/physical-assets"), std::move(body),
                                            {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Uses PUT on the asset's own path. Photos are not handled here; they have their own requests in
// financeAddAssetImage and financeDeleteAssetImage.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeUpdatePhysicalAsset(std::int64_t id,
                                                                         UpdatePhysicalAssetRequest body,
                                                                         CancelToken cancel)
{
    auto sending = request<CreatedResponse>("PUT", assetPath(id), std::move(body), {}, Auth::Bearer,
                                            PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Archiving is sent as DELETE on the asset path, the same verb that financeArchiveAccount ends up
// using for accounts.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeArchivePhysicalAsset(std::int64_t id, CancelToken cancel)
{
    auto sending = request<CreatedResponse>("DELETE", assetPath(id), NoBody{}, {}, Auth::Bearer,
                                            PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Uploads one photo as a multipart form instead of a JSON body. For asset 7 the path is
// "/finance/physical-assets/7/images". The bytes, file name and MIME type are moved on without
// being checked or compared with one another, so the caller has to supply values that match.
QCoro::Task<AssetImage> OrvaneAPIClient::financeAddAssetImage(std::int64_t assetID, QByteArray imageData,
                                                              QString fileName, QString mimeType, QString kind,
                                                              CancelToken cancel)
{
    // The kind travels as an ordinary form field beside the file, and it is present even when the
    // string is empty.
    std::map<QString, QString> fields{{QStringLiteral("kind"), std::move(kind)}};
    auto sending = multipartRequest<AssetImage>(assetPath(assetID) + QStringLiteral("/images"),
                                                std::move(imageData), std::move(fileName), std::move(mimeType),
                                                std::move(fields), Auth::Bearer, std::move(cancel));
    co_return co_await std::move(sending);
}

// Both ids go into the path, asset first: asset 7 and image 3 give
// "/finance/physical-assets/7/images/3". Both are std::int64_t, so the compiler will not notice
// swapped arguments.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeDeleteAssetImage(std::int64_t assetID, std::int64_t imageID,
                                                                      CancelToken cancel)
{
    auto sending = request<CreatedResponse>("DELETE",
                                            assetPath(assetID) + QStringLiteral("/images/") +
                                                QString::number(imageID),
                                            NoBody{}, {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<FinancialAssets> OrvaneAPIClient::financeFinancialAssets(CancelToken cancel)
{
    auto sending = request<FinancialAssets>("GET", QStringLiteral("/finance/financial-assets"), NoBody{}, {},
                                            Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Writes to the path that financeFinancialAssets reads. There is no id, so the body is addressed
// to the one financial-assets resource of the signed-in user. The reply does not contain the
// stored assets; call financeFinancialAssets to see them.
QCoro::Task<CreatedResponse> OrvaneAPIClient::financeSetFinancialAssets(FinancialAssetsRequest body,
                                                                        CancelToken cancel)
{
    auto sending = request<CreatedResponse>("PUT", QStringLiteral("/finance/financial-assets"), std::move(body),
                                            {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<NetWorth> OrvaneAPIClient::financeNetWorth(CancelToken cancel)
{
    auto sending = request<NetWorth>("GET", QStringLiteral("/finance/net-worth"), NoBody{}, {}, Auth::Bearer,
                                     PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<CashFlow> OrvaneAPIClient::financeCashFlow(QString month, CancelToken cancel)
{
    // The month is a required part of the query and goes in unchecked, so its format is a matter
    // between the caller and the server.
    QueryItems query{{QStringLiteral("month"), std::move(month)}};
    auto sending = request<CashFlow>("GET", QStringLiteral("/finance/cash-flow"), NoBody{}, std::move(query),
                                     Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<SettleResponse> OrvaneAPIClient::financeSettleAccount(std::int64_t id, SettleRequest body,
                                                                  CancelToken cancel)
{
    auto sending = request<SettleResponse>("POST", accountPath(id, "/settle"), std::move(body), {}, Auth::Bearer,
                                           PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The id here is an account id, whereas financeResolveGap takes the id of a pending item. Both are
// plain std::int64_t values, so mixing them up compiles and addresses the wrong resource.
QCoro::Task<GapToReviewResponse> OrvaneAPIClient::financeGapToReview(std::int64_t id, GapToReviewRequest body,
                                                                     CancelToken cancel)
{
    auto sending = request<GapToReviewResponse>("POST", accountPath(id, "/gap-to-review"), std::move(body), {},
                                                Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ResolveGapResponse> OrvaneAPIClient::financeResolveGap(std::int64_t pendingID, ResolveGapRequest body,
                                                                   CancelToken cancel)
{
    // Built by hand because the path lies under "/finance/pending/", outside accountPath:
    // pendingID 12 gives "/finance/pending/12/resolve-gap".
    auto sending = request<ResolveGapResponse>(
    "POST", QStringLiteral("/finance/pending/") + QString::number(pendingID) + QStringLiteral("/resolve-gap"),
    std::move(body), {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The path names no account, so the accounts taking part have to be described by the body. The
// fixed word "transfer" stands where accountPath puts a number and so cannot collide with an
// account's path.
QCoro::Task<AccountTransferResponse> OrvaneAPIClient::financeTransfer(AccountTransferRequest body, CancelToken cancel)
{
    auto sending = request<AccountTransferResponse>("POST", QStringLiteral("/finance/accounts/transfer"),
                                                    std::move(body), {}, Auth::Bearer, PathEncoding::Plain,
                                                    std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<FXRateResponse> OrvaneAPIClient::financeFXRate(QString from, QString to, std::optional<QString> date,
                                                           CancelToken cancel)
{
    QueryItems query{{QStringLiteral("from"), std::move(from)}, {QStringLiteral("to"), std::move(to)}};
    // An absent date leaves the key out and lets the server choose the day. An optional that holds
    // an empty string counts as present and still adds the key.
    if (date)
        query[QStringLiteral("date")] = *date;
    auto sending = request<FXRateResponse>("GET", QStringLiteral("/finance/fx/rate"), NoBody{}, std::move(query),
                                           Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
