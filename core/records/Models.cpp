// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include <QDate>

namespace kovalt {

namespace {

// Compiled-in fallbacks for rows that carry no rate of their own.
constexpr double kAudPerCny = 0.21;
// AUD per one USD, the same direction as fx_rate, so either can be multiplied in directly: 10 USD
// becomes 15 AUD.
constexpr double kAudPerUsd = 1.5;

// Exact, case-sensitive match. An absent field gives false, so the callers need no presence check
// of their own.
bool hasText(const std::optional<QString>& field, QStringView text)
{
    return field && *field == text;
}

} // namespace

double Transaction::audEquiv() const
{
    // Presence is tested, not the value: a stored amount_aud of 0 is returned as 0 and does not
    // fall through to the conversion.
    if (amount_aud)
        return *amount_aud;
    // A row that names no currency is taken to be in AUD already.
    if (!currency)
        return amount;
    // The row's own rate goes before the constant: 100 CNY gives 22 with an fx_rate of 0.22, and
    // 21 without one.
    if (*currency == u"CNY")
        return amount * fx_rate.value_or(kAudPerCny);
    if (*currency == u"USD")
        return amount * fx_rate.value_or(kAudPerUsd);
    return amount; // AUD, or a code we have no rate for
}

bool Transaction::isReconcileBookkeeping() const
{
    return hasText(category, u"余额调整");
}

bool Transaction::isTransfer() const
{
    return hasText(category, u"转账");
}

// The first pattern that yields a real calendar day wins. "2024-03-05" fails the first and matches
// the second; "2024-02-30" fails both and ends at nullopt.
std::optional<QDateTime> parseFinanceDate(const QString& text, const QTimeZone& zone)
{
    // QDate's pattern parsing ignores the locale and rejects partial or surrounding text.
    for (const QString& pattern : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate day = QDate::fromString(text, pattern);
        // startOfDay asks the zone for the day's first moment, which is not 00:00 where a clock
        // change skips midnight.
        if (day.isValid())
            return day.startOfDay(zone);
    }
    return std::nullopt;
}

bool PendingImport::isReconcileGap() const
{
    return hasText(origin, u"reconcile_gap");
}

// These lines pair one for one with the KOVALT_JSON_CODEC_EXTERN lines at the end of Models.h; a
// new record needs an entry in both lists.
KOVALT_JSON_CODEC_DEFINE(Transaction);
KOVALT_JSON_CODEC_DEFINE(TransactionItem);
KOVALT_JSON_CODEC_DEFINE(TransactionItemsResponse);
KOVALT_JSON_CODEC_DEFINE(CreateTransactionItem);
KOVALT_JSON_CODEC_DEFINE(CreateTransactionRequest);
KOVALT_JSON_CODEC_DEFINE(CreateTransactionResponse);
KOVALT_JSON_CODEC_DEFINE(UpdateTransactionRequest);
KOVALT_JSON_CODEC_DEFINE(PendingImport);
KOVALT_JSON_CODEC_DEFINE(PendingListResponse);
KOVALT_JSON_CODEC_DEFINE(ConfirmPendingRequest);
KOVALT_JSON_CODEC_DEFINE(FinanceCategory);
KOVALT_JSON_CODEC_DEFINE(CreateCategoryRequest);
KOVALT_JSON_CODEC_DEFINE(UpdateCategoryRequest);
KOVALT_JSON_CODEC_DEFINE(RelayIntentRequest);
KOVALT_JSON_CODEC_DEFINE(RelayIntentResponse);
KOVALT_JSON_CODEC_DEFINE(FinanceDraft);
KOVALT_JSON_CODEC_DEFINE(TimeEntry);
KOVALT_JSON_CODEC_DEFINE(TimeCurrent);
KOVALT_JSON_CODEC_DEFINE(TimeStartRequest);
KOVALT_JSON_CODEC_DEFINE(TimeStopRequest);
KOVALT_JSON_CODEC_DEFINE(TimeCategory);
KOVALT_JSON_CODEC_DEFINE(AssetTable);
KOVALT_JSON_CODEC_DEFINE(AssetItem);
KOVALT_JSON_CODEC_DEFINE(AssetsListResponse);
KOVALT_JSON_CODEC_DEFINE(ServersListResponse);
KOVALT_JSON_CODEC_DEFINE(ServerHealthResult);
KOVALT_JSON_CODEC_DEFINE(ServersHealthResponse);
KOVALT_JSON_CODEC_DEFINE(GenericOK);
KOVALT_JSON_CODEC_DEFINE(APIError);

} // namespace kovalt
