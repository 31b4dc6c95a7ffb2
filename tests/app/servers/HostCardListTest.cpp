// SPDX-License-Identifier: MIT
// The overview tab's card list: a new overview of the same hosts changes only the cards that
// differ (new report times alone keep them and only repaint them), the cards' heights agree with
// how they are laid out, chips take their names' widths evenly apart and wrap, a chip's name is
// measured and cut as its font does at every width and a chip is drawn once per look, and in a
// scrolling page the list is as tall as its cards and the page follows the keyboard's current card.
#include "app/servers/HostCardList.h"
#include "core/records/Json.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServerOverviewJson.h"
#include "tests/app/servers/ServersViewFinder.h"
#include "tests/support/PaintCount.h"
#include "tests/support/TestClock.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace kovalt::servers {
namespace {

using namespace kovalt::servers::test;
using kovalt::test::PaintCount;
using kovalt::test::screenshot;

// Tests the host cards from the data up: the model's change signals, a single card's geometry, the
// fonts' chip names and chip images, and last the list inside a scrolling page. Hosts begin as
// JSON objects joined by commas, which hostsOf wraps into a whole overview and reads back as
// records. The page tests fill the fixture's model first and then call show(), which returns once
// the list's height fits its width. The theme is shared and outlives a test, so those that leave
// light colours go back to them at their end.
std::vector<ServerHost> hostsOf(const QByteArray& hosts)
{
    return *kovalt::json::read<ServerOverview>(kovalt::json::parse(overviewJson(hosts))).hosts;
}

// Names run from h-0, and rows 0, 3, 6 and so on are "warn" while the others are "ok", so three
// hosts come out as warn, ok, ok. The repaint test spells out the same statuses by hand and
// depends on this pattern.
QByteArray manyHosts(int count)
{
    QByteArray hosts;
    for (int i = 0; i < count; ++i)
        hosts += (i ? "," : "") + hostJson(QByteArray("h-" + QByteArray::number(i)).constData(), i % 3 ? "ok" : "warn");
    return hosts;
}

//! `hosts` reported `seconds` later than hostJson says.
QByteArray reportedLater(QByteArray hosts, int seconds)
{
    // The result has to stay inside the same minute, so `seconds` goes up to 29: 5 turns 09:29:30
    // into 09:29:35. It counts from the original stamp, and a second call on its own result finds
    // nothing to replace.
    return hosts.replace("2026-03-10T09:29:30+11:00", QByteArray("2026-03-10T09:29:") + QByteArray::number(30 + seconds) + "+11:00");
}

TEST(HostCardListModel, TheSameHostsChangeOnlyTheirDifferingCardsOthersReplaceTheList)
{
    kovalt::test::TestClock clock;
    HostCardListModel model(clock);
    model.setHosts(hostsOf(hostJson("a", "ok") + "," + hostJson("b", "ok") + "," + hostJson("c", "ok") + "," +
                           hostJson("d", "ok")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QList<int> look{Qt::DisplayRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole};
    const QList<int> age{Qt::AccessibleDescriptionRole};
    // In dataChanged an empty role list means that any role may have changed, so a view must ask
    // for the size again as well as repaint.
    const QList<int> everything; // the size too
    struct Case {
        const char* name;
        QByteArray hosts;
        std::vector<std::pair<int, int>> changedRows; // first and last of each run
        std::vector<QList<int>> roles;                // of each run
        bool reset;
        bool kept; // every card kept, not made again
    };
    // Against four "ok" hosts, b alone is unchanged and splits the changes into row 0 and rows 2
    // to 3. The second run has one role list for both its cards: c loses its metrics and with them
    // some height, so d is reported with every role too, though only its status differs.
    const QByteArray twoRuns = hostJson("a", "warn") + "," + hostJson("b", "ok") + "," + hostJson("c", "down", true, false) +
                               "," + hostJson("d", "warn");
    // The cases run in this order on one model, each compared with the hosts the case before it
    // left. In the fourth, b, c and d keep the stamp of the third, so only row 0 is reported, and
    // its roles cover the new age as well as the new status.
    const std::vector<Case> cases = {
        {"all the same", hostJson("a", "ok") + "," + hostJson("b", "ok") + "," + hostJson("c", "ok") + "," + hostJson("d", "ok"),
         {}, {}, false, true},
        {"two runs, the second with a card that lost its metrics", twoRuns, {{0, 0}, {2, 3}}, {look, everything}, false, false},
        {"new report times alone", reportedLater(twoRuns, 5), {{0, 3}}, {age}, false, true},
        {"a new report time and a new status", reportedLater(hostJson("a", "ok"), 6) + "," + reportedLater(hostJson("b", "ok"), 5) +
                                                   "," + reportedLater(hostJson("c", "down", true, false), 5) + "," +
                                                   reportedLater(hostJson("d", "warn"), 5),
         {{0, 0}}, {look}, false, false},
        {"another order", hostJson("b", "ok") + "," + hostJson("a", "warn") + "," + hostJson("c", "down", true, false) + "," +
                              hostJson("d", "warn"),
         {}, {}, true, false},
        {"one host fewer", hostJson("b", "ok") + "," + hostJson("a", "warn") + "," + hostJson("c", "down", true, false), {}, {}, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spies live through all the cases, so they start each one empty; otherwise the
        // counts would add up.
        changed.clear();
        reset.clear();
        // The address of each card's meta text stands for the card: a card left in place keeps its
        // buffer, one built anew gets another. The pointers are only compared and never read,
        // since the text behind them may be gone after setHosts.
        std::vector<const QChar*> texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.push_back(model.card(row).meta.constData());
        const std::vector<ServerHost> hosts = hostsOf(c.hosts);
        model.setHosts(hosts);
        // An ASSERT, because the loop below indexes the recorded signals by the expected runs and
        // must not go past their end.
        ASSERT_EQ(changed.size(), qsizetype(c.changedRows.size()));
        for (std::size_t i = 0; i < c.changedRows.size(); ++i) {
            EXPECT_EQ(changed[qsizetype(i)][0].value<QModelIndex>().row(), c.changedRows[i].first);
            EXPECT_EQ(changed[qsizetype(i)][1].value<QModelIndex>().row(), c.changedRows[i].second);
            EXPECT_EQ(changed[qsizetype(i)][2].value<QList<int>>(), c.roles[i]);
        }
        EXPECT_EQ(reset.size(), c.reset ? 1 : 0);
        ASSERT_EQ(model.rowCount(), int(hosts.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            // Holds for kept cards too: whatever path the model took, a card equals one built from
            // scratch, its new report time included.
            EXPECT_EQ(model.card(row), hostCard(hosts[std::size_t(row)])) << row;
            // False promises nothing about single cards: in the case with two runs b may well be
            // kept. The addresses are therefore looked at only where every card has to stay.
            if (c.kept) {
                EXPECT_EQ(model.card(row).meta.constData(), texts[std::size_t(row)]) << row << " was made again";
            }
        }
    }
    // The last case left the order b, a, c, so row 1 is a.
    EXPECT_EQ(model.index(1).data(HostCardListModel::HostIdRole).toString(), QStringLiteral("a"));
    EXPECT_EQ(model.index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a"));
}

TEST(HostCardView, TheHeightAgreesWithTheLayoutAndTheChipsStayInsideTheCard)
{
    HostCardFonts fonts;
    std::vector<HostCard> cards;
    for (const ServerHost& host : hostsOf(hostJson("metrics", "ok") + "," + hostJson("offline", "down", true, false)))
        cards.push_back(hostCard(host));
    // Twenty more chips on the card with metrics force several rows even at the widest size.
    HostCard manyChips = cards[0];
    for (int i = 0; i < 20; ++i)
        manyChips.chips.push_back({QStringLiteral("service-%1").arg(i), Tone::Muted});
    // The other extreme: the card without metrics now has no chips either, so the height must also
    // come out right when both parts are empty.
    HostCard noChips = cards[1];
    noChips.chips.clear();
    cards.push_back(manyChips);
    cards.push_back(noChips);
    for (const HostCard& card : cards) {
        for (int width : {120, 300, 840}) {
            SCOPED_TRACE(card.chips.size());
            SCOPED_TRACE(width);
            const HostCardView view(card, width, fonts);
            // The static function gives a height without a view. If the two sums drifted apart, a
            // row sized by one would cut off or leave a gap under a card laid out by the other.
            EXPECT_EQ(view.height(), HostCardView::heightAt(card, width, fonts));
            EXPECT_EQ(view.usageRows().size(), card.hasMetrics ? 3u : 0u);
            const QRect inside = QRect(0, 0, width, view.height()).marginsRemoved(ds::marginCard);
            EXPECT_TRUE(inside.contains(view.metaRect()));
            EXPECT_TRUE(inside.contains(view.bottomRect()));
            for (int i = 0; i < int(card.chips.size()); ++i) {
                EXPECT_TRUE(inside.contains(view.chipRect(i))) << i;
                // Each chip is compared with the one before it only, which covers both a neighbour
                // on the same row and the step from a row's end to the next row's start.
                if (i > 0) {
                    EXPECT_FALSE(view.chipRect(i).intersects(view.chipRect(i - 1))) << i;
                }
            }
        }
    }
    // Past 100 % the fill runs on beyond the track.
    HostCard over = cards[0];
    // 120 / 100 gives 1.2 times the track's width, so the fill is not clamped at the top. The card
    // is a copy, which leaves the list of cards as it was.
    over.usage[0].pct = 120;
    const HostCardView view(over, 840, fonts);
    EXPECT_NEAR(view.usageFillWidth(0), view.usageTrack(0).width() * 1.2, 0.01);
}

TEST(HostCardView, ChipsTakeTheirMeasuredWidthsEvenlyApartAndANameIsCutOnlyWithoutARowOfRoom)
{
    HostCardFonts fonts;
    HostCard card = hostCard(hostsOf(hostJson("syd-1", "ok"))[0]);
    card.chips.clear();
    for (const char* name : {"status-page", "api", "orvane-api", "postgres", "photo-sync", "node-exporter", "backup",
                             "a-service-whose-name-is-longer-than-a-narrow-card"})
        card.chips.push_back({QString::fromLatin1(name), Tone::Success});
    // Dot, gap and padding around the name.
    const int chrome = 2 * 7 + 6 + ds::spacingTight;
    for (const int width : {780, 300, 160}) {
        SCOPED_TRACE(width);
        const HostCardView view(card, width, fonts);
        const QRect inside = QRect(0, 0, width, view.height()).marginsRemoved(ds::marginCard);
        for (int i = 0; i < int(card.chips.size()); ++i) {
            const QString& name = card.chips[std::size_t(i)].name;
            SCOPED_TRACE(name.toStdString());
            const QRect chip = view.chipRect(i);
            // The fixed part of a chip is restated above and not asked of the view, so a change to
            // the chip's dot, gap or padding has to be made there too.
            const int measured = chrome + fonts.chipNameWidth(name);
            EXPECT_TRUE(inside.contains(chip));
            // A chip that fits the card's inner width takes exactly what it measures, even if it
            // has to move to a new row for that. Running short at the end of a row is no reason to
            // cut a name.
            if (measured <= inside.width()) {
                EXPECT_EQ(chip.width(), measured);
                EXPECT_EQ(fonts.elidedChipName(name, chip.width() - chrome), name) << "cut with room to spare";
            } else {
                // Wider than a whole row, the chip fills the row and its name loses the rest. No
                // row could be wide enough, so wrapping does not help.
                EXPECT_EQ(chip.width(), inside.width()) << "cut only to the card's width";
                EXPECT_NE(fonts.elidedChipName(name, chip.width() - chrome), name);
            }
            if (i == 0) {
                EXPECT_EQ(chip.topLeft(), QPoint(inside.left(), chip.top()));
                continue;
            }
            const QRect before = view.chipRect(i - 1);
            if (chip.top() == before.top()) {
                // QRect::right() is the last pixel inside, not the one after it, hence the - 1. A
                // chip over pixels 0 to 49 followed by one starting at 58 leaves 58 - 49 - 1 = 8
                // pixels free.
                EXPECT_EQ(chip.left() - before.right() - 1, ds::spacingTight) << "the gap after " << i - 1;
            } else {
                EXPECT_EQ(chip.left(), inside.left());
                EXPECT_EQ(chip.top() - before.bottom() - 1, ds::spacingTight);
                // A new row is allowed only when it was needed: placed after the previous chip
                // with its gap, this one would have ended past the inner edge. Without this check
                // a layout with one chip to a row would pass.
                EXPECT_GT(before.right() + 1 + ds::spacingTight + chip.width(), inside.right() + 1)
                    << "it would have fit after " << i - 1;
            }
        }
    }
    // A wide card holds the demo host's chips on one row.
    const HostCardView wide(card, 780, fonts);
    // Index 6 is the last of the seven short names. The eighth, the long one, is left out and may
    // wrap.
    EXPECT_EQ(wide.chipRect(6).top(), wide.chipRect(0).top());
}

TEST(HostCardFonts, AChipNameIsMeasuredAndCutAsTheCaptionFontDoesAtEachWidthAskedFor)
{
    HostCardFonts fonts;
    const QFontMetrics metrics(fonts.caption);
    // Names and widths in turn, back and forth: a name cut for one width is no answer for another.
    for (const QString& name : {QStringLiteral("postgres-replica"), QStringLiteral("api")}) {
        // 40 twice running asks for a repeat at once, and the later 200 and 40 come back after
        // other widths. An answer remembered by name alone, or one not replaced properly, would
        // show up here.
        for (int width : {200, 40, 40, 12, 200, 40}) {
            SCOPED_TRACE(name.toStdString());
            SCOPED_TRACE(width);
            EXPECT_EQ(fonts.elidedChipName(name, width), metrics.elidedText(name, Qt::ElideRight, width));
            // Together with the next check this makes chipNameWidth the smallest width that shows
            // the whole name: at that width nothing is cut, one pixel less cuts it.
            EXPECT_EQ(metrics.elidedText(name, Qt::ElideRight, fonts.chipNameWidth(name)), name) << "whole at its width";
            EXPECT_NE(metrics.elidedText(name, Qt::ElideRight, fonts.chipNameWidth(name) - 1), name);
        }
    }
}

TEST(HostCardFonts, AChipIsDrawnOnceForTheListInEachLookItTakes)
{
    HostCardFonts fonts;
    const QSize size(80, fonts.chipHeight);
    // Counts device pixels of exactly this colour, so blended pixels at smoothed edges do not
    // count. That is why the checks below ask for more than a small number and not for an exact
    // area.
    const auto pixels = [](const QPixmap& image, const QColor& colour) {
        const QImage read = image.toImage();
        int count = 0;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x)
                count += read.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return count;
    };
    const ServiceChip up{QStringLiteral("api"), Tone::Success};
    const QPixmap& drawn = fonts.chipImage(up, size, 1.0);
    // Two pixmaps with the same cache key share the same contents, so an equal key later means
    // that nothing was drawn again. It is copied as a number, to stay comparable whatever later
    // calls do to the reference.
    const qint64 upKey = drawn.cacheKey();
    EXPECT_EQ(drawn.deviceIndependentSize().toSize(), size);
    // The corner pixel lies outside the chip's rounded shape but is still painted, with the card's
    // own background, so the image can be put on the card without a see-through edge.
    EXPECT_EQ(drawn.toImage().pixelColor(0, 0).rgb(), SystemColor::controlBackground().rgb()) << "the card around the corner";
    EXPECT_GT(pixels(drawn, DSColor::gray100()), size.width()) << "the chip's fill";
    EXPECT_GT(pixels(drawn, DSColor::success()), 4) << "the dot";
    EXPECT_EQ(fonts.chipImage(up, size, 1.0).cacheKey(), upKey) << "drawn once";

    // The same name and size with another tone must give another image. If the tone were not told
    // apart, a service that went down would keep its green dot.
    const ServiceChip down{QStringLiteral("api"), Tone::Expense};
    const QPixmap& other = fonts.chipImage(down, size, 1.0);
    EXPECT_NE(other.cacheKey(), upKey);
    EXPECT_EQ(pixels(other, DSColor::success()), 0);
    EXPECT_GT(pixels(other, DSColor::expense()), 4);
    EXPECT_EQ(fonts.chipImage(up, size, 1.0).cacheKey(), upKey) << "both states kept";

    // At a ratio of 2 the image has 160 pixels across but still counts as 80 wide in layout units.
    // An image kept for ratio 1 would be blurred here, so the ratio must be told apart too.
    const QPixmap& sharp = fonts.chipImage(up, size, 2.0);
    EXPECT_EQ(sharp.size(), size * 2);
    EXPECT_EQ(sharp.deviceIndependentSize().toSize(), size);

    // Name, tone, size and ratio are those of the first image, so only the change of theme can
    // cause a new drawing.
    Theme::shared().setOverride(Appearance::Dark);
    const QPixmap& dark = fonts.chipImage(up, size, 1.0);
    EXPECT_NE(dark.cacheKey(), upKey) << "drawn again in the new colours";
    EXPECT_EQ(dark.toImage().pixelColor(0, 0).rgb(), SystemColor::controlBackground.dark().rgb());
    Theme::shared().setOverride(Appearance::Light);
}

//! A host list that counts its item layouts.
class CountedHostCardList : public HostCardList {
public:
    using HostCardList::HostCardList;
    // Qt's item views run their layouts through this virtual method, whether at once or put off to
    // the event loop, so counting here sees both kinds. The base call has to stay, or the cards
    // would get no places.
    void doItemsLayout() override
    {
        ++layouts;
        HostCardList::doItemsLayout();
    }
    int layouts = 0;
};

//! The list in a page column of a scroll area, as the servers page places it.
class HostCardListPaged : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The body follows the width of the area's viewport, so resizing the area is enough to
        // give the list a new width.
        area.setWidgetResizable(true);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(ds::marginSheet);
        list = new CountedHostCardList(&model, body);
        column->addWidget(list);
        // The stretch takes the height left over in the page; without it the column could pull the
        // list taller than its cards.
        column->addStretch(1);
        area.setWidget(body);
        area.resize(900, 700);
    }
    void show()
    {
        area.show();
        // Key presses and focus need an active window, which showing alone does not ensure.
        QApplication::setActiveWindow(&area);
        // The list's height depends on its width, which it gets only when the page is laid out, so
        // the two are awaited until they agree. The turn of the event loop after it handles what
        // that change has posted.
        ASSERT_TRUE(kovalt::test::waitUntil([&] { return list->height() == list->heightForWidth(list->width()); }));
        QApplication::processEvents();
    }

    // Members are destroyed from the last to the first: the area goes first and takes the body and
    // the list with it, while the model they read is still alive, and the model goes before its
    // clock.
    kovalt::test::TestClock clock;
    HostCardListModel model{clock};
    QScrollArea area;
    CountedHostCardList* list = nullptr;
};

TEST_F(HostCardListPaged, TheListIsAsTallAsItsCardsAndFollowsTheirChanges)
{
    model.setHosts(hostsOf(hostJson("a", "ok") + "," + hostJson("b", "ok")));
    show();
    // Two cards and the one gap between them, with nothing above the first or below the last.
    const int cards = list->cardRect(0).height() + ds::spacing + list->cardRect(1).height();
    EXPECT_EQ(list->height(), cards);
    EXPECT_EQ(list->cardRect(1).top(), list->cardRect(0).bottom() + 1 + ds::spacing);

    // b loses its metrics: its card and the list get shorter.
    const int before = list->height();
    model.setHosts(hostsOf(hostJson("a", "ok") + "," + hostJson("b", "down", true, false)));
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return list->height() < before; }));
    EXPECT_EQ(list->height(), list->heightForWidth(list->width()));
    EXPECT_EQ(list->cardRect(1).height(), list->cardView(1).height());

