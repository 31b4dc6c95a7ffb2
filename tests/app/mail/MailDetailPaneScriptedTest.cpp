// SPDX-License-Identifier: MIT
// The mail detail pane against a scripted server, which also plays the remote sites a mail points
// at: the skeleton, the error card and its retry, silent reloads of a cached mail, refused writes,
// the remote-content permission, links, and hostile or broken mail HTML.
// Waits are bounded for a shard under the sanitizers beside others on two busy cores, where work
// takes many times what it takes on a quiet machine.
#include "app/kit/html/HtmlPolicy.h"
#include "app/kit/html/HtmlView.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/MailChips.h"
#include "app/mail/MailStates.h"
#include "app/mail/detail/MailBodyView.h"
#include "app/mail/detail/MailDetailPane.h"
#include "app/mail/workbench/MailListPane.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "core/mail/MailStore.h"
#include "standin/DemoSeedParts.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/HtmlViewProbe.h"
#include "tests/app/mail/MailJson.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

constexpr QRgb kMarker = 0xff00c853;  // painted by every test mail: the document is on screen
constexpr QRgb kRemote = 0xff1e88e5;  // the remote image

const QString kMarkerBox = QStringLiteral("<div style=\"width:120px;height:24px;background:#00c853\"></div>");

//! A mail in full: read, with `html` (none: plain text) and no analysis unless given.
nlohmann::json detailJson(std::int64_t id, std::optional<QString> html, const std::string& status = "read")
{
    nlohmann::json mail = mailJson(id, "gmail", status);
    mail.erase("importance_score");
    mail.erase("ai_analyzed");
    if (html)
        mail["html_body"] = html->toStdString();
    return mail;
}

nlohmann::json analysed(nlohmann::json mail, bool actionRequired)
{
    mail["ai_analysis"] = {{"summary", "本期讲 WebEngine 加固，附两篇文档。"},
                           {"type", "newsletter"},
                           {"action_required", actionRequired},
                           {"priority", "low"}};
    return mail;
}

