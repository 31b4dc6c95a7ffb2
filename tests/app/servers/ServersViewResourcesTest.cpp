// SPDX-License-Identifier: MIT
// The "资源·容量" tab over small overviews: which parts show, water levels at the thresholds and
// past the track, wrapped host names, quota bars and pills, money texts, paid machines and
// suggestions, and numbers that do not fit.
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/servers/ResourceCapacityTab.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersTone.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServersViewFinder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt::servers {
namespace {

using namespace kovalt::servers::test;

//! The tab of one overview in a page column as the servers page lays it out.
class ResourcesPage {
public:
    // Parses the JSON and hands the overview straight to the tab, with no store or model between
    // them. No JSON stands for a page that has no overview yet.
    explicit ResourcesPage(const std::optional<QByteArray>& json)
    {
        // The body follows the width of the scroll area, so the cards are laid out for a real page
        // width and the wrapping and track checks mean something.
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Created without a parent; the scroll area takes ownership at setWidget().
        auto* body = new QWidget;
        column = new QVBoxLayout(body);
        column->setContentsMargins(ds::marginSheet);
        column->setSpacing(ds::spacing);
        std::optional<ServerOverview> overview;
        if (json)
            overview = kovalt::json::read<ServerOverview>(kovalt::json::parse(*json));
        addResourceCapacityTab(column, body, overview);
        // Counted before the stretch is added, since the stretch is a layout item too. The number
        // covers just what the tab itself put in the column.
        shown = column->count();
        column->addStretch(1);
        area.setWidget(body);
        // The size, the showing and the event pass come in this order so that the layout is
        // settled before a test reads rectangles or visibility.
        area.resize(1100, 900);
        area.show();
        QApplication::processEvents();
    }
    QWidget* root() { return area.widget(); }
    // Gives null when the tab did not build that card, so callers assert on it before use.
    WaterLevelCard* levels(const QString& cardName) { return root()->findChild<WaterLevelCard*>(cardName); }
    void shoot(const QString& name)
    {
        for (bool dark : {true, false})
            kovalt::test::screenshot(&area, QStringLiteral("servers"), name + (dark ? "-dark" : "-light"),
                                     {dark, 1.0, QSize(1100, 900)});
    }

    // Held by value and owns the body with everything in it; the column is only a pointer into
    // that tree.
    QScrollArea area;
    QVBoxLayout* column = nullptr;
    int shown = 0;
};

// The percentages are passed as text, so values such as 79.99 or 1e300 reach the parser exactly as
// written. An empty memory percentage leaves out the whole metrics object, disk included. Names
// are inserted without escaping, so they must not contain quotes or backslashes.
QByteArray hostWith(const QByteArray& name, const QByteArray& memPct, const QByteArray& diskPct = "10")
{
    const QByteArray metrics = memPct.isEmpty()
                                   ? QByteArray()
                                   : R"(,"metrics":{"cpu_pct":1,"mem_pct":)" + memPct + R"(,"mem_used_gb":1,"mem_total_gb":2,"disk_pct":)" +
                                         diskPct + R"(,"disk_used_gb":1,"disk_total_gb":2,"load1":0,"load5":0,"load15":0,"uptime_days":1})";
    return R"({"id":")" + name + R"(","name":")" + name +
           R"(","provider":"p","region":"r","cost_aud_month":0,"cost_label":"","status":"ok","stale":false,"services":[])" +
           metrics + "}";
}

TEST(ServersViewResources, WithoutAnOverviewOnlyTheNoDataCard)
{
    ResourcesPage page(std::nullopt);
    ASSERT_EQ(page.shown, 1);
    auto* card = page.root()->findChild<EmptyStateCard*>();
    ASSERT_TRUE(card);
    EXPECT_EQ(shownTexts(card, QStringLiteral("emptyTitle")), QStringList{QStringLiteral("暂无数据")});
    // The card has a title only; no message line is shown under it.
    EXPECT_TRUE(shownTexts(card, QStringLiteral("emptyMessage")).isEmpty());
}