    // A narrower page: the chips wrap and the cards grow.
    model.setHosts(hostsOf(manyHosts(3)));
    area.resize(260, 700);
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return list->height() == list->heightForWidth(list->width()); }));
    EXPECT_EQ(list->cardRect(2).height(), list->cardView(2).height());

    // Cards 780 wide with many services, to look at.
    QByteArray host = hostJson("syd-1", "ok");
    // The text to replace must match what hostJson writes to the letter. If it differs, replace()
    // changes nothing and the pictures show the two plain services.
    host.replace(R"("services":[{"name":"api","ok":true},{"name":"db"}])",
                 R"("services":[{"name":"status-page","ok":false},{"name":"orvane-api","ok":true},{"name":"api","ok":true},)"
                 R"({"name":"postgres","ok":true},{"name":"photo-sync"},{"name":"node-exporter","ok":true},)"
                 R"({"name":"backup","ok":true},{"name":"brellin","ok":true},{"name":"grafana","ok":true},)"
                 R"({"name":"prometheus-alertmanager","ok":false},{"name":"caddy","ok":true}])");
    model.setHosts(hostsOf(host + "," + hostJson("mel-home", "warn")));
    // Page margins and scroll bar are added to the window's width so that 780 is left for the
    // cards themselves.
    const int around = ds::marginSheet.left() + ds::marginSheet.right() + area.verticalScrollBar()->sizeHint().width();
    for (const bool dark : {false, true})
        screenshot(&area, QStringLiteral("servers"), QStringLiteral("HostCardList-chips-780-") + (dark ? "dark" : "light"),
                   {dark, 1.0, QSize(780 + around, 420)});
    // The last picture asked for was the dark one.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(HostCardListPaged, NewReportTimesRepaintTheCardsWhereTheyAreAnotherHeightLaysOutAtOnce)
{
    const QByteArray hosts = manyHosts(3);
    model.setHosts(hostsOf(hosts));
    show();
    // A few turns let layouts and paints still pending from show() finish, so that the counts
    // start from rest.
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    const QRect last = list->cardRect(2);
    list->layouts = 0;
    PaintCount paints(list->viewport());
    model.setHosts(hostsOf(reportedLater(hosts, 1)));
    // After the first paint the loop runs on for a few turns, so that a second paint or a late
    // layout would still be counted.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return paints.count() > 0; }));
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(list->layouts, 0) << "the cards keep their places";
    // Three cards changed, but they are reported as one run and end up in a single paint.
    EXPECT_EQ(paints.count(), 1);
    EXPECT_EQ(list->cardRect(2), last);

    // The middle card loses its usage rows: the one under it moves up before anything is painted.
    list->layouts = 0;
    // h-0 and h-2 keep their statuses, so the middle card is the only one whose height changes. No
    // events are handled before the checks, so the one layout has to happen inside setHosts
    // itself.
    model.setHosts(hostsOf(hostJson("h-0", "warn") + "," + hostJson("h-1", "ok", false, false) + "," + hostJson("h-2", "ok")));
    EXPECT_EQ(list->layouts, 1);
    EXPECT_LT(list->cardRect(2).top(), last.top());
    // Counted again after cardRect, since asking for a place could have set off a layout that was
    // still waiting.
    EXPECT_EQ(list->layouts, 1) << "no layout was left for later";
}