class MailDetailPaneScripted : public StoreTest {
protected:
    void SetUp() override
    {
        FakeReply image;
        image.body = pngOf(kRemote, 120);
        image.contentType = "image/png";
        for (const char* path : {"/newsletter/banner.png", "/second.png", "/bg.png", "/base/b.png"})
            server.on("GET", path, image);
        FakeReply sheet;
        sheet.body = "p { color: #123456; }";
        sheet.contentType = "text/css";
        for (const char* path : {"/newsletter/style.css", "/import.css"})
            server.on("GET", path, sheet);
    }
    void TearDown() override
    {
        workbench.reset();
        pane.reset();
        StoreTest::TearDown();
    }
    void serveDetail(std::int64_t id, const nlohmann::json& mail)
    {
        server.on("GET", "/mail/" + QByteArray::number(id), FakeReply::json(QByteArray::fromStdString(mail.dump())));
    }
    void open()
    {
        pane = std::make_unique<MailDetailPane>(store);
        pane->resize(860, 900);
        pane->show();
        pane->bodyView()->htmlView()->setOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openerTakesLinks;
        });
    }
    void select(std::int64_t id) { pane->setMailId(id); }
    //! Selected, and shown once its document has been painted.
    void showPainted(std::int64_t id)
    {
        select(id);
        WAIT_TRUE(store.detailCache().contains(id), 60000);
        WAIT_TRUE(html()->page(), 30000);
        ASSERT_TRUE(waitPainted(html(), kMarker, milliseconds(40000))) << "the mail was not painted";
    }
    MailHTMLView* html() const { return pane->bodyView()->htmlView(); }
    //! The shown document's text once it has loaded. A busy engine can paint the document before
    //! its load ends, and asked then it answers with no text: so the question is asked again.
    std::optional<QString> plainText()
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (!waitUntil([&] { return !html()->isLoading(); }, milliseconds(10000)))
                return std::nullopt;
            auto answer = std::make_shared<std::optional<QString>>();
            html()->page()->toPlainText([answer](const QString& plain) { *answer = plain; });
            if (!waitUntil([&] { return answer->has_value(); }, milliseconds(10000)))
                return std::nullopt;
            if (!(*answer)->isEmpty())
                return *answer;
            QTest::qWait(200);
        }
        return std::nullopt;
    }
    QStringList buttons() const
    {
        QStringList out;
        if (pane->actionBar())
            for (const MailActionButton* b : pane->actionBar()->buttons())
                out << b->text();
        return out;
    }
    void press(const QString& label)
    {
        for (MailActionButton* b : pane->actionBar()->buttons())
            if (b->text() == label) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << label.toStdString();
    }
    //! Requests that are not the backend's own.
    std::vector<QByteArray> remoteRequests() const
    {
        std::vector<QByteArray> out;
        for (const ReceivedRequest& r : server.requests())
            if (!r.path.startsWith("/mail") && !r.path.startsWith("/auth"))
                out.push_back(r.path);
        return out;
    }
    //! Nothing more from the document reaches the server for a while.
    void expectNoMoreRemote(std::size_t already = 0)
    {
        EXPECT_FALSE(waitUntil([&] { return remoteRequests().size() > already; }, milliseconds(1500)))
            << "unexpected " << remoteRequests().back().toStdString();
    }
    void shoot(const QString& name)
    {
        // The view takes its page's height once the page has loaded: shoot once it has, and the
        // card holds the view at that height, or the card is caught half-way.
        if (html()->isVisible() && html()->page()) {
            WAIT_TRUE(html()->heightSettled(), 60000);
            // A new height climbs the layouts one parent per pass.
            WAIT_TRUE(pane->bodyView()->rect().contains(html()->geometry()), 30000);
        }
        for (const bool dark : {false, true})
            screenshot(pane.get(), QStringLiteral("mail"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, QSize(860, 900)});
        Theme::shared().setOverride(Appearance::Light);
    }

    MailStore store{context()};
    std::unique_ptr<MailDetailPane> pane;
    std::unique_ptr<MailReportView> workbench;
    std::vector<QUrl> opened;
    //! What the opener answers: false stands for a desktop without a browser.
    bool openerTakesLinks = true;
};

TEST_F(MailDetailPaneScripted, FirstOpenShowsTheSkeletonAndAFailureTheErrorWhoseRetryLoadsAgain)
{
    Gate first;
    server.on("GET", "/mail/4", first.hold(status(500)));
    open();
    select(4);
    EXPECT_TRUE(pane->skeleton()->isVisible());
    EXPECT_FALSE(pane->bodyView()->isVisible());
    shoot(QStringLiteral("MailDetailPane-skeleton"));

    first.open();
    WAIT_TRUE(pane->errorCard() && pane->errorCard()->isVisible(), 30000);
    EXPECT_FALSE(pane->skeleton()->isVisible());
    EXPECT_EQ(pane->errorCard()->messageLabel()->text(), store.detailErrorById().at(4));
    EXPECT_FALSE(pane->errorCard()->messageLabel()->text().isEmpty());
    shoot(QStringLiteral("MailDetailPane-error"));

    Gate second;
    server.on("GET", "/mail/4", second.hold(FakeReply::json(QByteArray::fromStdString(detailJson(4, std::nullopt).dump()))));
    QTest::mouseClick(pane->errorCard()->retryButton(), Qt::LeftButton);
    WAIT_TRUE(pane->skeleton()->isVisible(), 30000);
    EXPECT_TRUE(!pane->errorCard() || !pane->errorCard()->isVisible()) << "loading comes before the old error";
    second.open();
    WAIT_TRUE(pane->header() && pane->header()->isVisible(), 30000);
    EXPECT_FALSE(pane->skeleton()->isVisible());
    EXPECT_EQ(requestsTo("GET", "/mail/4").size(), 2u);
}