TEST(ServersViewResources, AnOverviewWithoutCostHostsOrCapacityShowsNothing)
{
    // The capacity is present but has nothing to draw: its lists of paid machines and suggestions
    // are empty, and its only quota has the provider in lower case, which the Oracle section does
    // not take.
    ResourcesPage page(QByteArray(R"({"available":true,"capacity":{"quotas":[{"provider":"oracle","name":"a","kind":"count"}],"paid":[],"suggestions":[]}})"));
    EXPECT_EQ(page.shown, 0);
}

TEST(ServersViewResources, AnEmptyHostListShowsBothTitlesOverEmptyCards)
{
    ResourcesPage page(QByteArray(R"({"available":true,"hosts":[]})"));
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("serversSectionHeader")),
              (QStringList{QStringLiteral("内存水位对比"), QStringLiteral("磁盘水位对比")}));
    for (const char* name : {"resourcesMemoryCard", "resourcesDiskCard"}) {
        WaterLevelCard* card = page.levels(QString::fromLatin1(name));
        ASSERT_TRUE(card) << name;
        EXPECT_TRUE(card->rows().empty());
        // With no rows, only the top and bottom margins remain, one spacing each.
        EXPECT_EQ(card->height(), 2 * ds::spacing) << "only its margins";
    }
    page.shoot(QStringLiteral("ServersView-resources-empty-hosts"));
}

