// SPDX-License-Identifier: MIT
// The one REST client of the backend.
//
// Every JSON operation is one short member that runs the request pipeline once:
//
//   QCoro::Task<PendingItem> OrvaneAPIClient::commitPending(QString id, CancelToken cancel)
//   {
//       auto sending = request<PendingItem>("POST", "/pending/" + pathSegment(id) + "/commit",
//                                           EmptyBody{}, {}, Auth::Bearer,
//                                           PathEncoding::PercentEncoded, cancel);
//       co_return co_await std::move(sending);
//   }
//
// The task is bound to a local before it is awaited: GCC 12 destroys temporaries built inside an
// awaited expression twice (scripts/check-coawait keeps such expressions out).
//
// The pipeline builds the URL, sets "Content-Type: application/json", adds the current account's
// bearer token, encodes the body, sends, maps a failed status to an OrvaneAPIError and decodes a
// 2xx body as the result type. Integer ids go into paths in decimal; text ids through
// pathSegment() with PathEncoding::PercentEncoded. Errors are exceptions:
//   - OrvaneAPIError for everything the client recognises (status, transfer, decoding, URL);
//   - KeychainStore::KeychainError, unchanged, when no token can be found (nothing is sent);
//   - EncodeError when the body has no JSON form (nothing is sent);
//   - Cancelled when the caller's CancelToken fires.
// A bare acknowledgement (GenericOK, CreatedResponse) that says "ok": false fails with
// OrvaneAPIError::refused(), so no caller can take a refusal for success. Replies that carry more
// than the flag (settle, gap-to-review, database settings, …) are returned as decoded, and their
// callers read `ok` themselves.
// The client never retries by itself; callers wrap an operation in withRetry().
#pragma once

#include "core/client/AuthModels.h"
#include "core/client/CancelToken.h"
#include "core/client/ChatSyncModels.h"
#include "core/client/EmptyBody.h"
#include "core/client/KeychainStore.h"
#include "core/client/LedgerChanges.h"
#include "core/client/NetworkManager.h"
#include "core/client/TimeChanges.h"
#include "core/client/OrvaneAPIError.h"
#include "core/client/PathSegment.h"
#include "core/client/PendingItem.h"
#include "core/client/ReportModels.h"
#include "core/client/TransferModels.h"
#include "core/records/AnalysisModels.h"
#include "core/records/AttributionModels.h"
#include "core/records/BodyDomainModels.h"
#include "core/records/DDLDomainModels.h"
#include "core/records/DietFoodModels.h"
#include "core/records/DietLogModels.h"
#include "core/records/DietPendingModels.h"
#include "core/records/DietV2Models.h"
#include "core/records/FXModels.h"
#include "core/records/FinanceAccountModels.h"
#include "core/records/FitnessModels.h"
#include "core/records/Json.h"
#include "core/records/MailDomainModels.h"
#include "core/records/Models.h"
#include "core/records/ReconcileModels.h"
#include "core/records/ServersModels.h"
#include "core/records/TimeDomainModels.h"
#include "core/records/WeeklyTrendModels.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kovalt {

//! Query parameters. An empty map sends no "?" at all. Names and values are percent-encoded with
//! only the unreserved characters left as they are ("+" travels as %2B); the order is by name.
using QueryItems = std::map<QString, QString>;

//! The body argument of a request that sends no body.
struct NoBody {};

namespace detail {
template <class>
struct TaskValue;
template <class T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
} // namespace detail

//! What a client is made with; tests point it at a fake server, a temporary credential store and
//! a pause that does not wait.
struct OrvaneAPIClientOptions {
    //! Scheme and host (and optionally a port and a path). Plain http only for loopback hosts; any
    //! other base makes every request fail with badURL.
    QUrl baseURL = QUrl(QStringLiteral(KOVALT_API_BASE));
    //! Source of the bearer token; KeychainStore::shared() when null.
    KeychainStore* credentials = nullptr;
    //! Longest wait for more data, and for a whole transfer.
    std::chrono::milliseconds idleTimeout{15000};
    std::chrono::milliseconds transferTimeout{30000};
    //! The largest report page or mail in full that is read: each is a whole HTML document, and
    //! one past this is cut off with transport instead of being held in memory.
    qint64 maxDocumentBytes = 32 * 1024 * 1024;
    //! The cancellable wait between retries.
    std::function<QCoro::Task<void>(std::chrono::milliseconds, CancelToken)> pause = sleepFor;
};