TEST_F(HostCardListPaged, ThePageFollowsTheCurrentCardAndAClickChoosesAHost)
{
    model.setHosts(hostsOf(manyHosts(30)));
    show();
    QScrollBar* page = area.verticalScrollBar();
    // If 30 cards fitted on the page there would be nothing to scroll, and the checks below would
    // pass without proving anything.
    ASSERT_GT(page->maximum(), 0);
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the list itself never scrolls";

    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), 29);
    const QRect last = list->cardRect(29);
    // The card's place is in the list's coordinates, and the list never scrolls. Mapping it to the
    // area's viewport, an ancestor of the list, brings in how far the page has scrolled.
    const QPoint top = list->viewport()->mapTo(area.viewport(), last.topLeft());
    EXPECT_GE(top.y(), 0);
    EXPECT_LE(top.y() + last.height(), area.viewport()->height()) << "the whole current card is in view";

    QSignalSpy chosen(list, &HostCardList::hostChosen);
    // Row 28 and not 29, which End made current: the Space below can report 28 only if the click
    // moved the current card.
    const QRect card = list->cardRect(28);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
    // Half a gap below the card's bottom edge, between rows 28 and 29.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.center().x(), card.bottom() + ds::spacing / 2));
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_EQ(chosen.size(), 2) << "the gap between cards chooses nothing";
    EXPECT_EQ(chosen[0][0].toInt(), 28);
    EXPECT_EQ(chosen[1][0].toInt(), 28) << "the click made it the current card";
}

} // namespace
} // namespace kovalt::servers