TEST(ServersViewResources, WaterLevelsAtTheThresholdsPastTheTrackAndOutOfRange)
{
    const QByteArray longName(300, 'x');
    // Most hosts take the default disk value of 10; a80 gets 130 and the fifth host a huge
    // negative one. The sixth has no metrics, the seventh no name, and the last a name of 300
    // letters.
    const QByteArray hosts = hostWith("a80", "80.0", "130") + "," + hostWith("a79", "79.99") + "," + hostWith("a59", "59.99") +
                             "," + hostWith("neg", "-5") + "," + hostWith("本机 Mac", "1e300", "-1e300") + "," +
                             hostWith("本机 mac", "") + "," + hostWith("", "20") + "," + hostWith(longName, "99");
    ResourcesPage page(R"({"available":true,"hosts":[)" + hosts + "]}");
    WaterLevelCard* memory = page.levels(QStringLiteral("resourcesMemoryCard"));
    ASSERT_TRUE(memory);
    ASSERT_EQ(memory->rows().size(), 8u);
    // Matched to the hosts by position, so a new host needs a case at the same place.
    struct Case {
        const char* text;
        double share; // of the track
        // No value means that the tone is not checked, as for the rows whose bar is empty.
        std::optional<Tone> tone;
    };
    // A value of 80 is already in the expense tone while 79.99 is still a warning, and its text is
    // cut to 79%, not rounded up to 80%. A negative value keeps its text but has no bar. The huge
    // value and the missing metrics both show a dash.
    const Case cases[] = {{"80%", 0.8, Tone::Expense}, {"79%", 0.7999, Tone::Warning}, {"59%", 0.5999, Tone::Success},
                          {"-5%", 0, std::nullopt},     {"—", 0, std::nullopt},           {"—", 0, std::nullopt},
                          {"20%", 0.2, Tone::Success},  {"99%", 0.99, Tone::Expense}};
    for (int i = 0; i < int(memory->rows().size()); ++i) {
        SCOPED_TRACE(i);
        const LevelRow& row = memory->rows()[std::size_t(i)];
        EXPECT_EQ(row.text, QString::fromUtf8(cases[i].text));
        // A wide track makes the comparison below sharp enough to tell close shares apart.
        EXPECT_GT(memory->trackRect(i).width(), 500);
        // The fill uses the exact percentage and not the shortened text. On a track of 500 px,
        // 79.99 fills 399.95 px, while 79 would fill 395 px, far outside the tolerance.
        EXPECT_NEAR(memory->fillWidth(i), memory->trackRect(i).width() * cases[i].share, 0.01);
        if (cases[i].tone) {
            EXPECT_EQ(row.tone, *cases[i].tone);
        }
        // Each row below the one before, its name and bar inside the card.
        EXPECT_TRUE(memory->rect().contains(memory->labelRect(i)));
        EXPECT_TRUE(memory->rect().contains(memory->barRect(i)));
        if (i > 0) {
            EXPECT_GT(memory->labelRect(i).top(), memory->labelRect(i - 1).bottom());
        }
    }
    WaterLevelCard* disk = page.levels(QStringLiteral("resourcesDiskCard"));
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->rows().size(), 8u);
    EXPECT_EQ(disk->rows()[0].text, QStringLiteral("130%"));
    // A water level above 100% is drawn beyond its track, unlike a quota bar, which stops at the
    // end.
    EXPECT_GT(disk->fillWidth(0), disk->trackRect(0).width()) << "past the track";
    EXPECT_EQ(disk->rows()[0].tone, Tone::Expense);
    EXPECT_EQ(disk->rows()[4].text, QStringLiteral("—"));
    EXPECT_EQ(disk->fillWidth(4), 0);

    // Only the exact name 本机 Mac is shortened. The host that differs just in the case of one
    // letter keeps its full name.
    EXPECT_EQ(memory->rows()[4].label, QStringLiteral("Mac"));
    EXPECT_EQ(memory->rows()[5].label, QStringLiteral("本机 mac"));
    EXPECT_EQ(disk->rows()[4].label, QStringLiteral("Mac")) << "in the disk card too";
    // The long name wraps inside its 44 px column; the empty one keeps its place.
    const int lineSpacing = QFontMetrics(Fonts::ui(ds::fontCaption)).lineSpacing();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(memory->labelRect(i).width(), 44);
    // An empty name still takes one full line, so its bar keeps a row of its own.
    EXPECT_EQ(memory->labelRect(6).height(), lineSpacing);
    EXPECT_GT(memory->labelRect(7).height(), 10 * lineSpacing);
    // Joining the wrapped lines gives back all 300 letters, so wrapping neither drops a character
    // nor adds an ellipsis.
    EXPECT_EQ(memory->labelLines(7).join(QString()), QString::fromLatin1(longName));
    // The spoken text repeats the values as shown, so 79.99 is read as 79% here too.
    EXPECT_TRUE(memory->accessibleDescription().startsWith(QStringLiteral("a80 80%，a79 79%，")));
    page.shoot(QStringLiteral("ServersView-resources-levels"));
}

