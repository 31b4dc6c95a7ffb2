// SPDX-License-Identifier: MIT
// The rules of the dashboard's rate card and of the finance settings screen, without widgets:
// seeding from a snapshot, applying a quote, number and source texts, reading a manual rate,
// its range, the credentials' checks and who may change them.
#include "app/finance/dashboard/FXRateCardModel.h"
#include "app/finance/settings/FinanceSettingsModel.h"
#include "app/finance/settings/TursoConfigModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt::test {
namespace {

// ---- the rate card --------------------------------------------------------------------------

struct RateCardSeedCase {
    const char* name;
    QByteArray snapshot; //!< empty: no file
    std::optional<double> rate;
    std::optional<QString> source;
};

class RateCardSeed : public ::testing::TestWithParam<RateCardSeedCase> {};

TEST_P(RateCardSeed, TheSnapshotGivesTheQuoteOrNothing)
{
    // A DecodeError leaves the cache empty, so a broken snapshot reaches fxCardSeed just as a
    // missing file does. The cases don't say which of the two steps turned a text down.
    std::optional<FXRateCardCache> cache;
    if (!GetParam().snapshot.isEmpty()) {
        try {
            cache = decode<FXRateCardCache>(GetParam().snapshot);
        } catch (const DecodeError&) {
        }
    }
    const FXRateCardState state = fxCardSeed(cache);
    EXPECT_EQ(state.rate, GetParam().rate);
    EXPECT_EQ(state.source, GetParam().source);
    // Rate and time stand or fall together: a refused rate leaves no time behind, and a time that
    // gives no moment, such as 1e300 seconds, takes the rate with it.
    EXPECT_EQ(state.updatedAt.has_value(), GetParam().rate.has_value());
    EXPECT_FALSE(state.loading);
    EXPECT_FALSE(state.error);
}

// Rates from 0.1 to 100 are taken, both ends included; 0.0999 and 100.01 are not. 1e-320 is
// positive, but its inverse would be 1e320, beyond the largest double of about 1.8e308. A null or
// absent source costs only the label, while a missing rate or a time written as text costs the
// whole quote.
INSTANTIATE_TEST_SUITE_P(
    FxRates, RateCardSeed,
    ::testing::Values(RateCardSeedCase{"NoFile", {}, std::nullopt, std::nullopt},
                      RateCardSeedCase{"Whole", R"({"rate":4.6,"updatedAt":787000000.5,"source":"ecb"})", 4.6, QStringLiteral("ecb")},
                      RateCardSeedCase{"NullSourceIsNone", R"({"rate":4.6,"updatedAt":787000000,"source":null})", 4.6, std::nullopt},
                      RateCardSeedCase{"OtherKeysIgnored", R"({"rate":4.6,"updatedAt":1,"from":"AUD"})", 4.6, std::nullopt},
                      RateCardSeedCase{"TimeAsText", R"({"rate":4.6,"updatedAt":"787000000"})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"NoRate", R"({"updatedAt":787000000,"source":"market"})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"ZeroRate", R"({"rate":0,"updatedAt":787000000})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"NegativeRate", R"({"rate":-4.6,"updatedAt":787000000})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"TinyRateWithAnInfiniteInverse", R"({"rate":1e-320,"updatedAt":787000000})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"JustBelowTheRange", R"({"rate":0.0999,"updatedAt":787000000})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"LowestInRange", R"({"rate":0.1,"updatedAt":787000000})", 0.1, std::nullopt},
                      RateCardSeedCase{"HighestInRange", R"({"rate":100,"updatedAt":787000000})", 100.0, std::nullopt},
                      RateCardSeedCase{"JustAboveTheRange", R"({"rate":100.01,"updatedAt":787000000})", std::nullopt, std::nullopt},
                      RateCardSeedCase{"TimeBeyondAnyClock", R"({"rate":4.6,"updatedAt":1e300})", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A snapshot keeps its time as seconds since 2001-01-01 00:00 UTC, in a double so that parts of a
// second survive. The two functions must undo each other, or a quote's time would shift between
// writing and reading.
TEST(RateCardTime, SecondsSince2001RoundTripWithTheirFraction)
{
    const QDateTime at = QDateTime::fromString(QStringLiteral("2025-03-12T21:07:30.250Z"), Qt::ISODateWithMs);
    const double seconds = fxSecondsSince2001(at);
    // 2001-01-01 to 2025-03-12 is 24 * 365 + 6 leap days + 70 = 8836 days, or 763430400 s.
    // 21:07:30.250 adds 76050.25 s.
    EXPECT_DOUBLE_EQ(seconds, 763506450.25);
    EXPECT_EQ(fxMomentOf(seconds), at);
    EXPECT_EQ(fxMomentOf(0), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // NaN names no moment, so the result is an empty optional rather than an invalid date.
    EXPECT_FALSE(fxMomentOf(std::numeric_limits<double>::quiet_NaN()));
}

struct RateCardApplyCase {
    const char* name;
    // The quote comes first in the braces, the error text second; each case fills just one of
    // them.
    StoreReply<FXRate> reply;
    std::optional<double> rate;        //!< shown afterwards
    std::optional<QString> source;     //!< shown afterwards
    std::optional<QString> error;      //!< afterwards
    bool written;                      //!< a snapshot is written
};

// The quote runs from AUD to CNY, so its rate counts yuan per Australian dollar. Only rate and
// source differ between the cases.
FXRate fxQuote(double rate, std::optional<QString> source)
{
    return FXRate{QStringLiteral("AUD"), QStringLiteral("CNY"), rate, std::nullopt, std::move(source), std::nullopt};
}

class RateCardApply : public ::testing::TestWithParam<RateCardApplyCase> {};

// A refused or failed reply must keep the shown rate, source and time and touch only loading and
// the error. A snapshot is handed back just when the quote was taken, which keeps bad rates out of
// the file.
TEST_P(RateCardApply, OnlyAGoodQuoteReplacesTheShownOne)
{
    const QDateTime before = QDateTime(QDate(2025, 3, 11), QTime(9, 5), Qt::UTC);
    const QDateTime now = QDateTime(QDate(2025, 3, 12), QTime(21, 7), Qt::UTC);
    // The state starts in the middle of a refresh, with a quote on show, loading set and an old
    // error. Loading has to end in each case, and a good quote has to clear the error too.
    FXRateCardState shown;
    shown.rate = 4.5;
    shown.updatedAt = before;
    shown.source = QStringLiteral("market");
    shown.loading = true;
    shown.error = QStringLiteral("earlier failure");
    const FXRateCardApplied applied = fxCardApply(shown, GetParam().reply, now);
    EXPECT_EQ(applied.state.rate, GetParam().rate);
    EXPECT_EQ(applied.state.source, GetParam().source);
    EXPECT_EQ(applied.state.error, GetParam().error);
    EXPECT_FALSE(applied.state.loading);
    // The time moves only with the rate. After a refused quote it stays at 11 March 09:05, so an
    // old rate doesn't look fresh.
    EXPECT_EQ(applied.state.updatedAt, GetParam().written ? now : before);
    ASSERT_EQ(applied.snapshot.has_value(), GetParam().written);
    if (applied.snapshot) {
        EXPECT_EQ(applied.snapshot->rate, *GetParam().rate);
        EXPECT_EQ(applied.snapshot->source, GetParam().source);
        EXPECT_EQ(fxMomentOf(applied.snapshot->updatedAt), now);
    }
}

const QString kFxMarket = QStringLiteral("market");

// A quote with an unusable rate gets the card's own message, whereas a failed request shows its
// error text unchanged. 250 lies above the upper end of 100. A good quote without a source clears
// the old "market", which would otherwise credit the new rate to the wrong place.
INSTANTIATE_TEST_SUITE_P(
    FxRates, RateCardApply,
    ::testing::Values(
        RateCardApplyCase{"GoodQuote", {fxQuote(4.56789, QStringLiteral("ecb")), std::nullopt}, 4.56789, QStringLiteral("ecb"), std::nullopt, true},
        RateCardApplyCase{"GoodQuoteWithoutSourceHidesTheLabel", {fxQuote(4.7, std::nullopt), std::nullopt}, 4.7, std::nullopt, std::nullopt, true},
        RateCardApplyCase{"ZeroRate", {fxQuote(0, kFxMarket), std::nullopt}, 4.5, kFxMarket, QStringLiteral("返回汇率无效"), false},
        RateCardApplyCase{"NegativeRate", {fxQuote(-1, kFxMarket), std::nullopt}, 4.5, kFxMarket, QStringLiteral("返回汇率无效"), false},
        RateCardApplyCase{"NotANumber", {fxQuote(std::nan(""), kFxMarket), std::nullopt}, 4.5, kFxMarket, QStringLiteral("返回汇率无效"), false},
        RateCardApplyCase{"TinyRateWithAnInfiniteInverse", {fxQuote(1e-320, kFxMarket), std::nullopt}, 4.5, kFxMarket, QStringLiteral("返回汇率无效"), false},
        RateCardApplyCase{"AboveTheRange", {fxQuote(250, kFxMarket), std::nullopt}, 4.5, kFxMarket, QStringLiteral("返回汇率无效"), false},
        RateCardApplyCase{"Failure", {std::nullopt, QStringLiteral("网络错误")}, 4.5, kFxMarket, QStringLiteral("网络错误"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The digits and the decimal point must not depend on the locale. The inverse of 4.56789 is
// 0.21891..., which four places turn into 0.2189, and 5 keeps its zeros as 5.000.
TEST(RateCardTexts, FixedDecimalsRoundAsPrintfWhateverTheLocale)
{
    struct Case {
        double value;
        int places;
        const char* text;
    } cases[] = {{4.56789, 3, "4.568"}, {1 / 4.56789, 4, "0.2189"}, {5, 3, "5.000"}, {0.2, 4, "0.2000"},
                 {0.125, 2, "0.12"} /* an exact tie goes to even, as printf does */,
                 {2.5, 0, "2"}};
    // German writes a decimal comma, so text built through the default locale would read 4,568 and
    // fail here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case& c : cases)
        EXPECT_EQ(fxCardFmt(c.value, c.places), QString::fromLatin1(c.text)) << c.value;
    // The default locale belongs to the whole process and would reach later tests if left German.
    // EXPECT_EQ doesn't end the test, so this line also runs after a failed case.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(RateCardTexts, SourceLabelsMatchExactly)
{
    // Case and blanks count: "Manual" and "market " find no label. An unknown source yields none
    // here, where fxSettingsSourceLabel returns the text itself.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("market"), QStringLiteral("市场价")}, {QStringLiteral("ecb"), QStringLiteral("参考价")},
        {QStringLiteral("cache"), QStringLiteral("缓存")},    {QStringLiteral("manual"), QStringLiteral("手动设定")},
        {QStringLiteral("Manual"), std::nullopt},             {QStringLiteral("Market"), std::nullopt},
        {QStringLiteral("ECB"), std::nullopt},                {QStringLiteral("market "), std::nullopt},
        {QStringLiteral("rba"), std::nullopt},                {std::nullopt, std::nullopt}};
    for (const auto& [source, label] : cases)
        EXPECT_EQ(fxCardSourceLabel(source), label) << source.value_or(QStringLiteral("(none)")).toStdString();
}

// ---- the settings screen ----------------------------------------------------------------------

TEST(FinanceSettingsTexts, SourceLabelsKeepUnknownTextsUnchanged)
{
    // The match is case-sensitive, so "Market" comes back untranslated though "market" has a
    // label. An empty text stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"manual", "手动设定"}, {"cache", "缓存"}, {"api", "实时 API"}, {"none", "不可用"},
        // The stand-in's names, as the rate card reads them.
        {"market", "市场价"},   {"ecb", "参考价"}, {"Market", "Market"},
        {"Manual", "Manual"},   {"rba", "rba"},    {"", ""}};
    for (const auto& [source, label] : cases)
        EXPECT_EQ(fxSettingsSourceLabel(QString::fromUtf8(source)), QString::fromUtf8(label)) << source;
}

struct ManualRateCase {
    const char* name;
    const char* text;
    ManualRateChoice::Kind kind;
    std::optional<double> rate;
};

class ManualRateReading : public ::testing::TestWithParam<ManualRateCase> {};

// The typed text is sorted into three answers, and a number is attached only when it is to be
// sent. Blank text asks for the automatic rate again, so it must not count as a mistake and land
// in Refuse.
TEST_P(ManualRateReading, BlankRestoresANumberIsSentAnythingElseIsRefused)
{
    const ManualRateChoice choice = manualRateChoice(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(choice.kind, GetParam().kind);
    EXPECT_EQ(choice.rate, GetParam().rate);
}

using RateKind = ManualRateChoice::Kind;

// Tabs, the wide space U+3000 and the no-break space are trimmed; a line break is not. The escape
// in the third text takes exactly four digits, so the 0 behind it belongs to 0.2050. Only the form
// of the number is judged: 12 is still Send, and fxRateInRange is what rejects it. 1e400 overflows
// a double and is refused.
INSTANTIATE_TEST_SUITE_P(
    FinanceSettings, ManualRateReading,
    ::testing::Values(ManualRateCase{"Plain", "0.2050", RateKind::Send, 0.205},
                      ManualRateCase{"BlanksAround", " 0.2050 ", RateKind::Send, 0.205},
                      ManualRateCase{"TabsAndWideSpaces", "\t\u30000.2050\u00a0", RateKind::Send, 0.205},
                      ManualRateCase{"Exponent", "2.05e-1", RateKind::Send, 0.205},
                      ManualRateCase{"Signed", "+0.2", RateKind::Send, 0.2},
                      ManualRateCase{"OutOfRangeIsStillANumber", "12", RateKind::Send, 12.0},
                      ManualRateCase{"Empty", "", RateKind::RestoreAutomatic, std::nullopt},
                      ManualRateCase{"BlanksOnly", " \t\u3000", RateKind::RestoreAutomatic, std::nullopt},
                      ManualRateCase{"Letters", "abc", RateKind::Refuse, std::nullopt},
                      ManualRateCase{"DecimalComma", "0,2050", RateKind::Refuse, std::nullopt},
                      ManualRateCase{"TrailingLetters", "0.2abc", RateKind::Refuse, std::nullopt},
                      ManualRateCase{"LineBreakIsNotTrimmed", "0.2\n", RateKind::Refuse, std::nullopt},
                      ManualRateCase{"Infinity", "inf", RateKind::Refuse, std::nullopt},
                      ManualRateCase{"TooLargeForADouble", "1e400", RateKind::Refuse, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// This rate counts Australian dollars per yuan, the inverse of the rate card's quote, and the ends
// match the card's: 1 / 100 = 0.01 and 1 / 0.1 = 10. 0.00999 must not be rounded into the range,
// and NaN and infinity lie outside.
TEST(FinanceSettingsRange, FromOneHundredthToTenInclusive)
{
    const std::pair<double, bool> cases[] = {{0.005, false}, {0.00999, false}, {0.01, true}, {0.205, true},
                                             {10, true},     {10.0001, false}, {12, false},  {-0.2, false},
                                             {std::numeric_limits<double>::infinity(), false},
                                             {std::nan(""), false}};
    for (const auto& [rate, inside] : cases)
        EXPECT_EQ(fxRateInRange(rate), inside) << rate;
}

TEST(FinanceSettingsTexts, RateModeAndPrefill)
{
    EXPECT_EQ(fxCurrentRateText(FxRateLatest{0.20504, QStringLiteral("api")}), QStringLiteral("1 CNY = A$0.2050"));
    EXPECT_EQ(fxCurrentRateText(FxRateLatest{std::nullopt, QStringLiteral("none")}), QStringLiteral("未知"));
    EXPECT_EQ(fxModeText(FxRateSetting{true, 0.205}), QStringLiteral("1 CNY = A$0.2050"));
    // A rate set by hand whose number isn't known can only be reported as set.
    EXPECT_EQ(fxModeText(FxRateSetting{true, std::nullopt}), QStringLiteral("已设定"));
    // Automatic mode leaves the number out of this text, yet the editor still opens with it, as
    // 0.2000.
    EXPECT_EQ(fxModeText(FxRateSetting{false, 0.2}), QStringLiteral("自动（市场汇率）"));
    EXPECT_EQ(fxEditorPrefill(FxRateSetting{false, 0.2}), QStringLiteral("0.2000"));
    // Without a number the editor starts empty, which manualRateChoice reads as a return to the
    // automatic rate.
    EXPECT_EQ(fxEditorPrefill(FxRateSetting{true, std::nullopt}), QString());
}

// ---- the credentials card -----------------------------------------------------------------------

TEST(TursoChecks, CharactersAreCountedAsTheUserSeesThem)
{
    // The counts are graphemes, not QString::size(), which counts UTF-16 units. The joined family
    // is three emoji of two units each plus two joiners: 8 units, one character. The flags are
    // four regional letters taken in pairs: 8 units, two characters.
    const std::pair<QString, int> cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("令牌"), 2},
        {QStringLiteral("👍🏽"), 1},                  // skin-tone modifier: one character, four UTF-16 units
        {QStringLiteral("e\u0301"), 1},              // combining accent
        {QStringLiteral("👨‍👩‍👧"), 1},                // joined family
        {QStringLiteral("🇦🇺🇨🇳"), 2}};                // two flags
    for (const auto& [text, count] : cases)
        EXPECT_EQ(graphemeCount(text), count) << text.toStdString();
}

struct TursoRefusalCase {
    const char* name;
    QString url;
    QString token;
    std::optional<QString> refusal;
};

class TursoRefusal : public ::testing::TestWithParam<TursoRefusalCase> {};

// One problem is named at a time and the URL comes first, so with both wrong the token's length
// isn't mentioned. None means both were accepted.
TEST_P(TursoRefusal, TheUrlIsCheckedBeforeTheToken)
{
    EXPECT_EQ(tursoRefusal(GetParam().url, GetParam().token), GetParam().refusal);
}

const QString kTursoLibsql = QStringLiteral("libsql://ledger.turso.io");
const QString kTursoUrlMessage = QStringLiteral("URL 须以 libsql:// 开头");

// Both texts are trimmed first, and the scheme must be lower case. The emoji case has 38 letters
// and one emoji of four UTF-16 units: size() would give 42 and let it pass, but as graphemes it is
// 39 and too short. The message reports the trimmed count, so four blanks are 0.
INSTANTIATE_TEST_SUITE_P(
    TursoChecks, TursoRefusal,
    ::testing::Values(
        TursoRefusalCase{"Accepted", kTursoLibsql, QString(40, u'x'), std::nullopt},
        TursoRefusalCase{"BlanksAroundBoth", QStringLiteral(" \t") + kTursoLibsql + QStringLiteral("\u3000"), QStringLiteral("  ") + QString(40, u'x') + QStringLiteral("\t"), std::nullopt},
        TursoRefusalCase{"HttpsUrl", QStringLiteral("https://ledger.turso.io"), QString(50, u'x'), kTursoUrlMessage},
        TursoRefusalCase{"CapitalScheme", QStringLiteral("LIBSQL://ledger.turso.io"), QString(50, u'x'), kTursoUrlMessage},
        TursoRefusalCase{"BlankUrl", QStringLiteral("   "), QString(50, u'x'), kTursoUrlMessage},
        TursoRefusalCase{"BothWrong", QStringLiteral("https://x"), QStringLiteral("short"), kTursoUrlMessage},
        TursoRefusalCase{"ShortToken", kTursoLibsql, QString(39, u'x'), QStringLiteral("Token 须 ≥ 40 字符（当前 39 字符）")},
        TursoRefusalCase{"ShortTokenWithBlanks", kTursoLibsql, QStringLiteral("  ") + QString(39, u'x') + QStringLiteral(" "),
                    QStringLiteral("Token 须 ≥ 40 字符（当前 39 字符）")},
        TursoRefusalCase{"BlankToken", kTursoLibsql, QStringLiteral("    "), QStringLiteral("Token 须 ≥ 40 字符（当前 0 字符）")},
        TursoRefusalCase{"EmojiCountOnce", kTursoLibsql, QString(38, u'x') + QStringLiteral("👍🏽"),
                    QStringLiteral("Token 须 ≥ 40 字符（当前 39 字符）")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TursoChecks, OnlyTheUnboundOwnerMayChangeTheLedgerDatabase)
{
    const auto relation = [](const char* direction) {
        return UserProfile::Relation{2, QStringLiteral("selka"), QStringLiteral("Selka"), std::nullopt,
                                     QStringLiteral("member"), QString::fromLatin1(direction)};
    };
    UserProfile owner{1, QStringLiteral("arvel"), QStringLiteral("Arvel"), std::nullopt,
                      std::vector{relation("outgoing")}};
    UserProfile member = owner;
    member.relations = std::vector{relation("incoming")};
    // Having no relations is a different state from having an outgoing one; both may change the
    // database, while an incoming relation may not.
    UserProfile alone = owner;
    alone.relations.reset();
    EXPECT_TRUE(mayChangeLedgerDatabase(owner));
    EXPECT_TRUE(mayChangeLedgerDatabase(alone));
    EXPECT_FALSE(mayChangeLedgerDatabase(member));
    EXPECT_FALSE(mayChangeLedgerDatabase(std::nullopt)) << "nobody known, nothing offered";
}

} // namespace
} // namespace kovalt::test
