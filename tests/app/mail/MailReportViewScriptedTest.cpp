// SPDX-License-Identifier: MIT
// The mail workbench against a scripted server: the first load of an empty store, a refresh of
// held mail (header spinner, F5), the empty inbox and mailbox, the error banner with its retry, a
// rejected token, outside text that must stay on its line and plain, and the ads section and the
// mailbox pills changing over time (or at once under reduced motion).
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailStates.h"
#include "app/mail/workbench/MailListPane.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/mail/workbench/MailRowList.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "app/mail/workbench/MailboxFilterBar.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "core/mail/MailStore.h"
#include "tests/app/Screenshots.h"
#include "tests/app/mail/MailJson.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include <set>

namespace kovalt::test {
namespace {

using mail::Mailbox;

// Runs the mail workbench over a store whose server answers as each test scripts it. serve() sets
// the pages, open() shows the view, and opened() does both and waits for the first refresh to end;
// tests that need the loading or the failing state script the reply themselves and call open().
// One refresh asks for two lists, told apart by include_ads=true, so the request counts grow by
// two. Tests change mail through the store or the served pages and then read the pane, its row
// model or its painted pixels. The pill bar on its own needs no server and is tested without the
// fixture.
class MailReportViewScripted : public StoreTest {
protected:
    void TearDown() override
    {
        // The view is built over the store and the store works with what the base fixture
        // provides, so the view goes before either of them.
        view.reset();
        StoreTest::TearDown();
    }
    void serve(std::vector<nlohmann::json> items, std::vector<nlohmann::json> ads)
    {
        // Both pages are built here and captured by value, because the handler runs after serve()
        // has returned and its arguments are gone.
        const QByteArray ordinary = mailPage(items);
        const QByteArray advertising = mailPage(ads);
        server.on("GET", "/mail", [ordinary, advertising](const ReceivedRequest& r) {
            return FakeReply::json(r.query.contains("include_ads=true") ? advertising : ordinary);
        });
    }
    // Counts the requests for ordinary mail and for ads together, since the test began. To count
    // one step alone, take the number before it and compare.
    std::size_t listRequests() const { return requestsTo("GET", "/mail").size(); }
    void open()
    {
        view = std::make_unique<MailReportView>(store);
        view->resize(1200, 760);
        view->show();
    }
    //! Opened over `items` and `ads`, its first refresh done.
    void opened(std::vector<nlohmann::json> items, std::vector<nlohmann::json> ads = {})
    {
        serve(std::move(items), std::move(ads));
        open();
        // Both halves are needed. Before the first request leaves, isLoading may still be false,
        // and two requests received do not yet mean two answers taken in.
        EXPECT_TRUE(waitUntil([this] { return listRequests() >= 2 && !store.state().isLoading; }));
    }
    MailListPane* pane() const { return view->workbench()->listPane(); }
    mail::MailWorkbenchModel& model() const { return view->workbench()->model(); }
    QString subtitle() const { return pane()->subtitleLabel()->text(); }
    void choose(Mailbox box) { QTest::mouseClick(pane()->filterBar()->pill(box), Qt::LeftButton); }
    void shoot(const QString& name)
    {
        for (const bool dark : {false, true})
            screenshot(view.get(), QStringLiteral("mail"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(1200, 760)});
        // The theme is shared, so the light appearance is set again after the dark picture for the
        // steps that follow.
        Theme::shared().setOverride(Appearance::Light);
    }