TEST(ServersViewResources, QuotaBarsPillsNotesAndTips)
{
    // Each quota covers one case: use above the limit, a limit of zero, no limit, a closed quota
    // with two dimensions, and a provider in lower case. The three suggestions differ only in how
    // their level is spelled.
    ResourcesPage page(QByteArray(R"({"available":true,"capacity":{"quotas":[
        {"provider":"Oracle","name":"超额","kind":"count","used":5,"limit":4,"unit":"OCPU","full":true,"note":"已超出上限，注意账单"},
        {"provider":"Oracle","name":"零上限","kind":"count","used":5,"limit":0,"unit":"个"},
        {"provider":"Oracle","name":"缺上限","kind":"count","used":2,"unit":"个","full":false},
        {"provider":"Oracle","name":"关着","kind":"multi","open":false,"tip":"周末再看",
         "dimensions":[{"label":"块存储","used":150,"limit":200,"unit":"GB"},{"label":"对象数","used":3.6,"limit":4,"unit":""}]},
        {"provider":"oracle","name":"小写","kind":"count","used":1,"limit":4,"unit":"u","full":false}],
      "paid":[{"host":"syd-1","provider":"Vultr","spec":"2 vCPU / 4 GB","note":""}],
      "suggestions":[{"level":"warning","text":"不是警告"},{"level":"WARN","text":"也不是"},{"level":"warn","text":"这才是"}]}})"));
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("serversSectionHeader")),
              (QStringList{QStringLiteral("ORACLE 免费配额"), QStringLiteral("付费机"), QStringLiteral("建议")}));
    // The fifth quota is missing because its provider is written oracle; the match is
    // case-sensitive.
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("quotaName")),
              (QStringList{QStringLiteral("超额"), QStringLiteral("零上限"), QStringLiteral("缺上限"), QStringLiteral("关着")}));

    const QList<QWidget*> cards = page.root()->findChildren<QWidget*>(QStringLiteral("resourcesQuotaCard"));
    ASSERT_EQ(cards.size(), 4);
    // Gives an empty text when the card has no pill, so a missing pill can be compared like any
    // other.
    const auto pillOf = [](QWidget* card) -> QString {
        auto* pill = card->findChild<CapsuleLabel*>(QStringLiteral("quotaPill"));
        return pill ? pill->text() : QString();
    };
    // The pill follows the full flag and not the numbers: true reads 已满, false reads 可用, and a
    // missing flag gives no pill.
    EXPECT_EQ(pillOf(cards[0]), QStringLiteral("已满"));
    EXPECT_EQ(cards[0]->findChild<CapsuleLabel*>()->property("tone").toInt(), int(Tone::Expense));
    EXPECT_EQ(pillOf(cards[1]), QString()) << "no `full`, no pill";
    EXPECT_EQ(pillOf(cards[2]), QStringLiteral("可用"));
    EXPECT_EQ(pillOf(cards[3]), QString()) << "closed";

    const QList<LevelBar*> over = cards[0]->findChildren<LevelBar*>();
    ASSERT_EQ(over.size(), 1);
    // The text keeps the real numbers, 5 of 4, although the bar is limited to its track.
    EXPECT_EQ(over[0]->text(), QStringLiteral("5/4"));
    EXPECT_DOUBLE_EQ(over[0]->fillWidth(), over[0]->trackRect().width()) << "full, not past the track";
    EXPECT_EQ(over[0]->tone(), Tone::Expense);
    EXPECT_EQ(textOf(cards[0], QStringLiteral("quotaNote")), QStringLiteral("已超出上限，注意账单"));

    const QList<LevelBar*> zero = cards[1]->findChildren<LevelBar*>();
    ASSERT_EQ(zero.size(), 1);
    EXPECT_EQ(zero[0]->text(), QStringLiteral("5/0"));
    // A share of a zero limit cannot be computed, so the bar stays empty and keeps the success
    // tone even though 5 are in use.
    EXPECT_EQ(zero[0]->fillWidth(), 0);
    EXPECT_EQ(zero[0]->tone(), Tone::Success);

    EXPECT_TRUE(cards[2]->findChildren<LevelBar*>().isEmpty()) << "a use without a limit shows the header only";

    const QList<LevelBar*> dimensions = cards[3]->findChildren<LevelBar*>();
    ASSERT_EQ(dimensions.size(), 2);
    EXPECT_EQ(dimensions[0]->text(), QStringLiteral("150/200"));
    // 150 of 200 is 75%, which falls in the warning range.
    EXPECT_EQ(dimensions[0]->tone(), Tone::Warning);
    // The use of 3.6 is rounded to a whole number, so the text reads 4/4 although the limit is not
    // reached.
    EXPECT_EQ(dimensions[1]->text(), QStringLiteral("4/4"));
    QStringList labels;
    // Reads the full text, since these labels may show a shortened one when space is tight.
    for (const LineLimitedLabel* label : cards[3]->findChildren<LineLimitedLabel*>(QStringLiteral("quotaBarLabel")))
        labels << label->fullText();
    // The unit is added in brackets only when there is one; the empty unit leaves no empty
    // brackets behind.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("块存储 (GB)"), QStringLiteral("对象数")}));
    EXPECT_EQ(textOf(cards[3], QStringLiteral("quotaTip")), QStringLiteral("周末再看"));

    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("paidTitle")), QStringList{QStringLiteral("syd-1 · Vultr")});
    // The separator stays even when the note is empty, so the expected text ends with a dot and a
    // space.
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("paidDetail")), QStringList{QStringLiteral("2 vCPU / 4 GB · ")});

    const QList<TintedPanel*> suggestions = page.root()->findChildren<TintedPanel*>(QStringLiteral("resourcesSuggestionCard"));
    ASSERT_EQ(suggestions.size(), 3);
    // The information sign is followed by U+FE0F, which asks for its emoji form. It is written as
    // an escape because it cannot be seen in the source, and the comparison fails without it.
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("suggestionMarker")),
              (QStringList{QStringLiteral("\u2139\uFE0F"), QStringLiteral("\u2139\uFE0F"), QStringLiteral("⚠️")}));
    // Only the exact level warn makes a warning. Both warning and WARN are treated as plain
    // information, which the markers above and the fills below show as well.
    EXPECT_FALSE(suggestions[0]->property("warning").toBool());
    EXPECT_FALSE(suggestions[1]->property("warning").toBool());
    EXPECT_TRUE(suggestions[2]->property("warning").toBool());
    EXPECT_EQ(suggestions[2]->look().fill(), DSColor::warning());
    EXPECT_EQ(suggestions[0]->look().fill(), DSColor::indigo());
    page.shoot(QStringLiteral("ServersView-resources-quotas"));
}