class OrvaneAPIClient : public QObject {
    Q_OBJECT
public:
    //! Requests begun and not yet ended, from the token look-up to the reply and its decode:
    //! whoever tears the client down waits for none, so no caller is left suspended.
    std::size_t requestsInFlight() const { return m_requestsInFlight; }

    enum class Auth {
        None,   //!< no Authorization header (login and health only)
        Bearer, //!< "Authorization: Bearer <token of the current account>"
    };
    enum class PathEncoding {
        Plain,          //!< characters not allowed in a path are escaped on the way ("%" → %25)
        PercentEncoded, //!< the path is already escaped and is joined verbatim
    };

    using Options = OrvaneAPIClientOptions;

    explicit OrvaneAPIClient(Options options = {}, QObject* parent = nullptr);

    //! The client of the backend at KOVALT_API_BASE, made on first use on the main thread.
    static OrvaneAPIClient& shared();

    //! Fixed for the life of the client, so a token never goes to another host.
    const QUrl& baseURL() const { return m_baseURL; }

signals:
    //! The backend answered a request with a 2xx status: it can be reached (again).
    void backendAnswered();

public:
    //! "Bearer <token>" of the current account. Throws the credential store's error when no token
    //! is stored.
    QCoro::Task<QByteArray> bearerHeader();

    // ---- pictures (OrvaneAPIClientImages.cpp) -------------------------------------------------

    //! An absolute http or https address with a host.
    static bool isWebAddress(const QUrl& url);
    //! Same scheme, host and port (a missing port counts as the scheme's default).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
    //! Whether a picture request for `url` carries the token: only to baseURL()'s own origin.
    bool sendsTokenTo(const QUrl& url) const;
    //! GET of the picture at `url` (badURL unless isWebAddress). Redirects are never followed (a
    //! 3xx fails by its status), and a body over `maxBytes` fails with transport.
    QCoro::Task<QByteArray> downloadImage(QUrl url, qint64 maxBytes, CancelToken cancel = {});

    // ---- the pipeline ------------------------------------------------------------------------

    //! Sends one JSON request and decodes the 2xx reply as `T` (a record, a std::vector of
    //! records, or a std::map<QString, …>).
    //!   method   "GET", "POST", "PUT", "PATCH" or "DELETE"
    //!   path     relative to the base address, starting with "/"
    //!   body     any coded value, or NoBody{}; encoded after the token look-up
    //!   query    see QueryItems
    //!   auth     Auth::Bearer for every operation except login and health
    //!   encoding PercentEncoded when the path holds segments made by pathSegment()
    //! A 2xx body that does not decode (an empty one included) fails with decodeFailed; any other
    //! status with errorForStatus() of the status and the server's detail. A GenericOK or
    //! CreatedResponse with "ok": false fails with refused().
    template <class T, class Body = NoBody>
    QCoro::Task<T> request(QByteArray method, QString path, Body body = {}, QueryItems query = {},
                           Auth auth = Auth::Bearer, PathEncoding encoding = PathEncoding::Plain,
                           CancelToken cancel = {})
    {
        BodyEncoder encodeBody;
        if constexpr (!std::is_same_v<Body, NoBody>)
            encodeBody = [&body] { return encode(body); };
        const QByteArray reply = co_await send(std::move(method), std::move(path), std::move(query), auth, encoding,
                                               std::move(encodeBody), std::move(cancel));
        T value = decodeReply<T>(reply);
        checkAcknowledged(value);
        co_return value;
    }

    //! A GET `request` whose reply is decoded on a pool thread (see decodeOnWorker): for replies of
    //! thousands of records.
    template <class T>
    QCoro::Task<T> getOnWorker(QString path, QueryItems query = {}, Auth auth = Auth::Bearer,
                               PathEncoding encoding = PathEncoding::Plain, CancelToken cancel = {})
    {
        auto sending = send(QByteArrayLiteral("GET"), std::move(path), std::move(query), auth, encoding, {},
                            std::move(cancel));
        const QByteArray reply = co_await std::move(sending);
        auto decoding = decodeReplyOnWorker<T>(reply);
        T value = co_await std::move(decoding);
        checkAcknowledged(value);
        co_return value;
    }

