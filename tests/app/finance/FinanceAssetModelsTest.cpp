// SPDX-License-Identifier: MIT
// The assets screen's and the asset sheets' rules without widgets: amount texts and readers, row
// texts and tones, photo naming, what the sheets send, and which image requests carry a token.
#include "app/finance/assets/FinanceAssetSheetsModel.h"
#include "app/finance/assets/FinanceAssetsModel.h"
#include "tests/app/finance/FinanceAccountsFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

// Every row shares one id, name and status, so a case can differ only by the arguments. Text goes
// through fromUtf8 because the callers pass Chinese literals.
PhysicalAsset assetWith(const char* category, const char* location, double price, const char* currency = "AUD")
{
    PhysicalAsset a;
    a.id = 7;
    a.name = QStringLiteral("物品");
    a.category = QString::fromUtf8(category);
    a.location = QString::fromUtf8(location);
    a.purchase_price = price;
    a.currency = QString::fromUtf8(currency);
    a.status = QStringLiteral("in_use");
    return a;
}

// A whole number prints as it stands, and other values are rounded to six significant digits:
// 12345.67 has seven, so it becomes 12345.7, and 99999.99 carries over to 100000. As with printf's
// %g, the exponent form begins at a million and below a ten-thousandth.
TEST(AssetAmountTexts, StoredAmountsShowWholeOrSixSignificantDigits)
{
    const struct {
        const char* name;
        double value;
        const char* text;
    } cases[] = {
        {"whole", 1200, "1200"},
        {"one decimal", 1234.5, "1234.5"},
        {"rounded to six digits", 12345.67, "12345.7"},
        {"carries into a whole number", 99999.99, "100000"},
        {"a million or more goes exponent", 1234567.5, "1.23457e+06"},
        {"below a ten-thousandth goes exponent", 0.00005, "5e-05"},
        {"whole beyond the integer range", 1e20, "1e+20"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed name
    // tells which row it was.
    for (const auto& c : cases)
        EXPECT_EQ(trimmedAssetAmount(c.value), QString::fromLatin1(c.text)) << c.name;
}

// Both readers trim first and then want a plain finite number, so grouping commas, currency signs,
// inf and 1e400 give no value. They part only on blank text: the asset reader takes it as 0, while
// the financial reader gives no value.
TEST(AssetAmountTexts, AmountFieldsReadTrimmedFiniteNumbersAndEmptyAsZero)
{
    const std::nullopt_t none = std::nullopt;
    const struct {
        const char* name;
        QString text;
        std::optional<double> asset;     // the physical asset sheet's fields
        std::optional<double> financial; // the financial assets sheet's field
    } cases[] = {
        {"plain", QStringLiteral("12"), 12.0, 12.0},
        {"blanks around", QStringLiteral(" 12 "), 12.0, 12.0},
        {"decimal with blanks", QStringLiteral(" 1234.5 "), 1234.5, 1234.5},
        {"exponent", QStringLiteral("1e3"), 1000.0, 1000.0},
        {"negative", QStringLiteral("-20"), -20.0, -20.0},
        {"empty", QString(), 0.0, none},
        {"only blanks", QStringLiteral("   "), 0.0, none},
        {"grouping comma", QStringLiteral("1,200"), none, none},
        {"currency sign", QStringLiteral("A$5"), none, none},
        {"infinity", QStringLiteral("inf"), none, none},
        {"not a number", QStringLiteral("nan"), none, none},
        {"overflow", QStringLiteral("1e400"), none, none},
        {"full-width digits", QStringLiteral("１２"), none, none},
    };
    // The expected values are optionals, so 0.0 and "no value" compare as different. The two blank
    // rows rest on that difference.
    for (const auto& c : cases) {
        EXPECT_EQ(readAssetAmount(c.text), c.asset) << c.name;
        EXPECT_EQ(readFinancialValue(c.text), c.financial) << c.name;
    }
}

// The text keeps at least one decimal, so 250000 opens as "250000.0", unlike trimmedAssetAmount,
// which would drop it. Zero, a negative value and a missing record all open as an empty field.
TEST(AssetAmountTexts, FinancialFieldOpensWithTheStoredValueAboveZero)
{
    const auto record = [](double value, const char* currency) {
        return std::optional<FinancialAssets>(FinancialAssets{value, QString::fromLatin1(currency), QStringLiteral("2025-03-01")});
    };
    // A null QString equals an empty one, so these checks hold for either kind of empty result.
    EXPECT_EQ(financialValueText(std::nullopt), QString());
    EXPECT_EQ(financialValueText(record(0, "AUD")), QString());
    EXPECT_EQ(financialValueText(record(-5, "AUD")), QString());
    EXPECT_EQ(financialValueText(record(250000, "CNY")), QStringLiteral("250000.0"));
    EXPECT_EQ(financialValueText(record(1234.5, "AUD")), QStringLiteral("1234.5"));
    EXPECT_EQ(financialValueText(record(0.1, "AUD")), QStringLiteral("0.1"));
}

// Category, location and price are joined with " · ", and a part that is empty or a price not
// above zero is left out with its separator. The dash appears only when no part remains. A single
// blank is not empty, so it stays as the whole subtitle.
TEST(AssetLedgerTexts, SubtitlesJoinWhatIsThere)
{
    // The expected texts group thousands with commas, so the locale is pinned here. The default
    // locale belongs to the whole process and stays set after the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char* name;
        PhysicalAsset asset;
        const char* subtitle;
    } cases[] = {
        {"nothing", assetWith("", "", 0), "—"},
        {"category and price", assetWith("耳机", "", 1299), "耳机 · 买入 A$1,299"},
        {"all three in yuan", assetWith("手机", "青岛", 4999, "CNY"), "手机 · 青岛 · 买入 ¥4,999"},
        {"a blank counts as text", assetWith(" ", "", 0), " "},
        {"negative price left out", assetWith("", "墨尔本", -3), "墨尔本"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(physicalSubtitle(c.asset), QString::fromUtf8(c.subtitle)) << c.name;
}

// A status outside the vocabulary is shown as it is, with a muted label but a normal valuation.
// Matching is case-sensitive, so "Idle" counts as unknown while "idle" gets its label and the
// warning tone. Only "disposed" mutes the valuation too.
TEST(AssetLedgerTexts, StatusVocabularyGivesLabelAndTones)
{
    const struct {
        const char* status;
        const char* label;
        AssetTone labelTone;
        AssetTone valuationTone;
    } cases[] = {
        {"in_use", "在用", AssetTone::success, AssetTone::primary},
        {"idle", "闲置", AssetTone::warning, AssetTone::primary},
        {"disposed", "已处置", AssetTone::muted, AssetTone::muted},
        {"lent", "lent", AssetTone::muted, AssetTone::primary},
        {"Idle", "Idle", AssetTone::muted, AssetTone::primary},
    };
    for (const auto& c : cases) {
        // Only the status is filled in, so the label and both tones must come from it alone.
        PhysicalAsset a;
        a.status = QString::fromLatin1(c.status);
        EXPECT_EQ(a.statusLabel(), QString::fromUtf8(c.label)) << c.status;
        EXPECT_EQ(assetStatusTone(a.status), c.labelTone) << c.status;
        EXPECT_EQ(assetValuationTone(a.status), c.valuationTone) << c.status;
    }
}

// No value comes back, rather than an empty text, when there is nothing to show, so the caller can
// choose its own wording. The symbol follows the record's currency, and the amount is not
// converted.
TEST(AssetLedgerTexts, FinancialAmountOnlyAboveZeroInItsOwnCurrency)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto text = [](double value, const char* currency) {
        return financialAmountText(FinancialAssets{value, QString::fromLatin1(currency), QString()});
    };
    EXPECT_EQ(text(12000, "AUD"), QStringLiteral("A$12,000"));
    EXPECT_EQ(text(250000, "CNY"), QStringLiteral("¥250,000"));
    EXPECT_EQ(text(0, "AUD"), std::nullopt);
    EXPECT_EQ(text(-1, "AUD"), std::nullopt);
    // NaN fails every ordered comparison, so a "greater than zero" test leaves it out, whereas a
    // "zero or less" test would let it through to the formatter.
    EXPECT_EQ(text(std::nan(""), "AUD"), std::nullopt);
    EXPECT_EQ(financialAmountText(std::nullopt), std::nullopt);
}

// Rows win over everything: two assets stay listed even after a failed load. With no assets, the
// empty state needs both no load running and no error. Otherwise nothing is drawn, so a failure is
// not mistaken for an empty ledger.
TEST(AssetLedgerTexts, LedgerShowsTheEmptyStateOnlyWithoutErrorOrLoad)
{
    // A default LoadState is neither loading nor failed; the other two each change one field from
    // it.
    LoadState idle;
    LoadState loading;
    loading.isLoading = true;
    LoadState failed;
    failed.errorMessage = QStringLiteral("网络错误");
    EXPECT_EQ(assetLedgerContent(2, failed), AssetLedgerContent::list);
    EXPECT_EQ(assetLedgerContent(0, idle), AssetLedgerContent::emptyState);
    EXPECT_EQ(assetLedgerContent(0, loading), AssetLedgerContent::nothing);
    EXPECT_EQ(assetLedgerContent(0, failed), AssetLedgerContent::nothing);
}

// The choice goes by sort_order and not by position, and the address is then resolved against the
// backend's base.
TEST(AssetLedgerTexts, ThumbnailIsTheFirstImageOfTheSmallestOrderResolvedAgainstTheBase)
{
    const QUrl base(QStringLiteral("https://api.example.com"));
    const auto image = [](std::int64_t id, std::int64_t order, const char* url) {
        AssetImage i;
        i.id = id;
        i.sort_order = order;
        i.url = QString::fromLatin1(url);
        return i;
    };
    PhysicalAsset a = assetWith("", "", 0);
    EXPECT_EQ(assetThumbnailUrl(a, base), std::nullopt) << "no images";
    // Image 1 comes first in the list but has order 2, so it loses. Images 2 and 3 share order 0,
    // and the earlier one, 2, is taken.
    a.images = {image(1, 2, "/photos/late"), image(2, 0, "/photos/first"), image(3, 0, "/photos/tie")};
    EXPECT_EQ(assetThumbnailUrl(a, base), QUrl(QStringLiteral("https://api.example.com/photos/first"))) << "ties keep order";
    a.images = {image(4, 0, "https://cdn.example.org/x.jpg")};
    EXPECT_EQ(assetThumbnailUrl(a, base), QUrl(QStringLiteral("https://cdn.example.org/x.jpg"))) << "absolute stays";
    // This address has a scheme of its own, so resolving it against the base leaves it unchanged.
    // It is refused for not being a web address.
    a.images = {image(5, 0, "javascript:alert(1)")};
    EXPECT_EQ(assetThumbnailUrl(a, base), std::nullopt) << "not a web address";
}

TEST(AssetPhotoNaming, TypesMapToAcceptedNamesAndEverythingElseIsJpeg)
{
    const struct {
        const char* detected;
        const char* sent;
        const char* fileName;
    } cases[] = {
        {"image/jpeg", "image/jpeg", "upload.jpg"}, {"image/png", "image/png", "upload.png"},
        {"image/webp", "image/webp", "upload.webp"}, {"image/heic", "image/heic", "upload.heic"},
        {"image/heif", "image/heif", "upload.heic"}, {"image/gif", "image/jpeg", "upload.jpg"},
        {"", "image/jpeg", "upload.jpg"},          {"application/octet-stream", "image/jpeg", "upload.jpg"},
    };
    // The length is given explicitly. Comparing the whole NormalizedImage also shows that the
    // bytes pass through unchanged, whatever type they are sent under.
    const QByteArray bytes("\x01\x02\x03", 3);
    for (const auto& c : cases) {
        const NormalizedImage image = normalizeImageData(bytes, acceptedImageMime(QString::fromLatin1(c.detected)));
        EXPECT_EQ(image, (NormalizedImage{bytes, QString::fromLatin1(c.sent), QString::fromLatin1(c.fileName)})) << c.detected;
    }
    // Named straight from an unaccepted type, the name still falls back while the type is kept.
    EXPECT_EQ(normalizeImageData(bytes, QStringLiteral("image/gif")).fileName, QStringLiteral("upload.jpg"));
}

// ---- sheet models over a scripted server -------------------------------------------------------

class AssetSheetModelTest : public FinanceScreenTest {
protected:
    // The values are picked to be awkward for the edit sheet: a zero price, a valuation with seven
    // digits, a currency and a status outside the usual choices, and one date written day first
    // beside one in ISO form.
    static PhysicalAsset storedAsset()
    {
        PhysicalAsset a;
        a.id = 41;
        a.name = QStringLiteral("耳机");
        a.category = QStringLiteral("耳机");
        a.purchase_price = 0;
        a.valuation = 12345.67;
        a.currency = QStringLiteral("JPY");
        a.location = QStringLiteral("墨尔本");
        a.status = QStringLiteral("lent");
        a.note = QStringLiteral("旧的");
        a.acquired_date = QStringLiteral("05/03/2024");
        a.purchase_date = QStringLiteral("2024-03-05");
        a.purchase_url = QStringLiteral("https://shop.example/x");
        a.purchase_platform = QStringLiteral("京东");
        return a;
    }
    // The auto parameter lets one helper serve the create, update and financial requests. Parsing
    // the encoded bytes back makes the comparison independent of key order and shows what would
    // really be sent.
    static QJsonObject bodyJson(const auto& request) { return QJsonDocument::fromJson(encode(request)).object(); }
};

TEST_F(AssetSheetModelTest, CreateWithOnlyANameSendsTheDefaultsAndNoOptionalKeys)
{
    // Passing no asset makes this a create, and the date stands in for today.
    PhysicalAssetEditModel model(*store, std::nullopt, QDate(2025, 3, 12));
    EXPECT_FALSE(model.canSave());
    model.name = QStringLiteral("  Sony WH-1000XM5 ");
    ASSERT_TRUE(model.canSave());
    // createRequest gives no value while the model cannot be saved, so the ASSERT above has to
    // hold before this dereference.
    const QJsonObject body = bodyJson(*model.createRequest());
    // The whole object is compared, so an extra key such as acquired_date or purchase_url would
    // fail the test as surely as a missing one.
    EXPECT_EQ(body, (QJsonObject{{"name", "Sony WH-1000XM5"}, {"category", ""}, {"purchase_price", 0}, {"valuation", 0},
                                 {"currency", "AUD"}, {"location", ""}, {"status", "in_use"}, {"note", ""}}));
    model.name = QStringLiteral(" \t ");
    EXPECT_FALSE(model.canSave()) << "blank name";
    // A valid name goes back in first, so that in the loop only the amount can block saving.
    model.name = QStringLiteral("x");
    for (const char* unreadable : {"1,200", "A$5", "inf"}) {
        model.purchaseText = QString::fromLatin1(unreadable);
        EXPECT_FALSE(model.canSave()) << unreadable;
        EXPECT_EQ(model.createRequest(), std::nullopt) << unreadable;
    }
}

TEST_F(AssetSheetModelTest, EditKeepsUnknownValuesAndLeavesOutWhatIsOffOrEmpty)
{
    PhysicalAssetEditModel model(*store, storedAsset(), QDate(2025, 3, 12));
    EXPECT_EQ(model.purchaseText, QString()) << "a price of 0 opens empty";
    // The field holds the rounded text, and the request is read from the field: a stored 12345.67
    // opens as 12345.7 and is sent as 12345.7, even if nobody touches it.
    EXPECT_EQ(model.valuationText, QStringLiteral("12345.7"));
    EXPECT_FALSE(model.includeAcquired) << "a day-first date does not read";
    // A date that cannot be read falls back to the date given to the constructor, with its switch
    // off so that it is not sent.
    EXPECT_EQ(model.acquiredDate, QDate(2025, 3, 12));
    EXPECT_TRUE(model.includePurchaseDate);
    EXPECT_EQ(model.purchaseDate, QDate(2024, 3, 5));

    QJsonObject body = bodyJson(*model.updateRequest());
    EXPECT_EQ(body, (QJsonObject{{"name", "耳机"}, {"category", "耳机"}, {"purchase_price", 0}, {"valuation", 12345.7},
                                 {"currency", "JPY"}, {"location", "墨尔本"}, {"status", "lent"}, {"note", "旧的"},
                                 {"purchase_date", "2024-03-05"}, {"purchase_url", "https://shop.example/x"},
                                 {"purchase_platform", "京东"}}));

    // Each key disappears by its own route: the date by its switch, the address because only
    // blanks remain after trimming, the platform because it is empty. Turning the other switch on
    // adds its date in ISO form.
    model.includePurchaseDate = false;
    model.purchaseURL = QStringLiteral("  ");
    model.purchasePlatform.clear();
    model.includeAcquired = true;
    model.acquiredDate = QDate(2025, 3, 7);
    body = bodyJson(*model.updateRequest());
    EXPECT_FALSE(body.contains("purchase_date"));
    EXPECT_FALSE(body.contains("purchase_url"));
    EXPECT_FALSE(body.contains("purchase_platform"));
    EXPECT_EQ(body.value("acquired_date").toString(), QStringLiteral("2025-03-07"));
}

TEST_F(AssetSheetModelTest, FinancialSheetOpensFromTheRecordAndSendsValueAndCurrencyOnly)
{
    FinancialAssetsEditModel empty(*store, std::nullopt);
    EXPECT_EQ(empty.valueText, QString());
    EXPECT_EQ(empty.currency, QStringLiteral("AUD"));
    EXPECT_FALSE(empty.canSave());

    // A value not above zero opens as empty text, but the record's currency is still taken over.
    FinancialAssetsEditModel negative(*store, FinancialAssets{-3, QStringLiteral("CNY"), QString()});
    EXPECT_EQ(negative.valueText, QString());
    EXPECT_EQ(negative.currency, QStringLiteral("CNY"));

    FinancialAssetsEditModel model(*store, FinancialAssets{250000, QStringLiteral("CNY"), QStringLiteral("2025-03-01")});
    EXPECT_EQ(model.valueText, QStringLiteral("250000.0"));
    model.valueText = QStringLiteral("1e5");
    // This guards the dereference below. "1e5" reads as 100000, and the record's own date does not
    // appear in the body.
    ASSERT_TRUE(model.parsedValue());
    EXPECT_EQ(bodyJson(model.request(*model.parsedValue())), (QJsonObject{{"value", 100000}, {"currency", "CNY"}}));
}

} // namespace
} // namespace kovalt::test
