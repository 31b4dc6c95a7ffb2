// SPDX-License-Identifier: MIT
// Statement uploads, imported rows waiting for review, and reconciling a bank statement.
#include "core/client/OrvaneAPIClient.h"

#include <charconv>
#include <cmath>

namespace kovalt {

namespace {

// Calls for imported rows awaiting a decision, statement uploads and bank reconciliation. Uploads
// go through multipartRequest with a content type picked from the file name and text form fields;
// the other calls send JSON-style bodies through request. Rows are confirmed or skipped singly by
// id in the path, or in batches by a body of ids. Reconciling starts from financeReconcileMatch,
// and the fix, create and ignore calls then act on bodies the caller fills in.
QString pendingPath(std::int64_t id, const char* suffix)
{
    return QStringLiteral("/finance/pending/") + QString::number(id) + QLatin1String(suffix);
}

// Judges by the name alone and never looks at the content. Case is ignored, so "May.XLSX" is a
// spreadsheet; any other name, even one without an extension, is sent as CSV.
QString statementType(const QString& fileName)
{
    if (fileName.toLower().endsWith(QLatin1String(".xlsx")))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    return QStringLiteral("text/csv");
}

// The shortest text that reads back as the same number, with ".0" on whole numbers (5 → "5.0").
QString rateText(double rate)
{
    // Checked first because to_chars would write "inf" or "nan", and the suffix step below would
    // turn these into "inf.0" or "nan.0".
    if (!std::isfinite(rate))
        throw EncodeError("fx_rate is not a finite number");
    // The shortest form of a double needs at most 24 characters, as in -1.7976931348623157e+308,
    // so 64 leave ample room.
    char buffer[64];
    // to_chars ignores the locale, so the decimal mark is a dot even where the user's system
    // writes a comma.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rate);
    // No terminating zero is written, so the length has to come from the end pointer.
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Exponent forms are left alone, since "1e+30.0" would not be a number. 7.25 already has its
    // dot; 5 is written as "5" and becomes "5.0".
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

} // namespace

QCoro::Task<PendingListResponse> OrvaneAPIClient::financePending(CancelToken cancel)
{
    auto sending = request<PendingListResponse>("GET", QStringLiteral("/finance/pending"), NoBody{}, {},
                                                Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Id 12 gives POST /finance/pending/12/confirm, with the caller's choices in the body.
QCoro::Task<GenericOK> OrvaneAPIClient::financeConfirmPending(std::int64_t id, ConfirmPendingRequest body,
                                                              CancelToken cancel)
{
    auto sending = request<GenericOK>("POST", pendingPath(id, "/confirm"), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Skipping needs no details, so an EmptyBody is posted where confirming sends a
// ConfirmPendingRequest.
QCoro::Task<GenericOK> OrvaneAPIClient::financeSkipPending(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("POST", pendingPath(id, "/skip"), EmptyBody{}, {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// One request covers all the ids in the body. The single reply is a GenericOK, so no typed result
// per row comes back.
QCoro::Task<GenericOK> OrvaneAPIClient::financeConfirmPendingBatch(BatchIdsRequest body, CancelToken cancel)
{
    auto sending = request<GenericOK>("POST", QStringLiteral("/finance/pending/confirm-batch"), std::move(body),
                                      {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Takes the same body type as the confirm batch; only the path decides what happens to the rows.
QCoro::Task<GenericOK> OrvaneAPIClient::financeSkipPendingBatch(BatchIdsRequest body, CancelToken cancel)
{
    auto sending = request<GenericOK>("POST", QStringLiteral("/finance/pending/skip-batch"), std::move(body), {},
                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Uploads the file with spender and currency as form fields, plus the rate when there is one. A
// rate that is not finite throws EncodeError before the upload starts, and the caller sees it on
// awaiting the task.
QCoro::Task<ImportResponse> OrvaneAPIClient::financeImport(QByteArray fileData, QString fileName, QString spender,
                                                           QString currency, std::optional<double> fxRate,
                                                           CancelToken cancel)
{
    std::map<QString, QString> fields{{QStringLiteral("spender"), std::move(spender)},
                                      {QStringLiteral("currency"), std::move(currency)}};
    // Without a rate the field is absent, not empty. Form fields are text, hence rateText.
    if (fxRate)
        fields[QStringLiteral("fx_rate")] = rateText(*fxRate);
    // Worked out before the call because fileName is moved into it, and the order in which
    // arguments are evaluated is not fixed.
    const QString type = statementType(fileName);
    auto sending = multipartRequest<ImportResponse>(QStringLiteral("/finance/import"), std::move(fileData),
                                                    std::move(fileName), type, std::move(fields), Auth::Bearer,
                                                    std::move(cancel));
    co_return co_await std::move(sending);
}

// Sends the statement with the spender only; unlike financeImport it has no currency or rate
// field.
QCoro::Task<ReconcileMatchResponse> OrvaneAPIClient::financeReconcileMatch(QByteArray fileData, QString fileName,
                                                                           QString spender, CancelToken cancel)
{
    // Read from fileName before the name is moved into the upload below.
    const QString type = statementType(fileName);
    std::map<QString, QString> fields{{QStringLiteral("spender"), std::move(spender)}};
    auto sending = multipartRequest<ReconcileMatchResponse>(QStringLiteral("/finance/reconcile/match"),
                                                            std::move(fileData), std::move(fileName), type,
                                                            std::move(fields), Auth::Bearer, std::move(cancel));
    co_return co_await std::move(sending);
}

// The row to correct and its amount are named in the body, not in the path, and the reply has its
// own type.
QCoro::Task<ReconcileFixAmountResponse> OrvaneAPIClient::financeReconcileFixAmount(ReconcileFixAmountRequest body,
                                                                                   CancelToken cancel)
{
    auto sending = request<ReconcileFixAmountResponse>("POST", QStringLiteral("/finance/reconcile/fix-amount"),
                                                       std::move(body), {}, Auth::Bearer, PathEncoding::Plain,
                                                       std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ReconcileCreateFromBankResponse>
OrvaneAPIClient::financeReconcileCreateFromBank(ReconcileCreateFromBankRequest body, CancelToken cancel)
{
    auto sending = request<ReconcileCreateFromBankResponse>(
    "POST", QStringLiteral("/finance/reconcile/create-from-bank"), std::move(body), {}, Auth::Bearer,
    PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// financeReconcileUnignore takes the same request and reply types, so the body that ignored a
// batch can be sent there to reverse it.
QCoro::Task<ReconcileIgnoreResponse> OrvaneAPIClient::financeReconcileIgnore(ReconcileIgnoreBatchRequest body,
                                                                             CancelToken cancel)
{
    auto sending = request<ReconcileIgnoreResponse>("POST", QStringLiteral("/finance/reconcile/ignore"),
                                                    std::move(body), {}, Auth::Bearer, PathEncoding::Plain,
                                                    std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ReconcileIgnoreResponse> OrvaneAPIClient::financeReconcileUnignore(ReconcileIgnoreBatchRequest body,
                                                                               CancelToken cancel)
{
    auto sending = request<ReconcileIgnoreResponse>("POST", QStringLiteral("/finance/reconcile/unignore"),
                                                    std::move(body), {}, Auth::Bearer, PathEncoding::Plain,
                                                    std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ReconcileRulesResponse> OrvaneAPIClient::financeReconcileRules(CancelToken cancel)
{
    auto sending = request<ReconcileRulesResponse>("GET", QStringLiteral("/finance/reconcile/rules"), NoBody{},
                                                   {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Posts to the path financeReconcileRules reads. The GenericOK reply is not a rule, so fetch the
// list again for the stored one.
QCoro::Task<GenericOK> OrvaneAPIClient::financeReconcileAddRule(CreateReconcileRuleRequest body, CancelToken cancel)
{
    auto sending = request<GenericOK>("POST", QStringLiteral("/finance/reconcile/rules"), std::move(body), {},
                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::financeReconcileDeleteRule(std::int64_t id, CancelToken cancel)
{
    // The id is digits only, so it is appended without escaping: rule 4 gives DELETE
    // /finance/reconcile/rules/4.
    auto sending = request<GenericOK>("DELETE", QStringLiteral("/finance/reconcile/rules/") + QString::number(id),
                                      NoBody{}, {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