    //! A reply and its body's hash; no value when the body hashed to the one the caller holds.
    template <class T>
    struct UnlessUnchanged {
        std::optional<T> value;
        std::size_t bodyHash = 0;
    };
    //! getOnWorker, but the body is hashed on the pool thread too, and not decoded when it hashes
    //! to `unchangedFrom` (the caller holds its value already).
    template <class T>
    QCoro::Task<UnlessUnchanged<T>> getOnWorkerUnlessUnchanged(QString path, QueryItems query,
                                                               std::optional<std::size_t> unchangedFrom,
                                                               CancelToken cancel)
    {
        auto sending = send(QByteArrayLiteral("GET"), std::move(path), std::move(query), Auth::Bearer,
                            PathEncoding::Plain, {}, std::move(cancel));
        const QByteArray reply = co_await std::move(sending);
        auto read = std::make_shared<UnlessUnchanged<T>>();
        auto decoding = decodeOnWorker([read, reply, unchangedFrom] {
            // Seeded, Qt hashes with the processor's AES instructions where it has them: a fifth of
            // the time of its unseeded hash over pages of megabytes. The hashes stay in memory.
            constexpr std::size_t kBodyHashSeed = 0x9e3779b97f4a7c15u;
            read->bodyHash = qHash(reply, kBodyHashSeed);
            if (read->bodyHash != unchangedFrom)
                read->value = decode<T>(reply);
        });
        co_await std::move(decoding);
        if (read->value)
            checkAcknowledged(*read->value);
        co_return std::move(*read);
    }

    //! POSTs one file and text fields as multipart/form-data (see buildMultipart) and decodes the
    //! reply as `request` does.
    template <class T>
    QCoro::Task<T> multipartRequest(QString path, QByteArray fileData, QString fileName, QString mimeType,
                                    std::map<QString, QString> fields, Auth auth, CancelToken cancel = {})
    {
        const QByteArray reply = co_await sendMultipart(std::move(path), std::move(fileData), std::move(fileName),
                                                        std::move(mimeType), std::move(fields), auth, std::move(cancel));
        co_return decodeReply<T>(reply);
    }

    //! Runs `operation` (a callable returning QCoro::Task<T>) up to `maxAttempts` times. After a
    //! retryable OrvaneAPIError (serverError, transport, timeout) it pauses 0.2 s, 0.8 s, then
    //! 2.0 s for every later attempt — also after the last one — and tries again; any other error
    //! ends it at once, unchanged. Out of attempts, it fails with the last error; with none at all,
    //! with transport("retry exhausted"). A cancelled pause fails with Cancelled.
    template <class F, class T = typename detail::TaskValue<std::invoke_result_t<F&>>::type>
    QCoro::Task<T> withRetry(int maxAttempts, F operation, CancelToken cancel = {})
    {
        std::optional<OrvaneAPIError> last;
        for (int attempt = 0; attempt < maxAttempts; ++attempt) {
            try {
                co_return co_await operation();
            } catch (const OrvaneAPIError& e) {
                if (!e.isRetryable())
                    throw;
                last = e;
            }
            const std::chrono::milliseconds pause = retryPause(attempt);
            co_await m_pause(pause, cancel);
        }
        if (last)
            throw *last;
        throw OrvaneAPIError::transport(QStringLiteral("retry exhausted"));
    }

    //! The URL of a request, or none when it cannot be formed.
    static std::optional<QUrl> makeURL(const QUrl& base, const QString& path, const QueryItems& query,
                                       bool pathIsPercentEncoded);
    //! The error for an HTTP status outside 2xx.
    static OrvaneAPIError errorForStatus(int status, std::optional<QString> detail);
    //! The pause after failed attempt number `attempt` (0-based).
    static std::chrono::milliseconds retryPause(int attempt);

    // ---- operations --------------------------------------------------------------------------
    // Ids: integers go into paths in decimal. Text ids (pending items, deadlines, chat sessions,
    // reports, diet cards, foods and templates) become exactly one escaped segment each, and an
    // asset slug one escaped segment per "/"-separated part; an empty id, "." or ".." fails with
    // badURL before anything is sent. Optional query values are sent only when given ("" counts).

    //! GET /health without a token.
    QCoro::Task<std::map<QString, QString>> health(CancelToken cancel = {});