TEST_F(MailDetailPaneScripted, ACachedMailShowsAtOnceAndAFailedSilentReloadKeepsIt)
{
    serveDetail(1, detailJson(1, QStringLiteral("<p>一</p>")));
    serveDetail(2, detailJson(2, std::nullopt));
    open();
    select(1);
    WAIT_TRUE(pane->header(), 30000);
    select(2);
    WAIT_TRUE(store.detailCache().contains(2), 30000);

    Gate reload;
    server.on("GET", "/mail/1", reload.hold(status(503)));
    select(1);
    ASSERT_TRUE(pane->header()) << "the cached mail, before the reload answers";
    EXPECT_FALSE(pane->skeleton()->isVisible());
    reload.open();
    WAIT_TRUE(store.detailErrorById().contains(1), 30000);
    EXPECT_TRUE(pane->header() && pane->header()->isVisible());
    EXPECT_TRUE(!pane->errorCard() || !pane->errorCard()->isVisible()) << "no message for a failed silent reload";
    EXPECT_EQ(requestsTo("GET", "/mail/1").size(), 2u);
}

TEST_F(MailDetailPaneScripted, ARefusedStatusWriteIsUndoneAndTheListsBannerSaysWhy)
{
    server.on("GET", "/mail", FakeReply::json(mailPage({mailJson(3, "gmail", "snoozed")})));
    serveDetail(3, detailJson(3, std::nullopt, "snoozed"));
    Gate refused;
    server.on("POST", "/mail/3/status", refused.hold(status(500)));
    workbench = std::make_unique<MailReportView>(store);
    workbench->resize(1200, 900);
    workbench->show();
    WAIT_TRUE(!store.items().empty(), 30000);
    workbench->workbench()->model().select(3);
    pane.reset(); // the workbench's own pane from here on
    MailDetailPane* detail = workbench->workbench()->detailPane();
    WAIT_TRUE(detail->actionBar(), 30000);
    auto labels = [detail] {
        QStringList out;
        for (const MailActionButton* b : detail->actionBar()->buttons())
            out << b->text();
        return out;
    };
    EXPECT_EQ(labels(), (QStringList{"完成", "归档", "标为广告"})) << "an unknown status offers no 标为已读";

    QTest::mouseClick(detail->actionBar()->buttons().front(), Qt::LeftButton);
    EXPECT_EQ(labels(), (QStringList{"归档", "标为广告"}));
    EXPECT_EQ(detail->header()->findChild<MailStatusDot*>()->face().text, QStringLiteral("完成"));
    WAIT_TRUE(received("POST", "/mail/3/status"), 30000);
    refused.open();
    WAIT_TRUE(store.state().errorMessage.has_value(), 30000);
    WAIT_EQ(labels(), (QStringList{"完成", "归档", "标为广告"}), 30000);
    EXPECT_EQ(detail->header()->findChild<MailStatusDot*>()->face().text, QStringLiteral("snoozed"));
    MailListPane* list = workbench->workbench()->listPane();
    WAIT_TRUE(list->errorBanner() && list->errorBanner()->isVisible(), 30000);
    EXPECT_EQ(list->errorBanner()->messageLabel()->text(), *store.state().errorMessage);
}

TEST_F(MailDetailPaneScripted, TheAdvertisingButtonTurnsAtOnceAndBackWhenRefused)
{
    nlohmann::json ad = detailJson(5, std::nullopt, "new");
    ad["is_ad"] = true;
    serveDetail(5, ad);
    Gate refused;
    server.on("POST", "/mail/5/ad", refused.hold(status(500)));
    open();
    select(5);
    WAIT_TRUE(pane->actionBar(), 30000);
    EXPECT_EQ(buttons(), (QStringList{"标为已读", "完成", "归档", "取消屏蔽"}));
    EXPECT_EQ(pane->actionBar()->buttons().back()->face().icon, QStringLiteral("slash.circle.fill"));

    press(QStringLiteral("取消屏蔽"));
    EXPECT_EQ(buttons(), (QStringList{"标为已读", "完成", "归档", "标为广告"}));
    WAIT_TRUE(received("POST", "/mail/5/ad"), 30000);
    EXPECT_EQ(firstRequestTo("POST", "/mail/5/ad").body, R"({"is_ad":false})");
    refused.open();
    WAIT_EQ(buttons(), (QStringList{"标为已读", "完成", "归档", "取消屏蔽"}), 30000);
}

