// SPDX-License-Identifier: MIT
#include "core/records/FinanceAccountModels.h"

#include <cmath>

namespace kovalt {

namespace {

struct Label {
    QStringView value;
    QStringView label;
};

//! The label of the first row whose value equals `text` exactly, else `fallback`.
template <std::size_t N>
QString lookup(const Label (&table)[N], const QString& text, QStringView fallback)
{
    for (const Label& row : table)
        if (row.value == text)
            return row.label.toString();
    return fallback.toString();
}

constexpr Label kKindLabels[] = {
    {u"wallet", u"钱包"}, {u"bank", u"银行卡"}, {u"credit", u"信用卡"}, {u"cash", u"现金"}};
constexpr Label kKindSymbols[] = {
    {u"wallet", u"wallet.bifold"}, {u"bank", u"building.columns"}, {u"credit", u"creditcard"}, {u"cash", u"banknote"}};
constexpr Label kCaptureHintLabels[] = {
    {u"manual", u"手动记账"}, {u"sms", u"交易短信自动入账"}, {u"screenshot", u"截图入账"}};
constexpr Label kStatusLabels[] = {{u"in_use", u"在用"}, {u"idle", u"闲置"}, {u"disposed", u"已处置"}};

// One cent, less a margin for binary rounding: 10.01 − 10 comes out as 0.0099999999999998, and an
// exact one-cent gap must count as a gap whatever the magnitudes.
constexpr double kBalancedBelow = 0.01 - 1e-9;

bool isWebUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

} // namespace

bool Account::isBalanced() const
{
    if (!has_baseline || !baseline)
        return true;
    return std::abs(system_balance - *baseline) < kBalancedBelow; // NaN is never balanced
}

std::optional<double> Account::deviation() const
{
    if (!has_baseline || !baseline)
        return std::nullopt;
    return system_balance - *baseline;
}

QString Account::kindLabel() const
{
    return lookup(kKindLabels, kind, kind);
}

QString Account::captureHintLabel() const
{
    return lookup(kCaptureHintLabels, capture_hint, u"手动记账");
}

QString Account::fallbackSymbol() const
{
    return lookup(kKindSymbols, kind, u"wallet.bifold");
}

std::optional<QUrl> AssetImage::absoluteURL(const QUrl& base) const
{
    // Only http(s) targets come back: a text that merely starts with "http" ("httpdocs/a.jpg") is
    // a relative path, and file:, data: or javascript: references are never images to load.
    if (url.startsWith(u"http")) {
        const QUrl own(url);
        if (isWebUrl(own))
            return own;
    }
    const QUrl reference(url);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = base.resolved(reference);
    if (!isWebUrl(resolved))
        return std::nullopt;
    return resolved;
}

QString PhysicalAsset::statusLabel() const
{
    return lookup(kStatusLabels, status, status);
}

std::optional<AssetImage> PhysicalAsset::primaryImage() const
{
    const AssetImage* best = nullptr;
    for (const AssetImage& image : images)
        if (!best || image.sort_order < best->sort_order)
            best = &image;
    if (!best)
        return std::nullopt;
    return *best;
}

double NetWorth::netWorthCNY() const
{
    return fx_cny_aud > 0 ? net_worth_aud / fx_cny_aud : 0; // false for NaN as well
}

KOVALT_JSON_CODEC_DEFINE(Account);
KOVALT_JSON_CODEC_DEFINE(BalanceSnapshot);
KOVALT_JSON_CODEC_DEFINE(CreateAccountRequest);
KOVALT_JSON_CODEC_DEFINE(UpdateAccountRequest);
KOVALT_JSON_CODEC_DEFINE(ReportBalanceRequest);
KOVALT_JSON_CODEC_DEFINE(SettleRequest);
KOVALT_JSON_CODEC_DEFINE(SettleResponse);
KOVALT_JSON_CODEC_DEFINE(GapToReviewRequest);
KOVALT_JSON_CODEC_DEFINE(GapToReviewResponse);
KOVALT_JSON_CODEC_DEFINE(ResolveGapRequest);
KOVALT_JSON_CODEC_DEFINE(ResolveGapResponse);
KOVALT_JSON_CODEC_DEFINE(AssetImage);
KOVALT_JSON_CODEC_DEFINE(PhysicalAsset);
KOVALT_JSON_CODEC_DEFINE(CreatePhysicalAssetRequest);
KOVALT_JSON_CODEC_DEFINE(UpdatePhysicalAssetRequest);
KOVALT_JSON_CODEC_DEFINE(FinancialAssets);
KOVALT_JSON_CODEC_DEFINE(FinancialAssetsRequest);
KOVALT_JSON_CODEC_DEFINE(NetWorth);
KOVALT_JSON_CODEC_DEFINE(CashFlow);
KOVALT_JSON_CODEC_DEFINE(CreatedResponse);

} // namespace kovalt