    // Declared before the view so that it outlives it, whichever way the fixture ends.
    MailStore store{context()};
    std::unique_ptr<MailReportView> view;
};

TEST(MailboxFilterBarNarrow, ThePillsScrollSidewaysUpToTheLastBadge)
{
    std::vector<MailItem> items;
    for (std::int64_t id = 1; id <= 12; ++id) {
        MailItem m;
        m.id = id;
        // Canvas mail counts for the school pill, so twelve unread ones give the last pill a badge
        // of two digits.
        m.source = QStringLiteral("canvas");
        m.status = QStringLiteral("new");
        items.push_back(m);
    }
    MailboxFilterBar bar;
    bar.setState(mail::Mailbox::all, items);
    bar.resize(220, bar.sizeHint().height());
    bar.show();
    // Lets the pending layout run, as the positions read below mean nothing before it.
    QApplication::processEvents();
    auto* scroll = bar.findChild<QScrollArea*>(QStringLiteral("mailboxPillScroll"));
    MailboxPill* school = bar.pill(mail::Mailbox::school);
    ASSERT_TRUE(scroll && school);
    ASSERT_EQ(school->badgeText(), QStringLiteral("12"));
    // The pill's right edge in the viewport's coordinates, which falls as the row scrolls. In a
    // viewport 220 wide, an edge at 300 means that 80 pixels are still to be scrolled.
    const auto schoolRight = [&] { return school->mapTo(scroll->viewport(), QPoint(school->width(), 0)).x(); };
    EXPECT_GT(schoolRight(), scroll->viewport()->width()) << "the case needs a row wider than the bar";
    EXPECT_GE(scroll->viewport()->height(), school->height()) << "the badge is never cut below";

    // The wheel turns the row: a few notches bring the last badge in whole.
    for (int notch = 0; notch < 10; ++notch) {
        // An angle of -120 is one notch towards the user, in eighths of a degree: 120 / 8 = 15
        // degrees. The turn is purely vertical, so the bar itself has to make a sideways move of
        // it.
        QWheelEvent wheel(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
    }
    EXPECT_LE(schoolRight(), scroll->viewport()->width());
}

TEST_F(MailReportViewScripted, AnEmptyStoreLoadsUnderTheLoadingRowThenShowsTheEmptyInbox)
{
    Gate gate;
    // The gate holds the answers back, so the loading state lasts as long as the checks and the
    // pictures need it.
    server.on("GET", "/mail", gate.hold(FakeReply::json(mailPage({}))));
    open();
    WAIT_TRUE(store.state().isLoading, 5000);
    EXPECT_EQ(subtitle(), QStringLiteral("加载中…"));
    EXPECT_TRUE(pane()->loadingRow()->isVisible());
    EXPECT_FALSE(pane()->headerSpinner()->isVisible()) << "nothing held yet: no header spinner";
    EXPECT_FALSE(pane()->emptyList()->isVisible());
    EXPECT_FALSE(pane()->rowList()->isVisible()) << "no rows and no ads section";
    EXPECT_EQ(view->workbench()->detailColumn()->currentWidget(), view->workbench()->emptyDetail());
    shoot(QStringLiteral("MailReportView-loading"));

    gate.open();
    WAIT_TRUE(!store.state().isLoading, 5000);
    EXPECT_EQ(subtitle(), QStringLiteral("0 封 · 0 封未读"));
    EXPECT_FALSE(pane()->loadingRow()->isVisible());
    ASSERT_TRUE(pane()->emptyList()->isVisible());
    EXPECT_EQ(pane()->emptyTitle()->text(), QStringLiteral("收件箱已清空"));
    EXPECT_EQ(pane()->emptyMessage()->text(), QStringLiteral("后端邮件同步后将显示"));
    EXPECT_EQ(pane()->emptySymbol()->symbol(), QStringLiteral("tray"));
    shoot(QStringLiteral("MailReportView-empty"));

    choose(Mailbox::gmail);
    EXPECT_EQ(subtitle(), QStringLiteral("0 封 · 0 封未读 · Gmail"));
    // An empty mailbox names itself and points to 全部, while an empty 全部 says that the inbox is
    // cleared.
    EXPECT_EQ(pane()->emptyTitle()->text(), QStringLiteral("Gmail 暂无邮件"));
    EXPECT_EQ(pane()->emptyMessage()->text(), QStringLiteral("切到「全部」看其它邮箱"));
    EXPECT_EQ(pane()->emptySymbol()->symbol(), QStringLiteral("envelope"));
}

TEST_F(MailReportViewScripted, HeldMailRefreshesUnderTheHeaderSpinnerAndF5RefreshesAgain)
{
    opened({mailJson(1, "gmail", "new"), mailJson(2, "canvas")});
    // One refresh is two requests, one for the ordinary list and one for the ads.
    ASSERT_EQ(listRequests(), 2u);
    // Mail 2 keeps mailJson's default status, read, so two mails count as one unread.
    EXPECT_EQ(subtitle(), QStringLiteral("2 封 · 1 封未读"));
    EXPECT_FALSE(pane()->headerSpinner()->isVisible());

    Gate gate;
    server.on("GET", "/mail", gate.hold(FakeReply::json(mailPage({mailJson(1, "gmail", "new"), mailJson(2, "canvas")}))));
    view->activateWindow();
    pane()->rowList()->setFocus();
    QAction* refresh = nullptr;
    // The action is found by its shortcut and triggered directly, so the check does not hang on a
    // key press reaching the right window.
    for (QAction* action : pane()->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Refresh))
            refresh = action;
    ASSERT_TRUE(refresh) << "F5 is the pane's refresh action";
    refresh->trigger();
    WAIT_TRUE(store.state().isLoading, 5000);
    EXPECT_EQ(subtitle(), QStringLiteral("2 封 · 1 封未读")) << "counts, not 加载中…, while mail is held";
    EXPECT_TRUE(pane()->headerSpinner()->isVisible());
    EXPECT_TRUE(pane()->rowList()->isVisible());
    EXPECT_EQ(pane()->rows()->rowCount(), 3) << "two rows and the bottom space";

    // A mailbox with none of the held mail, while loading: the loading row, both counts 0.
    choose(Mailbox::qq);
    EXPECT_EQ(subtitle(), QStringLiteral("0 封 · 0 封未读 · QQ"));
    EXPECT_TRUE(pane()->loadingRow()->isVisible());
    EXPECT_FALSE(pane()->emptyList()->isVisible());
    gate.open();
    WAIT_TRUE(!store.state().isLoading, 5000);
    EXPECT_FALSE(pane()->loadingRow()->isVisible());
    EXPECT_TRUE(pane()->emptyList()->isVisible());
    EXPECT_EQ(pane()->emptyTitle()->text(), QStringLiteral("QQ 暂无邮件"));
    // Two requests from the first load and two from the refresh: choosing QQ in between asked the
    // server for nothing.
    EXPECT_EQ(listRequests(), 4u);
}

// The list follows every change of the store's lists, in any mailbox; a refresh bringing the same
// pages only ends loading and leaves the rows as they are.
TEST_F(MailReportViewScripted, TheRowsFollowEveryMarkAndAnUnchangedRefreshLeavesThem)
{
    opened({mailJson(1, "gmail", "new"), mailJson(2, "canvas", "new")});
    server.on("POST", "/mail/1/status", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/mail/2/ad", FakeReply::json(R"({"ok":true})"));
    using Rows = std::vector<std::pair<std::int64_t, QString>>;
    // The pane's ordinary mail as (id, status).
    const auto shown = [this] {
        Rows out;
        // Goes by the row's kind, so the ads header and the space at the bottom do not count as
        // mail.
        for (int i = 0; i < pane()->rows()->rowCount(); ++i) {
            const mail::MailRowsModel::Row& row = pane()->rows()->row(i);
            if (row.kind == mail::MailRowsModel::Kind::Mail)
                out.emplace_back(row.item.id, row.item.status);
        }
        return out;
    };
    const QString fresh = QStringLiteral("new");
    const QString read = QStringLiteral("read");
    choose(Mailbox::gmail);
    EXPECT_EQ(shown(), (Rows{{1, fresh}}));
    // The check follows without a wait, so the row has to change before the server has answered
    // the write.
    store.setStatus(1, read);
    EXPECT_EQ(shown(), (Rows{{1, read}})) << "a status, in a mailbox";
    choose(Mailbox::all);
    EXPECT_EQ(shown(), (Rows{{1, read}, {2, fresh}}));
    store.setAd(2, true);
    EXPECT_EQ(shown(), (Rows{{1, read}})) << "an advertising mark";
    // The writes are finished before the served pages change, so that the refresh below is not
    // mixed with answers still on their way.
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);

    // The backend now lists the mail as marked; its pages again bring nothing new.
    serve({mailJson(1, "gmail", "read")}, {mailJson(2, "canvas", "new")});
    await(store.refresh());
    EXPECT_EQ(shown(), (Rows{{1, read}}));
    int touched = 0;
    // The counters are attached after the first refresh from the new pages, which may still change
    // something. The second refresh brings equal pages and must insert, remove and change no row.
    QObject::connect(pane()->rows(), &QAbstractItemModel::rowsInserted, [&] { ++touched; });
    QObject::connect(pane()->rows(), &QAbstractItemModel::rowsRemoved, [&] { ++touched; });
    QObject::connect(pane()->rows(), &QAbstractItemModel::dataChanged, [&] { ++touched; });
    await(store.refresh());
    EXPECT_FALSE(store.state().isLoading);
    EXPECT_EQ(shown(), (Rows{{1, read}}));
    EXPECT_EQ(touched, 0);
}

// Rows painted once keep their cut texts for the next paints: a mail whose words, summary or
// status change is painted anew all the same, as a list opened afresh paints it.
TEST_F(MailReportViewScripted, ARowPaintsWhatItsMailNowSaysAfterItWasPainted)
{
    // Three mails for three kinds of change: mail 1 changes its status, mail 2 its title and mail
    // 3 its summary.
    nlohmann::json summarised = mailJson(3, "canvas", "new");
    summarised["ai_summary"] = "作业下周截止";
    opened({mailJson(1, "gmail", "new"), mailJson(2, "canvas", "new"), summarised});
    server.on("POST", "/mail/1/status", FakeReply::json(R"({"ok":true})"));
    const auto painted = [this] {
        // Layouts are settled before the grab, since the images are compared pixel by pixel and a
        // late move would count as a difference.
        settleLayouts();
        return pane()->rowList()->viewport()->grab().toImage();
    };
    const QImage before = painted();

    store.setStatus(1, QStringLiteral("read"));
    WAIT_TRUE(client.requestsInFlight() == 0, 5000);
    nlohmann::json retitled = mailJson(2, "canvas", "new");
    retitled["title"] = "Title 2, moved to Friday";
    summarised["ai_summary"] = "作业改到周五截止";
    // Mail 1 is served as read, matching the mark just made, so the refresh does not turn its
    // status back.
    serve({mailJson(1, "gmail", "read"), retitled, summarised}, {});
    await(store.refresh());
    const QImage changed = painted();
    // This proves only that something was painted anew. The comparison with a fresh view below is
    // the strict one: a single stale text in any visible row would break it.
    EXPECT_NE(changed, before);

    // The store is kept and only the view is replaced, so the new list shows the same mail but has
    // painted none of the earlier texts.
    view.reset();
    open();
    WAIT_TRUE(!store.state().isLoading, 5000);
    EXPECT_EQ(changed, painted()) << "as a list that never painted the old texts";
}

TEST_F(MailReportViewScripted, AFailedRefreshShowsTheStoresMessageUntilARetrySucceeds)
{
    // A 403 leaves the user signed in and shows a banner; the rejected token, a 401, has its own
    // test below.
    server.on("GET", "/mail", status(403));
    open();
    WAIT_TRUE(pane()->errorBanner() != nullptr, 5000);
    EXPECT_EQ(pane()->errorBanner()->messageLabel()->text(), store.state().errorMessage.value_or(QString()));
    EXPECT_EQ(pane()->errorBanner()->messageLabel()->text(), QStringLiteral("无权限"));
    EXPECT_EQ(pane()->errorBanner()->retryButton()->text(), QStringLiteral("重试"));
    // With plain text, markup inside a message would show as its characters.
    EXPECT_EQ(pane()->errorBanner()->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(pane()->emptyList()->isVisible());
    shoot(QStringLiteral("MailReportView-error"));

    // Taken before the retry, so that its two requests are counted apart from those of the failed
    // load.
    const std::size_t before = listRequests();
    serve({mailJson(1)}, {});
    QTest::mouseClick(pane()->errorBanner()->retryButton(), Qt::LeftButton);
    WAIT_TRUE(pane()->errorBanner() == nullptr, 5000);
    EXPECT_EQ(listRequests(), before + 2);
    EXPECT_FALSE(store.state().errorMessage.has_value());
    EXPECT_EQ(subtitle(), QStringLiteral("1 封 · 0 封未读"));
}

TEST_F(MailReportViewScripted, ARejectedTokenSignsOutThroughTheStore)
{
    int signOuts = 0;
    // Set before the view opens, because the very first refresh is the one that gets rejected.
    store.setOnAuthFailure([&](const AuthFailure&) { ++signOuts; });
    server.on("GET", "/mail", status(401, "Not authenticated"));
    open();
    WAIT_TRUE(signOuts == 1, 5000);
    // Both pages are answered with 401. Waiting for loading to end lets the second rejection
    // arrive too, so the last check can show that two rejections make one sign-out.
    WAIT_TRUE(!store.state().isLoading, 5000);
    // The two pages go out at once; neither is tried again after the rejection.
    std::set<QByteArray> pages;
    // The two pages differ in their query, and insert() reports false for a query already in the
    // set, which is how a repeated request shows.
    for (const auto& request : requestsTo("GET", "/mail"))
        EXPECT_TRUE(pages.insert(request.query).second) << request.query.constData() << " was asked twice";
    EXPECT_EQ(signOuts, 1);
}

TEST_F(MailReportViewScripted, OutsideTextStaysOnItsLinePlainAndInsideItsRow)
{
    // 2500 + 1 + 2500 characters with a line break in the middle, far wider than any row here.
    const std::string longLine = std::string(2500, 'W') + "\n" + std::string(2500, 'x');
    nlohmann::json longOne = mailJson(1, "gmail", "new");
    longOne["sender"] = longLine;
    longOne["title"] = "第一行\n第二行\r\n" + longLine;
    longOne["kind"] = std::string(200, 'k');
    longOne["status"] = std::string(200, 's');
    nlohmann::json emoji = mailJson(2, "qq");
    emoji["sender"] = "😀 Emoji Club";
    emoji["ai_summary"] = "<b>粗体</b><script>alert(1)</script> <img src=\"http://x/t.png\">";
    emoji["ai_analyzed"] = true;
    opened({longOne, emoji});

    mail::MailRowsModel* rows = pane()->rows();
    ASSERT_EQ(rows->rowCount(), 3);
    const double width = pane()->rowList()->viewport()->width();
    // The texts are cut for the width that the list has at this moment, so the geometry is taken
    // from the live viewport.
    const mail::MailRowGeometry g = mail::mailRowGeometry(width);
    const MailItem& first = rows->row(0).item;
    const mail::MailRowTexts t = mail::mailRowTexts(first, first.relativeTimeLabel(clock), g);
    for (const QString& line : {t.sender, t.title}) {
        EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r')) << "one line";
        EXPECT_TRUE(line.endsWith(QChar(0x2026))) << "cut by the toolkit";
    }
    // Each break turns into one space, and \r\n counts as one break: "第一行\n第二行\r\n" becomes "第一行
    // 第二行 ".
    EXPECT_TRUE(t.title.startsWith(QStringLiteral("第一行 第二行 ")));
    // mailJson puts the arrival at 09:00 UTC on 2026-03-09, so the fixture's clock stands about 13
    // hours after that.
    EXPECT_EQ(t.age, QStringLiteral("13 小时前")) << "the age keeps its place";
    // The sender and the age share a line, and the age's width is taken off first. On a line of
    // 300 with an age of 60, the sender may take 240 at most.
    EXPECT_LE(QFontMetricsF(Fonts::ui(ds::fontCallout, QFont::Medium)).horizontalAdvance(t.sender),
              g.senderLine.width() - QFontMetricsF(Fonts::figures(ds::fontCaption)).horizontalAdvance(t.age));
    // A kind or status that the app does not know becomes the chip's text as it came, with all 200
    // characters.
    EXPECT_EQ(mail::rowChips(first).kind->text, QString(200, u'k'));
    EXPECT_EQ(mail::rowChips(first).status.text, QString(200, u's'));

    const MailItem& second = rows->row(1).item;
    const mail::MailRowTexts e = mail::mailRowTexts(second, second.relativeTimeLabel(clock), g);
    // Nine characters: three for <b>, two for 粗体 and four for </b>.
    EXPECT_EQ(e.summaryLine1.left(9), QStringLiteral("<b>粗体</b>")) << "markup shows as its text";
    EXPECT_EQ(mail::avatarIndex(second.sender), 4);
    // The emoji takes two UTF-16 units, so the initial has to be a whole code point; the first
    // QChar alone would be half a character.
    EXPECT_EQ(mail::avatarInitial(second.sender), QString::fromUtf8("😀"));
    EXPECT_TRUE(rows->data(rows->index(1), Qt::AccessibleTextRole).toString().contains(QStringLiteral("<script>")));

    // Every row is as tall as the others, whatever its text.
    const QRect a = pane()->rowList()->visualRect(rows->index(0));
    const QRect b = pane()->rowList()->visualRect(rows->index(1));
    EXPECT_EQ(a.height(), b.height());
    EXPECT_EQ(a.width(), pane()->rowList()->viewport()->width()) << "nothing pushes a row wider than the list";
    shoot(QStringLiteral("MailReportView-bad-input"));
}

//! The rows of the ads section's mail now listed.
int listedAdRows(const mail::MailRowsModel& rows)
{
    int n = 0;
    for (int i = 0; i < rows.rowCount(); ++i)
        n += rows.row(i).kind == mail::MailRowsModel::Kind::Ad ? 1 : 0;
    return n;
}

// The position of the ads header, or -1 when the list has no ads section.
int adsHeaderIndex(const mail::MailRowsModel& rows)
{
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.row(i).kind == mail::MailRowsModel::Kind::AdsHeader)
            return i;
    return -1;
}

TEST_F(MailReportViewScripted, TheAdsSectionFadesItsMailInAndOutToItsStaticStates)
{
    opened({mailJson(1)}, {asAd(mailJson(7)), asAd(mailJson(8))});
    mail::MailRowList* list = pane()->rowList();
    const mail::MailRowsModel& rows = *pane()->rows();
    // Each pass opens the section and closes it again, so the second starts from the same closed
    // state as the first.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        // The ads are listed below their header, so this index holds while the section opens and
        // closes.
        const int header = adsHeaderIndex(rows);
        ASSERT_GE(header, 0);

        list->activate(header);
        EXPECT_TRUE(model().showAds());
        EXPECT_TRUE(rows.row(header).open) << "the header turns at once";
        // Both ad rows are in the model as soon as the section opens; what takes time is
        // adsShown() rising to 1.0.
        EXPECT_EQ(listedAdRows(rows), 2);
        if (animated) {
            EXPECT_LT(list->adsShown(), 1.0) << "fading in";
            ASSERT_TRUE(waitUntil([&] { return list->adsShown() == 1.0; }));
        }
        EXPECT_EQ(list->adsShown(), 1.0);

        list->activate(header);
        EXPECT_FALSE(model().showAds());
        EXPECT_FALSE(rows.row(header).open);
        if (animated) {
            EXPECT_EQ(listedAdRows(rows), 2) << "the mail stays while it fades out";
            // Closing works the other way round from opening: the fade comes first, and the rows
            // leave the model when it is over.
            ASSERT_TRUE(waitUntil([&] { return listedAdRows(rows) == 0; }));
        }
        EXPECT_EQ(listedAdRows(rows), 0);
        EXPECT_EQ(list->adsShown(), 0.0);
    }
}

TEST_F(MailReportViewScripted, AChosenPillTakesTheTintOverFromTheLastOne)
{
    opened({mailJson(1, "gmail", "new"), mailJson(2, "qq", "new")});
    MailboxFilterBar* bar = pane()->filterBar();
    MailboxPill* all = bar->pill(Mailbox::all);
    MailboxPill* gmail = bar->pill(Mailbox::gmail);
    EXPECT_EQ(all->tint(), 1.0);
    EXPECT_EQ(gmail->tint(), 0.0);
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        choose(Mailbox::gmail);
        EXPECT_EQ(model().mailbox(), Mailbox::gmail) << "the list follows at once";
        if (animated) {
            // Right after the click both pills are on their way, the new one not yet full and the
            // old one not yet empty.
            EXPECT_LT(gmail->tint(), 1.0);
            EXPECT_GT(all->tint(), 0.0);
            // Waits for both ends together, since one tint may arrive a frame before the other.
            ASSERT_TRUE(waitUntil([&] { return gmail->tint() == 1.0 && all->tint() == 0.0; }));
        }
        EXPECT_EQ(gmail->tint(), 1.0);
        EXPECT_EQ(all->tint(), 0.0);
        EXPECT_TRUE(gmail->isChecked());
        EXPECT_FALSE(all->isChecked());

        // Going back to 全部 also restores the state from which the next pass starts.
        choose(Mailbox::all);
        if (animated) {
            ASSERT_TRUE(waitUntil([&] { return all->tint() == 1.0 && gmail->tint() == 0.0; }));
        }
        EXPECT_EQ(all->tint(), 1.0);
        EXPECT_EQ(gmail->tint(), 0.0);
    }
}

} // namespace
} // namespace kovalt::test