TEST_F(MailDetailPaneScripted, RemoteContentWaitsForThePermissionWhichGoesWithTheMail)
{
    const QString base = server.baseUrl().toString();
    serveDetail(1, analysed(detailJson(1, kMarkerBox + QString::fromStdString(standin::demo::demoNewsletterHtml(base.toStdString())), "new"), true));
    serveDetail(2, detailJson(2, kMarkerBox + QStringLiteral("<img src=\"%1/second.png\" width=\"120\" height=\"120\">").arg(base)));
    open();
    ASSERT_NO_FATAL_FAILURE(showPainted(1));
    EXPECT_TRUE(pane->bodyView()->remoteButton()->isVisible());
    expectNoMoreRemote();
    EXPECT_TRUE(remoteRequests().empty()) << "no image, style sheet or frame before the permission";
    EXPECT_NE(html()->page()->title(), QStringLiteral("ran")) << "the script does not run";
    // Nor does its text show: the page reads as the newsletter's own text.
    const std::optional<QString> text = plainText();
    ASSERT_TRUE(text) << "the page gave no text";
    EXPECT_TRUE(text->contains(QStringLiteral("本期聊聊"))) << text->toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("document.title"))) << text->toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("脚本运行了"))) << text->toStdString();
    EXPECT_FALSE(paints(rendered(html()), kRemote));
    shoot(QStringLiteral("MailDetailPane-html"));

    QTest::mouseClick(pane->bodyView()->remoteButton(), Qt::LeftButton);
    EXPECT_FALSE(pane->bodyView()->remoteButton()->isVisible());
    ASSERT_TRUE(waitPainted(html(), kRemote, milliseconds(15000))) << "the remote image was not painted";
    EXPECT_EQ(requestsTo("GET", "/newsletter/banner.png").size(), 1u);
    EXPECT_EQ(requestsTo("GET", "/newsletter/style.css").size(), 1u);
    EXPECT_FALSE(received("GET", "/newsletter/frame.html")) << "a frame is a navigation: never";
    EXPECT_NE(html()->page()->title(), QStringLiteral("ran"));
    shoot(QStringLiteral("MailDetailPane-html-remote"));

    const std::size_t before = remoteRequests().size();
    ASSERT_NO_FATAL_FAILURE(showPainted(2));
    EXPECT_TRUE(pane->bodyView()->remoteButton()->isVisible());
    EXPECT_FALSE(html()->coordinator().allowRemote);
    expectNoMoreRemote(before);
    EXPECT_FALSE(received("GET", "/second.png"));
}

TEST_F(MailDetailPaneScripted, APlainTextMailShowsTheNoticeAndAnEmptyBodyAnEmptyDocument)
{
    serveDetail(1, detailJson(1, std::nullopt));
    serveDetail(2, detailJson(2, QString()));
    open();
    select(1);
    WAIT_TRUE(pane->header(), 30000);
    EXPECT_TRUE(pane->bodyView()->showsPlainTextNotice());
    EXPECT_FALSE(html()->isVisible());
    EXPECT_EQ(html()->page(), nullptr) << "no web engine for a plain-text mail";
    EXPECT_TRUE(pane->bodyView()->remoteButton()->isVisible());
    EXPECT_EQ(pane->aiCard()->findChild<KitLabel*>()->text(), QStringLiteral("AI 暂无分析（重开邮件可重试）"));
    shoot(QStringLiteral("MailDetailPane-plain"));
    QTest::mouseClick(pane->bodyView()->remoteButton(), Qt::LeftButton);
    EXPECT_FALSE(pane->bodyView()->remoteButton()->isVisible());

    select(2);
    WAIT_TRUE(store.detailCache().contains(2), 30000);
    EXPECT_FALSE(pane->bodyView()->showsPlainTextNotice());
    EXPECT_TRUE(html()->isVisible());
    EXPECT_EQ(html()->lastLoadedHtml(), html::mailDocument({}));
    EXPECT_TRUE(pane->bodyView()->remoteButton()->isVisible()) << "another mail: the permission is off again";
}