    // Auth (OrvaneAPIClientAuth.cpp)
    QCoro::Task<UserProfile> me(CancelToken cancel = {});
    //! GET /auth/me with the token stored for `account`, whichever account is current (the
    //! K_AGENT_BEARER override still wins): a sign-in checks a new account before making it
    //! current. Throws the credential store's notFound when the account has no token.
    QCoro::Task<UserProfile> meAs(QString account, CancelToken cancel = {});
    //! Never sends a token, also while one is stored.
    QCoro::Task<LoginResponse> login(LoginRequest body, CancelToken cancel = {});
    QCoro::Task<AnyDict> addRelation(AddRelationRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> removeRelation(std::int64_t memberID, CancelToken cancel = {});
    QCoro::Task<AnyDict> transferOwner(TransferOwnerRequest body, CancelToken cancel = {});

    // Pending items (OrvaneAPIClientPending.cpp)
    QCoro::Task<PendingItem> createPending(PendingCreate body, CancelToken cancel = {});
    //! "domain" is sent only when given (an empty text is sent as "domain=").
    QCoro::Task<std::vector<PendingItem>> listPending(QString status, std::optional<QString> domain,
                                                      CancelToken cancel = {});
    QCoro::Task<PendingItem> getPending(QString id, CancelToken cancel = {});
    QCoro::Task<PendingItem> updatePending(QString id, AnyDict payload, CancelToken cancel = {});
    QCoro::Task<PendingItem> commitPending(QString id, CancelToken cancel = {});
    QCoro::Task<PendingItem> rejectPending(QString id, CancelToken cancel = {});

    // Finance ledger (OrvaneAPIClientFinance.cpp)
    QCoro::Task<FXRate> fxLive(QString from, QString to, CancelToken cancel = {});
    QCoro::Task<std::vector<FinanceCategory>> financeCategories(CancelToken cancel = {});
    QCoro::Task<GenericOK> financeCreateCategory(CreateCategoryRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeUpdateCategory(std::int64_t id, UpdateCategoryRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeDeleteCategory(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<std::vector<Transaction>> financeTransactions(std::optional<QString> startDate,
                                                              std::optional<QString> endDate, CancelToken cancel = {});
    //! GET /finance/transactions?since=`since` (empty: the client holds no copy yet): what changed
    //! since the cursor, or the whole ledger. A ledger of years takes a while to decode, so it is
    //! decoded on a worker thread; a reply that does not decode fails with decodeFailed.
    QCoro::Task<TransactionChanges> financeTransactionChanges(QString since, CancelToken cancel = {});
    QCoro::Task<CreateTransactionResponse> financeCreateTransaction(CreateTransactionRequest body,
                                                                    CancelToken cancel = {});
    QCoro::Task<GenericOK> financeUpdateTransaction(std::int64_t id, UpdateTransactionRequest body,
                                                    CancelToken cancel = {});
    QCoro::Task<GenericOK> financeDeleteTransaction(std::int64_t id, CancelToken cancel = {});
    //! The reply's `items`.
    QCoro::Task<std::vector<TransactionItem>> financeTransactionItems(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeAddTransactionItem(std::int64_t txId, QString name, double amount,
                                                     std::optional<std::int64_t> sortOrder, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeDeleteTransactionItem(std::int64_t txId, std::int64_t itemId,
                                                        CancelToken cancel = {});
    QCoro::Task<BudgetResponse> financeBudgets(QString month, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeUpdateBudgets(BudgetUpdateRequest body, CancelToken cancel = {});
    QCoro::Task<FxRateSetting> financeGetFxRateSetting(CancelToken cancel = {});
    QCoro::Task<FxRateSetting> financeSetFxRate(FxRateUpdateRequest body, CancelToken cancel = {});
    QCoro::Task<FxRateLatest> financeLatestFxRate(CancelToken cancel = {});
    //! Carries the ledger database's access token: the body is never logged.
    QCoro::Task<TursoConfigResponse> financeSetTursoConfig(TursoConfigRequest body, CancelToken cancel = {});
    QCoro::Task<AnyDict> financeVoiceText(QString text, QString currency, QString spender, CancelToken cancel = {});
    QCoro::Task<AnyDict> financeSummary(QString month, CancelToken cancel = {});
    QCoro::Task<std::vector<QString>> financeMonths(CancelToken cancel = {});
    QCoro::Task<AnyDict> financeTrend(QString granularity, std::optional<QString> month, CancelToken cancel = {});

    // Statement import, pending imports and reconcile (OrvaneAPIClientReconcile.cpp)
    QCoro::Task<PendingListResponse> financePending(CancelToken cancel = {});
    QCoro::Task<GenericOK> financeConfirmPending(std::int64_t id, ConfirmPendingRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeSkipPending(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeConfirmPendingBatch(BatchIdsRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeSkipPendingBatch(BatchIdsRequest body, CancelToken cancel = {});
    //! Uploads a bill; the file type follows the name (".xlsx" or CSV).
    QCoro::Task<ImportResponse> financeImport(QByteArray fileData, QString fileName, QString spender, QString currency,
                                              std::optional<double> fxRate, CancelToken cancel = {});
    QCoro::Task<ReconcileMatchResponse> financeReconcileMatch(QByteArray fileData, QString fileName, QString spender,
                                                              CancelToken cancel = {});
    //! A 409 (already reconciled) comes back as clientError(409).
    QCoro::Task<ReconcileFixAmountResponse> financeReconcileFixAmount(ReconcileFixAmountRequest body,
                                                                      CancelToken cancel = {});
    QCoro::Task<ReconcileCreateFromBankResponse> financeReconcileCreateFromBank(ReconcileCreateFromBankRequest body,
                                                                                CancelToken cancel = {});
    QCoro::Task<ReconcileIgnoreResponse> financeReconcileIgnore(ReconcileIgnoreBatchRequest body,
                                                                CancelToken cancel = {});
    QCoro::Task<ReconcileIgnoreResponse> financeReconcileUnignore(ReconcileIgnoreBatchRequest body,
                                                                  CancelToken cancel = {});
    QCoro::Task<ReconcileRulesResponse> financeReconcileRules(CancelToken cancel = {});
    QCoro::Task<GenericOK> financeReconcileAddRule(CreateReconcileRuleRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> financeReconcileDeleteRule(std::int64_t id, CancelToken cancel = {});

    // Accounts and assets (OrvaneAPIClientAccounts.cpp)
    QCoro::Task<std::vector<Account>> financeAccounts(bool includeArchived, CancelToken cancel = {});
    QCoro::Task<Account> financeAccount(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeCreateAccount(CreateAccountRequest body, CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeUpdateAccount(std::int64_t id, UpdateAccountRequest body,
                                                      CancelToken cancel = {});
    //! The same DELETE as financeDeleteAccount; the backend archives.
    QCoro::Task<CreatedResponse> financeArchiveAccount(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeDeleteAccount(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<std::vector<BalanceSnapshot>> financeAccountSnapshots(std::int64_t accountID, CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeReportBalance(std::int64_t accountID, ReportBalanceRequest body,
                                                      CancelToken cancel = {});
    //! "include_archived=true" only when asked, "include_disposed=false" only when left out.
    QCoro::Task<std::vector<PhysicalAsset>> financePhysicalAssets(bool includeArchived, bool includeDisposed,
                                                                  CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeCreatePhysicalAsset(CreatePhysicalAssetRequest body, CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeUpdatePhysicalAsset(std::int64_t id, UpdatePhysicalAssetRequest body,
                                                            CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeArchivePhysicalAsset(std::int64_t id, CancelToken cancel = {});
    //! Uploads one photo; file name and type go as the caller gives them.
    QCoro::Task<AssetImage> financeAddAssetImage(std::int64_t assetID, QByteArray imageData, QString fileName,
                                                 QString mimeType, QString kind, CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeDeleteAssetImage(std::int64_t assetID, std::int64_t imageID,
                                                         CancelToken cancel = {});
    QCoro::Task<FinancialAssets> financeFinancialAssets(CancelToken cancel = {});
    QCoro::Task<CreatedResponse> financeSetFinancialAssets(FinancialAssetsRequest body, CancelToken cancel = {});
    QCoro::Task<NetWorth> financeNetWorth(CancelToken cancel = {});
    QCoro::Task<CashFlow> financeCashFlow(QString month, CancelToken cancel = {});
    QCoro::Task<SettleResponse> financeSettleAccount(std::int64_t id, SettleRequest body, CancelToken cancel = {});
    QCoro::Task<GapToReviewResponse> financeGapToReview(std::int64_t id, GapToReviewRequest body,
                                                        CancelToken cancel = {});
    QCoro::Task<ResolveGapResponse> financeResolveGap(std::int64_t pendingID, ResolveGapRequest body,
                                                      CancelToken cancel = {});
    QCoro::Task<AccountTransferResponse> financeTransfer(AccountTransferRequest body, CancelToken cancel = {});
    QCoro::Task<FXRateResponse> financeFXRate(QString from, QString to, std::optional<QString> date,
                                              CancelToken cancel = {});

    // Time and analysis (OrvaneAPIClientTime.cpp)
    QCoro::Task<TimeCurrent> timeCurrent(CancelToken cancel = {});
    QCoro::Task<AnyDict> timeStart(TimeStartRequest body, CancelToken cancel = {});
    QCoro::Task<AnyDict> timeStop(TimeStopRequest body, CancelToken cancel = {});
    QCoro::Task<std::vector<TimeEntry>> timeList(std::optional<QString> date, std::int64_t limit,
                                                 std::optional<std::int64_t> confirmed, CancelToken cancel = {});
    QCoro::Task<std::vector<TimeCategory>> timeCategories(CancelToken cancel = {});
    //! GET /time/changes?since=`since`&limit=`limit` (empty `since`: the client holds no copy yet):
    //! the timer and what changed in the confirmed entries and categories since the cursor, or
    //! the newest `limit` confirmed entries and every category. A backend without a change log
    //! answers 404 (clientError).
    QCoro::Task<TimeChanges> timeChanges(QString since, std::int64_t limit, CancelToken cancel = {});
    QCoro::Task<TimeSummary> timeSummary(QString from, QString to, CancelToken cancel = {});
    QCoro::Task<TimeManualResponse> timeManual(TimeManualRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> timeUpdateEntry(std::int64_t id, TimeEntryUpdateRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> timeDeleteEntry(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<TimeCategoryCreateResponse> timeCreateCategory(TimeCategoryCreateRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> timeUpdateCategory(std::int64_t id, TimeCategoryUpdateRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> timeDeleteCategory(std::int64_t id, CancelToken cancel = {});
    //! At most 200 entries that wait for confirmation; there is no paging.
    QCoro::Task<std::vector<TimeEntry>> timeListUnconfirmed(CancelToken cancel = {});
    //! Sends {"confirmed": 1} plus the category and activity when given.
    QCoro::Task<TimeConfirmResponse> timeConfirmEntry(std::int64_t id, std::optional<std::int64_t> categoryId,
                                                      std::optional<QString> activity, CancelToken cancel = {});
    //! Sends {"rest_quality": quality} alone.
    QCoro::Task<TimeConfirmResponse> timePatchRestQuality(std::int64_t id, QString quality, CancelToken cancel = {});
    QCoro::Task<FinanceAnalysis> financeAnalysis(QString start, QString end, CancelToken cancel = {});
    QCoro::Task<TimeAnalysis> timeAnalysis(QString start, QString end, CancelToken cancel = {});
    QCoro::Task<AttributionResponse> timeAttribution(QString start, QString end, CancelToken cancel = {});
    QCoro::Task<WeeklyTrend> weeklyTrend(QString from, QString to, CancelToken cancel = {});

    // Asset pages and servers (OrvaneAPIClientServers.cpp)
    QCoro::Task<AssetsListResponse> assetsList(CancelToken cancel = {});
    //! A slug may hold "/"; each of its parts is escaped once.
    QCoro::Task<AssetItem> asset(QString slug, CancelToken cancel = {});
    QCoro::Task<ServersListResponse> serversList(CancelToken cancel = {});
    QCoro::Task<ServersHealthResponse> serversHealth(CancelToken cancel = {});
    //! Always with the token, over connections of its own so a slow overview never holds up
    //! the other requests.
    QCoro::Task<ServerOverview> serversOverview(CancelToken cancel = {});

    // Body metrics, diet, fitness and targets (OrvaneAPIClientBody.cpp, OrvaneAPIClientDiet.cpp)
    QCoro::Task<std::vector<BodyMetric>> bodyMetrics(std::optional<QString> metricType, std::optional<QString> from,
                                                     std::optional<QString> to, std::int64_t limit,
                                                     CancelToken cancel = {});
    QCoro::Task<BodyMetricsLatest> bodyMetricsLatest(CancelToken cancel = {});
    QCoro::Task<MetricSeries> bodyMetricsSeries(QString metricType, QString from, QString to, QString bucket,
                                                CancelToken cancel = {});
    QCoro::Task<BodyMetric> bodyCreateMetric(CreateMetricRequest body, CancelToken cancel = {});
    QCoro::Task<MetricBatchResponse> bodyBatchMetrics(MetricBatchRequest body, CancelToken cancel = {});
    QCoro::Task<BodyMetric> bodyUpdateMetric(std::int64_t id, UpdateMetricRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> bodyDeleteMetric(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<DietDay> bodyDiet(std::optional<QString> date, CancelToken cancel = {});
    QCoro::Task<DietSummary> bodyDietSummary(QString from, QString to, CancelToken cancel = {});
    QCoro::Task<DietEntry> bodyCreateDiet(CreateDietRequest body, CancelToken cancel = {});
    QCoro::Task<DietEstimate> bodyEstimateDiet(DietEstimateRequest body, CancelToken cancel = {});
    QCoro::Task<DietEntry> bodyUpdateDiet(std::int64_t id, UpdateDietRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> bodyDeleteDiet(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<DietDashboardV2> bodyDietDashboard(std::optional<QString> date, CancelToken cancel = {});
    QCoro::Task<DietPendingCard> bodyParseDiet(DietParseRequest body, CancelToken cancel = {});
    QCoro::Task<DietFoodItem> bodyParseDietLabel(DietLabelParseRequest body, CancelToken cancel = {});
    QCoro::Task<std::vector<DietFoodItem>> bodyDietFoods(CancelToken cancel = {});
    QCoro::Task<DietFoodItem> bodyCreateDietFood(DietFoodItemRequest body, CancelToken cancel = {});
    QCoro::Task<DietFoodItem> bodyUpdateDietFood(QString id, DietFoodItemRequest body, CancelToken cancel = {});
    QCoro::Task<std::vector<DietMealTemplate>> bodyDietTemplates(CancelToken cancel = {});
    QCoro::Task<DietMealTemplate> bodyCreateDietTemplate(DietMealTemplateRequest body, CancelToken cancel = {});
    QCoro::Task<DietMealTemplate> bodyUpdateDietTemplate(QString id, DietMealTemplateRequest body,
                                                         CancelToken cancel = {});
    QCoro::Task<DietEntry> bodyCommitDietPending(QString id, DietPendingCommitRequest body, CancelToken cancel = {});
    QCoro::Task<std::vector<FitnessEntry>> bodyFitness(std::optional<QString> from, std::optional<QString> to,
                                                       std::int64_t limit, CancelToken cancel = {});
    QCoro::Task<FitnessSummary> bodyFitnessSummary(QString from, QString to, CancelToken cancel = {});
    QCoro::Task<FitnessEntry> bodyCreateFitness(CreateFitnessRequest body, CancelToken cancel = {});
    QCoro::Task<FitnessEntry> bodyUpdateFitness(std::int64_t id, UpdateFitnessRequest body, CancelToken cancel = {});
    QCoro::Task<GenericOK> bodyDeleteFitness(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<BodyTargets> bodyTargets(CancelToken cancel = {});
    QCoro::Task<BodyTargets> bodySaveTargets(SaveTargetsRequest body, CancelToken cancel = {});
    QCoro::Task<BodyOverview> bodyOverview(std::optional<QString> date, CancelToken cancel = {});

    // Deadlines and mail (OrvaneAPIClientDDLMail.cpp)
    //! The reply's `items`.
    QCoro::Task<std::vector<DDLItem>> ddlList(CancelToken cancel = {});
    //! The reply's `courses`.
    QCoro::Task<std::vector<QString>> ddlCourses(CancelToken cancel = {});
    QCoro::Task<DDLItem> ddlCreate(DDLCreateRequest body, CancelToken cancel = {});
    QCoro::Task<DDLItem> ddlUpdate(QString id, DDLUpdateRequest fields, CancelToken cancel = {});
    QCoro::Task<GenericOK> ddlDelete(QString id, CancelToken cancel = {});
    QCoro::Task<MailListResponse> mailList(std::int64_t page, std::optional<QString> status, bool includeAds,
                                           CancelToken cancel = {});
    using MailListPage = UnlessUnchanged<MailListResponse>;
    //! mailList, but a body that hashes to `unchangedFrom` (the page the caller holds, unchanged)
    //! is not decoded again.
    QCoro::Task<MailListPage> mailListPage(std::int64_t page, std::optional<QString> status, bool includeAds,
                                           std::optional<std::size_t> unchangedFrom, CancelToken cancel = {});
    //! One mail in full; a reply over maxDocumentBytes fails with transport.
    QCoro::Task<MailDetail> mailDetail(std::int64_t id, CancelToken cancel = {});
    QCoro::Task<GenericOK> mailSetStatus(std::int64_t id, QString status, CancelToken cancel = {});
    QCoro::Task<GenericOK> mailSetAd(std::int64_t id, bool isAd, CancelToken cancel = {});

    // Reports (OrvaneAPIClientReports.cpp)
    //! GET /reports/ (with its closing "/").
    QCoro::Task<std::vector<ReportListItem>> reportsList(std::optional<QString> period, std::int64_t limit,
                                                         CancelToken cancel = {});
    QCoro::Task<RegenResult> regenerateReport(QString period, QString key, CancelToken cancel = {});
    //! The report page as text: asks for HTML, sends no Content-Type, always the token. A 2xx body
    //! that is not UTF-8 fails with decodeFailed("report HTML not utf8"); the detail of a failed
    //! status is the first 512 bytes of the body. A page over maxDocumentBytes fails with transport.
    QCoro::Task<QString> reportHTML(QString period, QString key, CancelToken cancel = {});

    // Chat sync (OrvaneAPIClientChat.cpp)
    QCoro::Task<std::vector<ChatSessionDTO>> chatSessions(CancelToken cancel = {});
    QCoro::Task<ChatSessionDTO> chatCreateSession(ChatSessionCreate body, CancelToken cancel = {});
    QCoro::Task<ChatSessionDTO> chatUpdateSession(QString id, ChatSessionPatch patch, CancelToken cancel = {});
    QCoro::Task<GenericOK> chatDeleteSession(QString id, CancelToken cancel = {});
    QCoro::Task<GenericOK> chatClearMessages(QString sessionId, CancelToken cancel = {});
    QCoro::Task<std::vector<ChatMessageDTO>> chatMessages(QString sessionId, std::int64_t limit,
                                                          CancelToken cancel = {});
    QCoro::Task<ChatMessagePostResult> chatPostMessage(QString sessionId, ChatMessageCreate message,
                                                       CancelToken cancel = {});

private:
    using BodyEncoder = std::function<QByteArray()>;

    //! Where the detail of a failed status comes from.
    enum class ErrorDetail {
        JsonOrText,  //!< a {"detail": text} body, else the first 2048 bytes as UTF-8
        LeadingText, //!< the first 512 bytes as UTF-8, whatever the body is
    };

    template <class T>
    static void checkAcknowledged(const T&)
    {
    }
    static void checkAcknowledged(const GenericOK& reply);
    static void checkAcknowledged(const CreatedResponse& reply);

    template <class T>
    static T decodeReply(const QByteArray& bytes)
    {
        try {
            return decode<T>(bytes);
        } catch (const DecodeError& e) {
            throw OrvaneAPIError::decodeFailed(QString::fromUtf8(e.what()));
        }
    }

    //! Runs `decode` on a pool thread and resumes on the calling thread once it is done: a reply of
    //! thousands of records would hold the GUI thread for its whole decode. A DecodeError thrown by
    //! `decode` fails with decodeFailed. `decode` must own what it reads and writes (the awaiting
    //! frame may be gone when it ends). The request counts as in flight until the decode ends.
    QCoro::Task<void> decodeOnWorker(std::function<void()> decode);
    //! decodeReply on a pool thread (see decodeOnWorker).
    template <class T>
    QCoro::Task<T> decodeReplyOnWorker(QByteArray reply)
    {
        auto value = std::make_shared<std::optional<T>>();
        auto decoding = decodeOnWorker([value, reply = std::move(reply)] { value->emplace(decode<T>(reply)); });
        co_await std::move(decoding);
        co_return std::move(**value);
    }

    //! A body over `maxBytes` (none when negative) fails with transport.
    QCoro::Task<QByteArray> send(QByteArray method, QString path, QueryItems query, Auth auth, PathEncoding encoding,
                                 BodyEncoder encodeBody, CancelToken cancel, qint64 maxBytes = -1);
    QCoro::Task<QByteArray> sendMultipart(QString path, QByteArray fileData, QString fileName, QString mimeType,
                                          std::map<QString, QString> fields, Auth auth, CancelToken cancel);
    //! Throws badURL when the base address is refused or the URL cannot be formed.
    QUrl urlFor(const QString& path, const QueryItems& query, PathEncoding encoding) const;
    //! Adds the bearer token when `auth` asks for it; gives the store the token came from.
    QCoro::Task<TokenOrigin> authorize(QNetworkRequest& request, Auth auth);
    //! Sends on `network` and waits; returns a 2xx body or throws. A body over `maxBytes` (none
    //! when negative) is cut off with transport.
    QCoro::Task<QByteArray> exchange(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                     QByteArray body, TokenOrigin tokenOrigin, CancelToken cancel,
                                     ErrorDetail errorDetail = ErrorDetail::JsonOrText, qint64 maxBytes = -1);

    QUrl m_baseURL;
    bool m_baseAllowed;
    KeychainStore* m_credentials;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_transferTimeout;
    qint64 m_maxDocumentBytes;
    std::function<QCoro::Task<void>(std::chrono::milliseconds, CancelToken)> m_pause;
    NetworkManager m_network;
    NetworkManager m_serversNetwork; //!< the server overview's own connections
    std::size_t m_requestsInFlight = 0;
    //! The last diet dashboard decoded, by its body's hash: the diet page asks for one at every
    //! open, step and reload, and most answers bring the same thousands of foods again.
    struct DecodedDashboard {
        std::size_t bodyHash = 0;
        std::shared_ptr<const DietDashboardV2> value;
    };
    DecodedDashboard m_lastDashboard;

    //! Counts one step of a request for as long as its frame lives.
    class InFlight {
    public:
        explicit InFlight(OrvaneAPIClient* client) : m_client(client) { ++client->m_requestsInFlight; }
        ~InFlight()
        {
            if (m_client)
                --m_client->m_requestsInFlight;
        }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        QPointer<OrvaneAPIClient> m_client;
    };
};

} // namespace kovalt