TEST(ServersViewResources, CostCardTotalsRowsAndFreeItems)
{
    // Only the cost is present, so the page must manage without hosts or capacity.
    ResourcesPage page(QByteArray(R"({"available":true,"cost":{"monthly_total_aud":1234.5,"yearly_aud":-5,"items":[
        {"host":"syd-1","label":"A$18/月","amount_aud":18,"free":false},
        {"host":"syd-1","label":"快照","amount_aud":-5,"free":false},
        {"host":"sg-1","label":"免费额度","amount_aud":9.99,"free":true}]}})"));
    // Amounts have two decimals and no thousands separator.
    EXPECT_EQ(textOf(page.root(), QStringLiteral("costMonthly")), QStringLiteral("A$1234.50"));
    // A negative amount is shown as it comes, with the minus sign after the currency sign.
    EXPECT_EQ(textOf(page.root(), QStringLiteral("costYearly")), QStringLiteral("每月 · 年 A$-5.00"));
    // Each cost item has its own row, so a host with two items is listed twice and its amounts are
    // not added up.
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("costHost")),
              (QStringList{QStringLiteral("syd-1"), QStringLiteral("syd-1"), QStringLiteral("sg-1")}));
    // The free flag overrides the amount: the item with 9.99 shows $0, without the A$ prefix of
    // the paid rows.
    EXPECT_EQ(shownTexts(page.root(), QStringLiteral("costAmount")),
              (QStringList{QStringLiteral("A$18.00"), QStringLiteral("A$-5.00"), QStringLiteral("$0")}));
    const QList<KitLabel*> amounts = page.root()->findChildren<KitLabel*>(QStringLiteral("costAmount"));
    const QList<KitLabel*> labels = page.root()->findChildren<KitLabel*>(QStringLiteral("costLabel"));
    // The free row is green in both its amount and its label, while paid rows use two different
    // greys.
    EXPECT_EQ(amounts[2]->color()(), DSColor::success());
    EXPECT_EQ(labels[2]->color()(), DSColor::success());
    EXPECT_EQ(amounts[0]->color()(), DSColor::gray900());
    EXPECT_EQ(labels[0]->color()(), DSColor::gray500());
    // Without a hosts list there is no memory card at all, unlike the empty list, which still
    // gives an empty card.
    EXPECT_TRUE(page.root()->findChildren<QWidget*>(QStringLiteral("resourcesMemoryCard")).isEmpty());
}

} // namespace
} // namespace kovalt::servers