// The view is as high as its mail, from 300 to 600 px, and then keeps its height: the page's sizes
// arrive late, and following each of them back and forth had the view (and the pane under it)
// bouncing between two heights for as long as the mail was open.
TEST_F(MailDetailPaneScripted, TheViewTakesEachMailsHeightAndKeepsIt)
{
    struct Case {
        const char* name;
        QString body;
        int least;
        int most;
    };
    const auto box = [](int height) { return QStringLiteral("<div style=\"height:%1px\"></div>").arg(height); };
    // The page's margins (12 px above and below) and the marker box (24 px) come with every mail.
    const std::vector<Case> cases{
        {"taller than the least", box(420), 12 + 24 + 420 + 12, MailHTMLView::kMaxHeight - 1},
        {"longer than the most", box(2000), MailHTMLView::kMaxHeight, MailHTMLView::kMaxHeight},
        // The sizes of the long mail before are not this one's.
        {"short after a long one", box(100), MailHTMLView::kMinHeight, MailHTMLView::kMinHeight},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        serveDetail(std::int64_t(i + 1), detailJson(std::int64_t(i + 1), kMarkerBox + cases[i].body));
    open();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ASSERT_NO_FATAL_FAILURE(showPainted(std::int64_t(i + 1))) << c.name;
        // Sizes the page measured for the mail before may come first: wait for this one's.
        WAIT_TRUE(html()->heightSettled() && html()->height() >= c.least, 60000);
        const int settled = html()->height();
        EXPECT_LE(settled, c.most) << c.name;
        EXPECT_FALSE(waitUntil([&] { return html()->height() != settled; }, milliseconds(2000)))
            << c.name << ": the view went on from " << settled << " to " << html()->height();
    }
}

// A long mail stands at its height as soon as its text is laid out, not only once all of it has
// loaded: until then the reader saw a 300 px box with a scroll bar. Its picture, at the end, is held
// back here, so the load cannot end before the test lets it.
TEST_F(MailDetailPaneScripted, TheViewGrowsWithAMailThatHasNotLoadedYet)
{
    Gate picture;
    FakeReply image;
    image.body = pngOf(kRemote, 120);
    image.contentType = "image/png";
    server.on("GET", "/held.png", picture.hold(image));
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("<p>本周精选 weekly digest 第 %1 段</p>").arg(i);
    serveDetail(1, detailJson(1, kMarkerBox + text +
                                     QStringLiteral("<img src=\"%1/held.png\" width=\"120\" height=\"120\">")
                                         .arg(server.baseUrl().toString())));
    open();
    ASSERT_NO_FATAL_FAILURE(showPainted(1));
    QTest::mouseClick(pane->bodyView()->remoteButton(), Qt::LeftButton);
    WAIT_TRUE(received("GET", "/held.png"), 30000);

    WAIT_EQ(html()->height(), MailHTMLView::kMaxHeight, 60000);
    EXPECT_TRUE(html()->isLoading()) << "the picture is still held";
    EXPECT_FALSE(html()->heightSettled());

    picture.open();
    WAIT_TRUE(html()->heightSettled(), 60000);
    EXPECT_EQ(html()->height(), MailHTMLView::kMaxHeight);
}

