// SPDX-License-Identifier: MIT
// The resources tab's texts, fills and tones: water levels at the colour thresholds and past the
// track, quota ratios and pills, money and figures in the C locale, and which parts an overview
// shows, each element once and in order.
#include "app/servers/ResourceCapacityModel.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

namespace kovalt::servers {
namespace {

// The two values that are not finite. They have to end in fixed texts, because converting them to
// an integer is undefined in C++.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds the overview through the JSON reader and not by hand, so a key left out stays distinct
// from an empty list. The tab tests rely on that difference.
ServerOverview overviewOf(const char* json)
{
    return kovalt::json::read<ServerOverview>(kovalt::json::parse(QByteArray(json)));
}

// Without a memory figure the host gets no metrics at all, not metrics with a zero. Otherwise
// disk_pct is a fixed 12, so a card that reads the wrong percentage shows up at once.
ServerHost hostNamed(const QString& name, std::optional<double> memPct)
{
    ServerHost host;
    host.id = name;
    host.name = name;
    if (memPct) {
        host.metrics.emplace();
        host.metrics->mem_pct = *memPct;
        host.metrics->disk_pct = 12;
    }
    return host;
}

TEST(ResourceCapacityModelWaterLevel, TextFillAndToneOfEachPercentage)
{
    // The fill is a fraction of the track, not a percentage, and it may exceed 1.
    struct Case {
        const char* name;
        std::optional<double> pct;
        const char* text;
        double fill;
        Tone tone;
    };
    // The tone follows the exact value and the text the truncated one: 79.99 reads 79% and is
    // amber, and only 80.0 turns red. The fill is the percentage divided by 100, not below 0 and
    // not capped at 1, so 130 gives 1.3. A value that has no integer text also has no fill, and
    // 2^63 is the first power of two beyond a signed 64-bit integer.
    const Case cases[] = {
        {"80 is already red", 80.0, "80%", 0.8, Tone::Expense},
        {"79.99 amber, truncated", 79.99, "79%", 0.7999, Tone::Warning},
        {"60 is amber", 60.0, "60%", 0.6, Tone::Warning},
        {"59.99 green", 59.99, "59%", 0.5999, Tone::Success},
        {"negative: no fill", -5.0, "-5%", 0, Tone::Success},
        {"-0.5 truncates to 0", -0.5, "0%", 0, Tone::Success},
        {"130 passes the track", 130.0, "130%", 1.3, Tone::Expense},
        {"no metrics", std::nullopt, "—", 0, Tone::Success},
        {"1e300", 1e300, "—", 0, Tone::Expense},
        {"-1e300", -1e300, "—", 0, Tone::Success},
        {"NaN", kNaN, "—", 0, Tone::Success},
        {"inf", kInf, "—", 0, Tone::Expense},
        {"2^63 does not fit", 9223372036854775808.0, "—", 0, Tone::Expense},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The member pointer chooses the percentage that is read, so one function serves both the
        // memory and the disk card.
        const LevelRow row = waterLevel(hostNamed(QStringLiteral("syd-1"), c.pct), &HostMetrics::mem_pct);
        EXPECT_EQ(row.label, QStringLiteral("syd-1"));
        EXPECT_EQ(row.text, QString::fromUtf8(c.text));
        // Dividing by 100 does not give exact binary fractions, hence the small tolerance.
        EXPECT_NEAR(row.fill, c.fill, 1e-12);
        // An empty bar shows no colour, so the tone is compared only where something is filled.
        // For the rows with fill 0 the tone in the table is not checked.
        if (row.fill > 0) {
            EXPECT_EQ(row.tone, c.tone);
        }
    }
}

TEST(ResourceCapacityModelWaterLevel, ShortNamesAndTheGetterChooseWhatEachCardShows)
{
    // Of these names only 本机 Mac is shortened; a lower-case mac, or a space in front as in the
    // last check, leaves the name whole. The third host has neither a name nor metrics and still
    // gets its row, so rows and hosts keep the same positions.
    const std::vector<ServerHost> hosts = {hostNamed(QStringLiteral("本机 Mac"), 91.3), hostNamed(QStringLiteral("本机 mac"), 10),
                                           hostNamed(QString(), std::nullopt)};
    const std::vector<LevelRow> memory = waterLevels(hosts, &HostMetrics::mem_pct);
    // The same hosts read through the other getter: the first shows 91% on the memory card and 12%
    // on the disk card.
    const std::vector<LevelRow> disk = waterLevels(hosts, &HostMetrics::disk_pct);
    ASSERT_EQ(memory.size(), 3u);
    ASSERT_EQ(disk.size(), 3u);
    EXPECT_EQ(memory[0].label, QStringLiteral("Mac"));
    EXPECT_EQ(disk[0].label, QStringLiteral("Mac"));
    EXPECT_EQ(memory[1].label, QStringLiteral("本机 mac"));
    EXPECT_EQ(memory[2].label, QString());
    EXPECT_EQ(memory[0].text, QStringLiteral("91%"));
    EXPECT_EQ(disk[0].text, QStringLiteral("12%"));
    EXPECT_EQ(disk[2].text, QStringLiteral("—"));
    EXPECT_EQ(shortHostName(QStringLiteral(" 本机 Mac")), QStringLiteral(" 本机 Mac"));
}

TEST(ResourceCapacityModelQuota, RatiosFillsAndTonesOfTheBars)
{
    struct Case {
        const char* name;
        double value;
        double total;
        const char* text;
        double fill;
        Tone tone;
    };
    // The fill is value over total, held between 0 and 1, and a limit of zero or less gives an
    // empty bar instead of a division. The tone follows the exact ratio, not the rounded text: 3.6
    // of 4 reads 4/4 but fills 0.9 and is red. 1e300 over 1e-300 overflows to infinity and must
    // still end as a full bar. If either figure is not finite, the whole text is one dash.
    const Case cases[] = {
        {"1 of 4", 1, 4, "1/4", 0.25, Tone::Success},
        {"used beyond the limit: full and red", 5, 4, "5/4", 1, Tone::Expense},
        {"limit 0: empty and green", 5, 0, "5/0", 0, Tone::Success},
        {"negative limit", 5, -2, "5/-2", 0, Tone::Success},
        {"3 of 5 is amber", 3, 5, "3/5", 0.6, Tone::Warning},
        {"3.6 of 4 rounds to 4/4", 3.6, 4, "4/4", 0.9, Tone::Expense},
        {"ties round to even as printf", 2.5, 10, "2/10", 0.25, Tone::Success},
        {"negative use: no fill", -3, 4, "-3/4", 0, Tone::Success},
        {"a huge use over a tiny limit", 1e300, 1e-300, "", 1, Tone::Expense},
        {"NaN use", kNaN, 4, "—", 0, Tone::Success},
        {"infinite limit", 1, kInf, "—", 0, Tone::Success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelRow bar = quotaBar(QStringLiteral("OCPU"), c.value, c.total);
        EXPECT_EQ(bar.label, QStringLiteral("OCPU"));
        EXPECT_NEAR(bar.fill, c.fill, 1e-12);
        // Unlike the water levels, the tone is checked here for empty bars too: they are green.
        EXPECT_EQ(bar.tone, c.tone);
        // The text of this case is too long for the table, so its entry there is left empty and
        // the text is checked after the loop.
        if (std::string_view(c.name) != "a huge use over a tiny limit") {
            EXPECT_EQ(bar.text, QString::fromUtf8(c.text));
        }
    }
    // 1e300 prints as its 301 digits, as printf would: the figures stay numbers while finite.
    const QString huge = quotaBar(QString(), 1e300, 1e-300).text;
    // 301 digits, the slash and a single 0, since 1e-300 rounds to zero.
    EXPECT_EQ(huge.size(), 303);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1000000000000000052504760255204420248704468581108159154915854115")));
    EXPECT_TRUE(huge.endsWith(QStringLiteral("/0")));
}

TEST(ResourceCapacityModelQuota, CardsAndPillsOfEachKind)
{
    // The expected card in a flat form: an empty optional means that the part must be absent,
    // which is not the same as an empty text.
    struct Case {
        const char* name;
        const char* json;
        std::optional<QuotaPill> pill;
        QuotaCard::Bars kind;
        QStringList bars; // label: text
        std::optional<QString> note;
        std::optional<QString> tip;
    };
    // For count, the pill comes from the full flag alone: it appears even when the limit is
    // missing and no bar can be drawn, and without the flag there is none. The bar needs used,
    // limit and unit together. A count shows its note and drops the tip, while multi does the
    // reverse and shows its tip only along with dimensions. The kind is compared exactly, so Count
    // with a capital gives neither pill nor bars, even with full set.
    const std::vector<Case> cases = {
        {"count, not full", R"({"provider":"Oracle","name":"ARM 实例","kind":"count","used":1,"limit":4,"unit":"OCPU","full":false,"note":"n","tip":"t"})",
         QuotaPill{QStringLiteral("可用"), Tone::Success}, QuotaCard::Bars::Count, {QStringLiteral("OCPU: 1/4")}, QStringLiteral("n"), std::nullopt},
        {"count, full", R"({"provider":"Oracle","name":"x","kind":"count","used":5,"limit":4,"unit":"个","full":true})",
         QuotaPill{QStringLiteral("已满"), Tone::Expense}, QuotaCard::Bars::Count, {QStringLiteral("个: 5/4")}, std::nullopt, std::nullopt},
        {"count without full: no pill", R"({"provider":"Oracle","name":"x","kind":"count","used":0,"limit":0,"unit":"个"})",
         std::nullopt, QuotaCard::Bars::Count, {QStringLiteral("个: 0/0")}, std::nullopt, std::nullopt},
        {"used without limit: the header only", R"({"provider":"Oracle","name":"x","kind":"count","used":2,"unit":"个","full":false})",
         QuotaPill{QStringLiteral("可用"), Tone::Success}, QuotaCard::Bars::None, {}, std::nullopt, std::nullopt},
        {"count without unit: the header only", R"({"provider":"Oracle","name":"x","kind":"count","used":2,"limit":4})",
         std::nullopt, QuotaCard::Bars::None, {}, std::nullopt, std::nullopt},
        {"multi, open", R"({"provider":"Oracle","name":"存储","kind":"multi","open":true,"note":"hidden","tip":"早点抢","dimensions":[{"label":"块存储","used":50,"limit":200,"unit":"GB"},{"label":"对象","used":3,"limit":0,"unit":""}]})",
         QuotaPill{QStringLiteral("可抢"), Tone::Success}, QuotaCard::Bars::Dimensions,
         {QStringLiteral("块存储 (GB): 50/200"), QStringLiteral("对象: 3/0")}, std::nullopt, QStringLiteral("早点抢")},
        {"multi, closed: no pill but bars and tip", R"({"provider":"Oracle","name":"存储","kind":"multi","open":false,"tip":"t","dimensions":[{"label":"a","used":1,"limit":2,"unit":"GB"}]})",
         std::nullopt, QuotaCard::Bars::Dimensions, {QStringLiteral("a (GB): 1/2")}, std::nullopt, QStringLiteral("t")},
        {"multi without dimensions", R"({"provider":"Oracle","name":"x","kind":"multi","open":true,"tip":"t"})",
         QuotaPill{QStringLiteral("可抢"), Tone::Success}, QuotaCard::Bars::None, {}, std::nullopt, std::nullopt},
        {"another kind", R"({"provider":"Oracle","name":"x","kind":"Count","used":1,"limit":4,"unit":"u","full":true})",
         std::nullopt, QuotaCard::Bars::None, {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuotaCard card = quotaCard(kovalt::json::read<Quota>(kovalt::json::parse(QByteArray(c.json))));
        EXPECT_EQ(card.pill, c.pill);
        EXPECT_EQ(card.kind, c.kind);
        // Joins label and text, so that one comparison covers the number of bars, their order and
        // their contents.
        QStringList bars;
        for (const LevelRow& bar : card.bars)
            bars << bar.label + QStringLiteral(": ") + bar.text;
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(card.note, c.note);
        EXPECT_EQ(card.tip, c.tip);
    }
}

TEST(ResourceCapacityModelTexts, MoneyAndFiguresIgnoreTheLocale)
{
    // Keeps the current default locale so that it can be put back. German writes 1234.5 as
    // 1.234,50, so any text that followed the default locale would differ visibly.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        QString actual;
        const char* expected;
    };
    // The texts are made while this array is initialised, that is while German is still the
    // default. Calling the functions later, in the loop, would test them under the restored
    // locale. Money gets no grouping and keeps its minus sign after A$, and NaN is printed as nan
    // here, where the quota bars show a dash.
    const Case cases[] = {
        {audText(18), "A$18.00"},
        {audText(1234.5), "A$1234.50"},
        {audText(-5), "A$-5.00"},
        {audText(0.125), "A$0.12"}, // printf's tie of the binary value, not Qt's half away from zero
        {audText(1234567.891), "A$1234567.89"},
        {yearlyText(216), "每月 · 年 A$216.00"},
        {quotaFigures(3.6, 4), "4/4"},
        {quotaFigures(0.5, 1.5), "0/2"},
        {audText(kNaN), "A$nan"},
    };
    // Restored before the first check, so the changed default does not reach other tests in the
    // same process.
    QLocale::setDefault(before);
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(ResourceCapacityModelTab, PartsShowOnlyWithTheirData)
{
    // Only the availability flag is given. The cards must then be absent, while the lists are
    // simply empty.
    const ResourceTab nothing = resourceTab(overviewOf(R"({"available":true})"));
    EXPECT_FALSE(nothing.cost);
    EXPECT_FALSE(nothing.memory);
    EXPECT_FALSE(nothing.disk);
    EXPECT_TRUE(nothing.quotas.empty());
    EXPECT_TRUE(nothing.paid.empty());
    EXPECT_TRUE(nothing.suggestions.empty());

    const ResourceTab emptyHosts = resourceTab(overviewOf(R"({"available":true,"hosts":[]})"));
    // An assertion and not an expectation, because the next two lines dereference both optionals.
    ASSERT_TRUE(emptyHosts.memory && emptyHosts.disk) << "an empty host list still shows both cards";
    EXPECT_TRUE(emptyHosts.memory->empty());
    EXPECT_TRUE(emptyHosts.disk->empty());
}

TEST(ResourceCapacityModelTab, OnlyExactlyOracleQuotasAndEveryRepeatedItemOnceInOrder)
{
    // Holds near-duplicates in every list: a host with two cost items, two quotas of the same
    // name, two paid entries for one host and two suggestions with the same text. Merging items by
    // name or text would lose some of them. The providers oracle and "Oracle " with a trailing
    // space check that the comparison is exact.
    const ResourceTab tab = resourceTab(overviewOf(R"({"available":true,
        "cost":{"monthly_total_aud":18,"yearly_aud":216,"items":[
            {"host":"syd-1","label":"A$18/月","amount_aud":18,"free":false},
            {"host":"syd-1","label":"备份","amount_aud":-5,"free":false},
            {"host":"sg-1","label":"免费额度","amount_aud":7,"free":true}]},
        "capacity":{
            "quotas":[{"provider":"oracle","name":"a","kind":"count"},{"provider":"Oracle ","name":"b","kind":"count"},
                      {"provider":"Oracle","name":"c","kind":"count"},{"provider":"Oracle","name":"c","kind":"multi"}],
            "paid":[{"host":"syd-1","provider":"Vultr","spec":"2 vCPU","note":""},{"host":"syd-1","provider":"Linode","spec":"1 vCPU","note":"年付"}],
            "suggestions":[{"level":"warn","text":"同一条"},{"level":"warning","text":"同一条"},{"level":"WARN","text":"x"},{"level":"info","text":"y"}]}})"));
    ASSERT_TRUE(tab.cost);
    EXPECT_EQ(tab.cost->monthly, QStringLiteral("A$18.00"));
    EXPECT_EQ(tab.cost->yearly, QStringLiteral("每月 · 年 A$216.00"));
    // Both syd-1 items remain, and the negative amount is shown as it is.
    ASSERT_EQ(tab.cost->rows.size(), 3u);
    EXPECT_EQ(tab.cost->rows[0].amount, QStringLiteral("A$18.00"));
    EXPECT_EQ(tab.cost->rows[1].label, QStringLiteral("备份"));
    EXPECT_EQ(tab.cost->rows[1].amount, QStringLiteral("A$-5.00"));
    EXPECT_EQ(tab.cost->rows[2].amount, QStringLiteral("$0")) << "free, whatever the amount says";
    EXPECT_TRUE(tab.cost->rows[2].free);

    // Of the four quotas, the two whose provider is exactly Oracle are left. They share the name c
    // and differ only in kind.
    ASSERT_EQ(tab.quotas.size(), 2u);
    EXPECT_EQ(tab.quotas[0].name, QStringLiteral("c"));
    EXPECT_EQ(tab.quotas[1].name, QStringLiteral("c"));

    ASSERT_EQ(tab.paid.size(), 2u);
    EXPECT_EQ(tab.paid[0].title, QStringLiteral("syd-1 · Vultr"));
    EXPECT_EQ(tab.paid[0].detail, QStringLiteral("2 vCPU · ")) << "an empty note is joined all the same";
    EXPECT_EQ(tab.paid[1].title, QStringLiteral("syd-1 · Linode"));
    EXPECT_EQ(tab.paid[1].detail, QStringLiteral("1 vCPU · 年付"));

    ASSERT_EQ(tab.suggestions.size(), 4u);
    // Only the level warn, spelled exactly so, is a warning. The levels warning, WARN and info all
    // get the information marker.
    const bool warnings[] = {true, false, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tab.suggestions[i].warning, warnings[i]);
        // The information sign is followed by the variation selector U+FE0F, which asks for the
        // emoji form. The selector is part of the string, so a marker without it would not compare
        // equal.
        EXPECT_EQ(tab.suggestions[i].marker, warnings[i] ? QStringLiteral("⚠️") : QStringLiteral("\u2139\uFE0F"));
    }
    // Same text but different levels: both stay, one as a warning and one as information.
    EXPECT_EQ(tab.suggestions[0].text, tab.suggestions[1].text);
}

} // namespace
} // namespace kovalt::servers