TEST_F(MailDetailPaneScripted, ALinkNoBrowserCouldOpenIsSaidOnThePageUntilAnotherMail)
{
    const QString link = QStringLiteral("https://example.invalid/offer");
    serveDetail(1, detailJson(1, QStringLiteral("<a href=\"%1\" style=\"display:block;width:300px;height:200px;"
                                                "background:#00c853\">x</a>").arg(link) + kMarkerBox));
    serveDetail(2, detailJson(2, kMarkerBox));
    open();
    openerTakesLinks = false;
    ASSERT_NO_FATAL_FAILURE(showPainted(1));
    KitLabel* note = pane->bodyView()->linkNote();
    EXPECT_FALSE(note->isVisibleTo(pane.get()));
    QTest::mouseClick(html()->webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    WAIT_EQ(opened.size(), std::size_t(1), 10000);
    WAIT_TRUE(note->isVisibleTo(pane.get()), 5000);
    EXPECT_EQ(note->text(), QStringLiteral("没有可用的浏览器，链接未能打开：") + link);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);

    ASSERT_NO_FATAL_FAILURE(showPainted(2));
    EXPECT_FALSE(note->isVisibleTo(pane.get())) << "another mail starts without it";
}

struct LinkCase {
    const char* name;
    const char* href;
    bool opened;
};

class MailDetailPaneLinks : public MailDetailPaneScripted, public ::testing::WithParamInterface<LinkCase> {};

// The link under test fills the top of the mail; a probe link below it is clicked next, so once the
// probe reached the opener the first click has been dealt with too.
TEST_P(MailDetailPaneLinks, GoOutsideOrNowhereAndTheMailStays)
{
    const LinkCase& c = GetParam();
    const QUrl probe(QStringLiteral("https://example.invalid/probe"));
    const QString body = QStringLiteral("<a href=\"%1\" style=\"display:block;width:300px;height:200px;background:#00c853\">x</a>"
                                        "<a href=\"%2\" style=\"display:block;width:300px;height:60px\">probe</a>"
                                        "<iframe src=\"%3/frame.html\" width=\"200\" height=\"40\"></iframe>")
                             .arg(QString::fromUtf8(c.href), probe.toString(), server.baseUrl().toString());
    serveDetail(1, detailJson(1, body));
    open();
    ASSERT_NO_FATAL_FAILURE(showPainted(1));
    QWidget* surface = html()->webView()->focusProxy();
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, 12 + 200 + 30));

    WAIT_EQ(opened.size(), std::size_t(c.opened ? 2 : 1), 60000);
    QStringList reached;
    for (const QUrl& url : opened)
        reached << url.toString().toLower();
    EXPECT_TRUE(reached.contains(probe.toString()));
    if (c.opened) {
        EXPECT_TRUE(reached.contains(QString::fromUtf8(c.href).toLower())) << reached.join(u' ').toStdString();
    }
    EXPECT_TRUE(paints(rendered(html()), kMarker)) << "the mail stays";
    EXPECT_EQ(html()->page()->url().scheme(), HtmlView::documentScheme());
    EXPECT_NE(html()->page()->title(), QStringLiteral("ran"));
    EXPECT_TRUE(remoteRequests().empty()) << "the frame's address is never reached";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MailDetailPaneLinks,
                         ::testing::Values(LinkCase{"https", "https://example.invalid/a?b=1", true},
                                           LinkCase{"upperCaseHttps", "HTTPS://example.invalid/up", true},
                                           LinkCase{"mailto", "mailto:editor@example.invalid", true},
                                           LinkCase{"javascript", "javascript:document.title='ran'", false},
                                           LinkCase{"file", "file:///etc/hostname", false},
                                           LinkCase{"dataHtml", "data:text/html,<title>ran</title>", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostileCase {
    const char* name;
    const char* body;
    const char* reachedOnceAllowed; //!< the one http address the mail may reach once allowed; "" for none
};

class MailDetailPaneHostile : public MailDetailPaneScripted, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(MailDetailPaneHostile, LoadsAndNavigatesNothingWhileOffAndOnlyHttpOnceOn)
{
    const HostileCase& c = GetParam();
    const QString body = QString::fromUtf8(c.body).replace(QStringLiteral("{server}"), server.baseUrl().toString());
    serveDetail(1, detailJson(1, kMarkerBox + body));
    open();
    ASSERT_NO_FATAL_FAILURE(showPainted(1));
    expectNoMoreRemote();
    EXPECT_TRUE(remoteRequests().empty()) << c.name;
    EXPECT_EQ(html()->page()->url().scheme(), HtmlView::documentScheme()) << c.name;

    QTest::mouseClick(pane->bodyView()->remoteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitPainted(html(), kMarker, milliseconds(15000))) << c.name;
    const std::size_t wanted = *c.reachedOnceAllowed ? 1 : 0;
    if (wanted)
        WAIT_EQ(remoteRequests().size(), wanted, 60000);
    expectNoMoreRemote(wanted);
    if (wanted) {
        EXPECT_EQ(remoteRequests().front(), QByteArray(c.reachedOnceAllowed)) << c.name;
    }
    EXPECT_EQ(html()->page()->url().scheme(), HtmlView::documentScheme()) << c.name;
    EXPECT_NE(html()->page()->title(), QStringLiteral("ran")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MailDetailPaneHostile,
    ::testing::Values(
        HostileCase{"ownDocument", "<html><head><title>own</title></head><body><p>自带文档</p></body></html>", ""},
        HostileCase{"baseHref", "<base href=\"{server}/base/\"><img src=\"b.png\" width=\"20\" height=\"20\">", "/base/b.png"},
        HostileCase{"metaRefresh", "<meta http-equiv=\"refresh\" content=\"0;url={server}/refresh\">", ""},
        HostileCase{"form", "<form action=\"{server}/form\" method=\"post\"><input name=\"q\" value=\"x\" autofocus>"
                            "<button>go</button></form>", ""},
        HostileCase{"cssImport", "<style>@import url(\"{server}/import.css\");</style><p>x</p>", "/import.css"},
        HostileCase{"cssBackground", "<div style=\"background:url({server}/bg.png);width:50px;height:50px\"></div>", "/bg.png"},
        HostileCase{"fileImage", "<img src=\"file:///etc/hostname\" width=\"20\" height=\"20\">", ""},
        HostileCase{"brokenMarkup", "<table><tr><td>1<td><b>2</table></i></div><p>未闭合 <b>粗体 <a href=", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailDetailPaneScripted, AThreeMegabyteNewsletterShowsInFull)
{
    // The title stands at the very end: it is set only once the whole document was read.
    QString body = kMarkerBox;
    const QString paragraph = QStringLiteral("<p>本周精选 weekly digest 第 %1 段</p>");
    for (qsizetype bytes = 0, n = 0; bytes < 3 * 1024 * 1024; ++n) {
        const QString next = paragraph.arg(n);
        body += next;
        bytes += next.toUtf8().size();
    }
    body += QStringLiteral("<title>读到末尾</title>");
    ASSERT_GT(html::mailDocument(body).toUtf8().size(), 3 * 1024 * 1024);
    serveDetail(1, detailJson(1, body));
    open();
    ASSERT_NO_FATAL_FAILURE(showPainted(1));
    // Under the load of a whole test run the engine took over 30 s to read it all.
    WAIT_EQ(html()->page()->title(), QStringLiteral("读到末尾"), 90000);
    EXPECT_EQ(html()->page()->url().scheme(), HtmlView::documentScheme());
    WAIT_TRUE(html()->heightSettled(), 60000);
    EXPECT_EQ(html()->height(), MailHTMLView::kMaxHeight) << "a long mail scrolls inside its 600 px";
}

} // namespace
} // namespace kovalt::test
