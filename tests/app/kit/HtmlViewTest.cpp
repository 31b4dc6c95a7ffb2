// SPDX-License-Identifier: MIT
#include "app/kit/html/HtmlPolicy.h"
#include "app/kit/html/HtmlView.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/kit/HtmlViewProbe.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kovalt {
namespace {

using test::FakeReply;
using test::FakeServer;
using test::paints;
using test::rendered;
using test::waitUntil;

constexpr QRgb kMarker = 0xff00c853; // drawn by the documents: the page has been painted
constexpr QRgb kHostile = 0xffff0000; // what a refused script, style sheet or image would paint

//! A document whose first box is painted in the marker colour.
QString markedDocument(const QString& head, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">%1</head><body style=\"margin:0\">"
                          "<div style=\"width:120px;height:40px;background:#00c853\"></div>%2</body></html>")
        .arg(head, body);
}

QByteArray redPng()
{
    return test::pngOf(kHostile);
}

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(600, 400);
        view.setOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        FakeReply image;
        image.body = redPng();
        image.contentType = "image/png";
        // Cacheable: a view that loaded it once must still not show it where remote content is off.
        image.headers.push_back({"Cache-Control", "public, max-age=3600"});
        server.on("GET", "/red.png", image);
        FakeReply sheet;
        sheet.body = "body { background: #ff0000 !important; }";
        sheet.contentType = "text/css";
        server.on("GET", "/red.css", sheet);
    }

    //! Shows the view and `html`, and waits until the page has been painted.
    void showPainted(const QString& html)
    {
        view.show();
        view.setHtml(html);
        ASSERT_TRUE(test::waitPainted(&view, kMarker, std::chrono::milliseconds(40000))) << "the page was not painted";
    }

    QString remote(const char* path) const { return server.baseUrl().toString() + QLatin1String(path); }

    test::TempHome home;
    FakeServer server;
    HtmlView view;
    std::vector<QUrl> opened;
};

TEST_F(HtmlViewTest, CreatesTheEngineOnFirstShowAndThenLoadsTheTextKept)
{
    view.setHtml(markedDocument({}, {}));
    EXPECT_EQ(view.page(), nullptr);
    showPainted(markedDocument({}, {}));
    ASSERT_NE(view.page(), nullptr);
}

TEST_F(HtmlViewTest, LoadsOnlyATextThatDiffersFromTheLastOne)
{
    view.show();
    QSignalSpy started(view.page(), &QWebEnginePage::loadStarted);
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
    const QString a = markedDocument(QStringLiteral("<title>A</title>"), {});
    const QString b = markedDocument(QStringLiteral("<title>B</title>"), {});

    view.setHtml(a);
    view.setHtml(a);
    WAIT_EQ(finished.count(), 1, 15000);
    view.setHtml(b);
    WAIT_EQ(finished.count(), 2, 15000);
    EXPECT_EQ(started.count(), 2) << "the same text twice loads once";
    EXPECT_EQ(view.documentLoads(), 2);
    EXPECT_EQ(view.page()->title(), QStringLiteral("B"));

    view.setHtml(a);
    WAIT_EQ(finished.count(), 3, 15000);
    EXPECT_EQ(started.count(), 3) << "A, B, A loads three times";
    EXPECT_EQ(view.documentLoads(), 3);
    EXPECT_EQ(view.page()->title(), QStringLiteral("A"));
    EXPECT_EQ(view.lastLoadedHtml(), a);
}

// A mail and its permission change together when another mail is selected: one load, not two.
TEST_F(HtmlViewTest, ATextAndAPolicyChangedTogetherLoadOnce)
{
    const QString a = markedDocument(QStringLiteral("<title>A</title>"), {});
    const QString b = markedDocument(QStringLiteral("<title>B</title>"), {});
    view.show();
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
    view.setHtml(a);
    WAIT_EQ(finished.count(), 1, 15000);

    view.setDocument(b, {.remoteContent = true});
    WAIT_EQ(finished.count(), 2, 15000);
    view.setDocument(b, {.remoteContent = true});
    view.setDocument(a, {.remoteContent = false});
    WAIT_EQ(finished.count(), 3, 15000);
    EXPECT_FALSE(waitUntil([&] { return finished.count() > 3; }, std::chrono::milliseconds(1000)));
    EXPECT_EQ(view.page()->title(), QStringLiteral("A"));
    EXPECT_FALSE(view.policy().remoteContent);
}

struct HostileCase {
    const char* name;
    const char* head;
    const char* body;
    int loads; //!< loads that end, the refused refresh included
};

class HtmlViewHostile : public HtmlViewTest, public ::testing::WithParamInterface<HostileCase> {};

// Each document tries to reach the test server, the disk or to paint red; none may.
TEST_P(HtmlViewHostile, RunsAndLoadsNothing)
{
    const HostileCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("red.png"));
    QFile png(file);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(redPng());
    png.close();
    const auto fill = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{server}"), server.baseUrl().toString())
            .replace(QStringLiteral("{file}"), QUrl::fromLocalFile(file).toString());
    };
    view.show();
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);

    showPainted(markedDocument(fill(c.head), fill(c.body)));
    WAIT_EQ(finished.count(), c.loads, 15000);

    EXPECT_EQ(server.requestCount(), 0u) << c.name;
    EXPECT_FALSE(paints(rendered(&view), kHostile)) << c.name;
    EXPECT_TRUE(opened.empty()) << c.name;
    EXPECT_NE(view.page()->title(), QStringLiteral("ran")) << c.name;
    EXPECT_EQ(view.page()->url().scheme(), HtmlView::documentScheme()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlViewHostile,
    ::testing::Values(
        HostileCase{"script", "",
                    "<script>document.title='ran';document.body.style.background='#ff0000';"
                    "new Image().src='{server}/script';location.href='{server}/away';</script>",
                    1},
        HostileCase{"metaRefresh", "<meta http-equiv=\"refresh\" content=\"0;url={server}/refresh\">", "", 2},
        HostileCase{"remoteImage", "", "<img src=\"{server}/red.png\" width=\"60\" height=\"60\">", 1},
        HostileCase{"remoteStyleSheet", "<link rel=\"stylesheet\" href=\"{server}/red.css\">", "", 1},
        HostileCase{"remoteFrame", "", "<iframe src=\"{server}/frame\"></iframe>", 1},
        HostileCase{"fileImage", "", "<img src=\"{file}\" width=\"60\" height=\"60\">", 1},
        HostileCase{"relativeImage", "", "<img src=\"red.png\" width=\"60\" height=\"60\">", 1}),
    [](const auto& info) { return std::string(info.param.name); });

//! The clickable block a link case puts at the top of the page: "%1" its address, "%2" its target.
constexpr char kAnchor[] = "<a href=\"%1\" target=\"%2\" style=\"display:block;width:300px;height:200px;"
                           "background:#00c853\">link</a>";
constexpr char kGetForm[] = "<form action=\"%1\" target=\"%2\" method=\"get\" style=\"margin:0\">"
                            "<input type=\"hidden\" name=\"q\" value=\"1\"><button type=\"submit\" "
                            "style=\"display:block;width:300px;height:200px;border:0;background:#00c853\">send</button></form>";
constexpr char kPostForm[] = "<form action=\"%1\" target=\"%2\" method=\"post\" style=\"margin:0\">"
                             "<button type=\"submit\" style=\"display:block;width:300px;height:200px;border:0;"
                             "background:#00c853\">send</button></form>";

struct LinkCase {
    const char* name;
    const char* href;
    const char* target;
    bool opened;
    const char* block = kAnchor;
};

class HtmlViewLinks : public HtmlViewTest, public ::testing::WithParamInterface<LinkCase> {};

// The link under test fills the top of the page; two probe links below it are clicked next, one
// in this window and one asking for a new window, so once both probes reached the opener the
// first click has been dealt with too, along either path.
TEST_P(HtmlViewLinks, GoOutsideOrNowhereAndThePageStays)
{
    const LinkCase& c = GetParam();
    const QUrl probe(QStringLiteral("https://example.invalid/probe"));
    const QUrl windowProbe(QStringLiteral("https://example.invalid/window-probe"));
    const QString block = QString::fromUtf8(c.block).arg(QString::fromUtf8(c.href), QString::fromUtf8(c.target));
    const QString html = QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0\">%1"
                                        "<a href=\"%2\" style=\"display:block;width:300px;height:60px\">probe</a>"
                                        "<a href=\"%3\" target=\"_blank\" style=\"display:block;width:300px;height:60px\">"
                                        "window probe</a></body></html>")
                             .arg(block, probe.toString(), windowProbe.toString());
    showPainted(html);

    QTest::mouseClick(view.webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(view.webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 230));
    QTest::mouseClick(view.webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 290));

    const std::size_t expected = c.opened ? 3 : 2;
    WAIT_EQ(opened.size(), expected, 10000);
    EXPECT_NE(std::find(opened.begin(), opened.end(), probe), opened.end());
    EXPECT_NE(std::find(opened.begin(), opened.end(), windowProbe), opened.end());
    if (c.opened) {
        EXPECT_NE(std::find(opened.begin(), opened.end(), QUrl(QString::fromUtf8(c.href))), opened.end());
    }
    EXPECT_TRUE(paints(rendered(&view), kMarker)) << "the page stays";
    EXPECT_NE(view.page()->title(), QStringLiteral("ran"));
    EXPECT_EQ(server.requestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HtmlViewLinks,
                         ::testing::Values(LinkCase{"https", "https://example.invalid/a?b=1", "", true},
                                           LinkCase{"http", "http://example.invalid/", "", true},
                                           LinkCase{"mailto", "mailto:owner@example.invalid", "", true},
                                           LinkCase{"newWindow", "https://example.invalid/new", "_blank", true},
                                           LinkCase{"file", "file:///etc/passwd", "", false},
                                           LinkCase{"javascript", "javascript:document.title='ran'", "", false},
                                           LinkCase{"data", "data:text/html,<p>x</p>", "", false},
                                           // A form is no link, in this window or in a new one.
                                           LinkCase{"form", "https://example.invalid/f", "", false, kGetForm},
                                           LinkCase{"formNewWindow", "https://example.invalid/f", "_blank", false, kGetForm},
                                           LinkCase{"postFormNewWindow", "https://example.invalid/f", "_blank", false,
                                                    kPostForm}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HintCase {
    const char* name;
    const char* head; //!< "{listener}" stands for the listener's address
};

class HtmlViewHints : public HtmlViewTest, public ::testing::WithParamInterface<HintCase> {};

// A hint to open a connection early never reaches the request filter: a listener that only counts
// the connections made to it must see none, also when its address is a link the reader presses.
TEST_P(HtmlViewHints, OpenNoConnection)
{
    const HintCase& c = GetParam();
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    int accepted = 0;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            ++accepted;
            socket->deleteLater();
        }
    });
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort());
    const QString head = QString::fromUtf8(c.head).replace(QStringLiteral("{listener}"), address);
    const QString link = QStringLiteral("<a href=\"%1/away\" style=\"display:block;width:300px;height:60px\">away</a>")
                             .arg(address);
    showPainted(markedDocument(head, link));

    QTest::mouseMove(view.webView()->focusProxy(), QPoint(40, 60));
    QTest::mouseClick(view.webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 60));
    WAIT_EQ(opened.size(), 1u, 10000);
    EXPECT_FALSE(waitUntil([&] { return accepted > 0; }, std::chrono::milliseconds(1500))) << c.name;
    EXPECT_EQ(opened.front(), QUrl(address + QStringLiteral("/away")));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlViewHints,
    ::testing::Values(HintCase{"preconnect", "<link rel=\"preconnect\" href=\"{listener}\">"},
                      HintCase{"preconnectCrossOrigin", "<link rel=\"preconnect\" href=\"{listener}\" crossorigin>"},
                      HintCase{"dnsPrefetch", "<link rel=\"dns-prefetch\" href=\"{listener}\">"},
                      HintCase{"prefetch", "<link rel=\"prefetch\" href=\"{listener}/next\">"},
                      HintCase{"preload", "<link rel=\"preload\" as=\"image\" href=\"{listener}/a.png\">"},
                      HintCase{"prerender", "<link rel=\"prerender\" href=\"{listener}/next\">"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LargeCase {
    const char* name;
    QString filler;
    int repeat;
};

class HtmlViewLarge : public HtmlViewTest, public ::testing::WithParamInterface<LargeCase> {};

// Past the engine's limit on data: addresses, which the view does not use: the whole document
// shows, its title in UTF-8 and the marker at its very end.
TEST_P(HtmlViewLarge, ShowsInFull)
{
    const LargeCase& c = GetParam();
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><title>周报 · 全文</title></head><body style=\"margin:0\">"
                                        "<div style=\"display:none\">%1</div>"
                                        "<div style=\"width:120px;height:40px;background:#00c853\"></div></body></html>")
                             .arg(c.filler.repeated(c.repeat));
    ASSERT_GT(html.toUtf8().size(), 1024 * 1024);
    showPainted(html);
    WAIT_EQ(view.page()->title(), QStringLiteral("周报 · 全文"), 10000);
    EXPECT_EQ(view.page()->url().scheme(), HtmlView::documentScheme());
}

INSTANTIATE_TEST_SUITE_P(Documents, HtmlViewLarge,
                         ::testing::Values(LargeCase{"ascii3MB", QStringLiteral("<td>report</td>"), 3 * 1024 * 1024 / 15},
                                           // 1.2 MB of UTF-8, three times that once percent-encoded
                                           LargeCase{"chinese1MB", QStringLiteral("报告"), 200 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LongTextCase {
    const char* name;
    bool hidden;
};

class HtmlViewLongText : public HtmlViewTest, public ::testing::WithParamInterface<LongTextCase> {};

// A long document reaches the engine in more than one part (its beginning first, to be painted
// sooner): every character arrives once and in place, also where a part ends inside one, and
// also in a view that is hidden and paints nothing.
TEST_P(HtmlViewLongText, ArrivesWhole)
{
    const LongTextCase& c = GetParam();
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("第%1段 ").arg(i);
    text = text.trimmed();
    view.show();
    WAIT_TRUE(view.page(), 30000);
    if (c.hidden)
        view.hide();
    QSignalSpy finished(&view, &HtmlView::loadFinished);
    view.setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><p>%1</p></body></html>")
                     .arg(text));
    WAIT_EQ(finished.count(), 1, 30000);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    auto plain = std::make_shared<std::optional<QString>>();
    view.page()->toPlainText([plain](const QString& answer) { *plain = answer; });
    WAIT_TRUE(plain->has_value(), 10000);
    EXPECT_EQ(plain->value().size(), text.size()) << c.name;
    EXPECT_TRUE(plain->value() == text) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Views, HtmlViewLongText,
                         ::testing::Values(LongTextCase{"shown", false}, LongTextCase{"hidden", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FontCase {
    const char* name;
    const char* style; //!< the text's font, as a document sets it
    bool ownText;      //!< drawn as the application's own text family draws it
};

class HtmlViewFonts : public HtmlViewTest, public ::testing::WithParamInterface<FontCase> {
protected:
    //! The pixels of a line of Chinese and Latin text in `style`, once painted.
    QImage textIn(const char* style, QRgb marker)
    {
        const QString html =
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
                           "<div style=\"width:120px;height:40px;background:%1\"></div>"
                           "<div style=\"%2;font-size:16px;color:#000\">第 12 条：关于骨直的说明 Qt weekly 123</div></body></html>")
                .arg(QColor(marker).name(), QLatin1String(style));
        view.setHtml(html);
        if (!test::waitPainted(&view, marker, std::chrono::milliseconds(40000)))
            return {};
        return rendered(&view).copy(0, 40, 400, 40);
    }
};

// A document that names no font of its own, or only the generic sans-serif (as the mail's own
// head does), is set in the application's text family; one that names another family keeps it.
TEST_P(HtmlViewFonts, DefaultAndSansSerifTextIsTheApplicationsTextFamily)
{
    const FontCase& c = GetParam();
    view.show();
    const QImage own = textIn("font-family:'Noto Sans CJK SC'", kMarker);
    ASSERT_FALSE(own.isNull()) << "the page was not painted";
    const QImage seen = textIn(c.style, 0xff2962ff);
    ASSERT_FALSE(seen.isNull()) << "the page was not painted";
    EXPECT_EQ(seen == own, c.ownText) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, HtmlViewFonts,
    ::testing::Values(FontCase{"none", "margin:0", true}, FontCase{"sansSerif", "font-family:sans-serif", true},
                      FontCase{"mailHead", "font-family:-apple-system, BlinkMacSystemFont, sans-serif", true},
                      FontCase{"another", "font-family:'DejaVu Sans'", false}),
    [](const auto& info) { return std::string(info.param.name); });

//! Views made one after another, each in place of the last, which leaves the engine kept for the
//! next one.
class HtmlViewSuccession : public ::testing::Test {
protected:
    //! The view that goes leaves the engine kept for the next one once its blank page loaded.
    void replaceView()
    {
        if (m_view) {
            QPointer<QWebEnginePage> kept = m_view->page();
            const QUrl shown = kept->url();
            bool blankLoaded = false;
            QObject watcher;
            QObject::connect(kept, &QWebEnginePage::loadingChanged, &watcher, [&](const QWebEngineLoadingInfo& info) {
                if (info.url() != shown && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                    blankLoaded = true;
            });
            m_view.reset();
            ASSERT_TRUE(waitUntil([&] { return blankLoaded; }, std::chrono::milliseconds(15000)))
                << "the view that went left no blank page";
        }
        m_view = std::make_unique<HtmlView>();
        m_view->resize(600, 400);
        m_view->show();
    }

    test::TempHome m_home;
    std::unique_ptr<HtmlView> m_view;
};

// The engine a view leaves behind still holds the frame it drew last: the next view shows
// nothing of that document, before its own has been painted either.
TEST_F(HtmlViewSuccession, TheNextViewShowsNothingOfTheDocumentBefore)
{
    constexpr QRgb kBefore = 0xffd50000;
    ASSERT_NO_FATAL_FAILURE(replaceView());
    m_view->setHtml(QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0;background:#d50000\"></body></html>"));
    ASSERT_TRUE(test::waitPainted(m_view.get(), kBefore, std::chrono::milliseconds(40000)));
    ASSERT_NO_FATAL_FAILURE(replaceView());
    m_view->setHtml(markedDocument({}, {}));
    QElapsedTimer clock;
    clock.start();
    for (QImage seen = rendered(m_view.get()); !paints(seen, kMarker); seen = rendered(m_view.get())) {
        ASSERT_FALSE(paints(seen, kBefore)) << "the document before shows after " << clock.elapsed() << " ms";
        ASSERT_LT(clock.elapsed(), 40000) << "the document was not painted";
        QTest::qWait(20);
    }
}

TEST_F(HtmlViewTest, RemoteContentLoadsOnlyUnderAPolicyThatAllowsIt)
{
    const QString html = markedDocument({}, QStringLiteral("<img src=\"%1\" width=\"60\" height=\"60\">").arg(remote("/red.png")));
    showPainted(html);
    EXPECT_EQ(server.requestCount(), 0u);

    view.setPolicy({.remoteContent = true});
    ASSERT_TRUE(test::waitPainted(&view, kHostile, std::chrono::milliseconds(15000)));
    EXPECT_EQ(server.requests().front().path, QByteArray("/red.png"));

    // The next mail shows the same image with remote content off: nothing of the image the last
    // mail loaded shows.
    constexpr QRgb kNext = 0xff2962ff;
    QSignalSpy finished(&view, &HtmlView::loadFinished);
    view.setDocument(QString(html).replace(QLatin1String("#00c853"), QLatin1String("#2962ff")), {});
    ASSERT_TRUE(test::waitPainted(&view, kNext, std::chrono::milliseconds(15000)));
    WAIT_TRUE(!finished.isEmpty(), 15000);
    EXPECT_FALSE(paints(rendered(&view), kHostile));
    EXPECT_EQ(server.requestCount(), 1u);
}

//! Lets every request of the view's engine through while it lives, in place of the view's own
//! request filter: what a document loads is then up to the document alone.
class RequestFilterOff {
public:
    explicit RequestFilterOff(QWebEnginePage* page)
        : m_profile(page->profile()), m_filter(m_profile->findChild<QWebEngineUrlRequestInterceptor*>())
    {
        m_profile->setUrlRequestInterceptor(&m_none);
    }
    ~RequestFilterOff() { m_profile->setUrlRequestInterceptor(m_filter); }
    RequestFilterOff(const RequestFilterOff&) = delete;
    RequestFilterOff& operator=(const RequestFilterOff&) = delete;

    //! Whether the view's own filter was found, to be put back.
    bool replaced() const { return m_filter != nullptr; }

private:
    class LetThrough : public QWebEngineUrlRequestInterceptor {
        void interceptRequest(QWebEngineUrlRequestInfo&) override {}
    };

    QWebEngineProfile* m_profile;
    QWebEngineUrlRequestInterceptor* m_filter;
    LetThrough m_none;
};

bool requested(const FakeServer& server, const char* path)
{
    const std::vector<test::ReceivedRequest> seen = server.requests();
    return std::any_of(seen.begin(), seen.end(), [&](const test::ReceivedRequest& r) { return r.path == path; });
}

struct PolicyCase {
    const char* name;
    const char* document; //!< "{server}" stands for the test server's address
    const char* path;     //!< what it asks of the server
};

class HtmlViewRemoteContentPolicy : public HtmlViewTest, public ::testing::WithParamInterface<PolicyCase> {};

// A document shown without remote content refuses it by itself, whatever the request filter lets
// through: with the filter letting everything pass, it reaches the server not once, and the same
// document allowed remote content does.
TEST_P(HtmlViewRemoteContentPolicy, KeepsRemoteContentOutWithoutTheRequestFilter)
{
    const PolicyCase& c = GetParam();
    view.show();
    ASSERT_NE(view.page(), nullptr);
    const RequestFilterOff filterOff(view.page());
    ASSERT_TRUE(filterOff.replaced());
    QString html = QString::fromUtf8(c.document).replace(QStringLiteral("{server}"), server.baseUrl().toString());
    if (QByteArray(c.name).startsWith("mail"))
        html = html::mailDocument(html);
    QSignalSpy finished(&view, &HtmlView::loadFinished);

    view.setHtml(html);
    WAIT_EQ(finished.count(), 1, 30000);
    EXPECT_EQ(server.requestCount(), 0u) << c.name;

    view.setPolicy({.remoteContent = true});
    EXPECT_TRUE(waitUntil([&] { return requested(server, c.path); }, std::chrono::milliseconds(30000)))
        << c.name << ": allowed remote content, the document did not reach the server either";
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlViewRemoteContentPolicy,
    ::testing::Values(
        PolicyCase{"image", "<!DOCTYPE html><html><body><img src=\"{server}/red.png\"></body></html>", "/red.png"},
        PolicyCase{"styleSheet", "<!DOCTYPE html><html><head><link rel=\"stylesheet\" href=\"{server}/red.css\"></head></html>",
                   "/red.css"},
        PolicyCase{"importedStyleSheet", "<!DOCTYPE html><style>@import url(\"{server}/red.css\");</style>", "/red.css"},
        PolicyCase{"backgroundImage",
                   "<!DOCTYPE html><div style=\"width:60px;height:60px;background:url({server}/red.png)\"></div>",
                   "/red.png"},
        PolicyCase{"mailBody", "<p>hi</p><img src=\"{server}/red.png\">", "/red.png"},
        PolicyCase{"commentBeforeDoctype", "<!-- weekly --><!DOCTYPE html><img src=\"{server}/red.png\">", "/red.png"},
        PolicyCase{"noDoctype", "<html><body><img src=\"{server}/red.png\"></body></html>", "/red.png"},
        PolicyCase{"upperCaseDoctypeAfterBlanks", "\n  <!doctype HTML>\n<IMG SRC=\"{server}/red.png\">", "/red.png"}),
    [](const auto& info) { return std::string(info.param.name); });

struct InlineCase {
    const char* name;
    const char* body; //!< paints the marker; "{png}" stands for a PNG of it in base64
};

class HtmlViewWithoutRemoteContent : public HtmlViewTest, public ::testing::WithParamInterface<InlineCase> {};

// What the policy of a document without remote content still lets it use.
TEST_P(HtmlViewWithoutRemoteContent, ShowsInlineStylesAndDataContent)
{
    const InlineCase& c = GetParam();
    const QString png = QString::fromLatin1(test::pngOf(kMarker).toBase64());
    view.show();
    view.setHtml(QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0\">%1</body></html>")
                     .arg(QString::fromUtf8(c.body).replace(QStringLiteral("{png}"), png)));
    EXPECT_TRUE(test::waitPainted(&view, kMarker, std::chrono::milliseconds(40000))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlViewWithoutRemoteContent,
    ::testing::Values(
        InlineCase{"styleElement", "<style>#m { width: 120px; height: 40px; background: #00c853; }</style><div id=\"m\"></div>"},
        InlineCase{"styleAttribute", "<div style=\"width:120px;height:40px;background:#00c853\"></div>"},
        InlineCase{"dataImage", "<img src=\"data:image/png;base64,{png}\">"},
        InlineCase{"dataBackground", "<div style=\"width:60px;height:60px;background:url(data:image/png;base64,{png})\"></div>"},
        InlineCase{"dataStyleSheet", "<link rel=\"stylesheet\" href=\"data:text/css,%23m%7Bwidth:120px;height:40px;"
                                     "background:%2300c853%7D\"><div id=\"m\"></div>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NextDocumentCase {
    const char* name;
    //! What the answer to the first document's image asks the engine to keep.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

class HtmlViewNextDocument : public HtmlViewTest, public ::testing::WithParamInterface<NextDocumentCase> {};

// What a document's remote content was given (a cookie, a copy to keep) reaches no later document
// of the same view: the next one, allowed remote content too, asks for the same image again, and
// with nothing of the first answer.
TEST_P(HtmlViewNextDocument, GetsNothingOfTheRemoteContentBefore)
{
    const NextDocumentCase& c = GetParam();
    FakeReply image;
    image.body = redPng();
    image.contentType = "image/png";
    image.headers = c.headers;
    server.on("GET", "/kept.png", image);
    const QString img = QStringLiteral("<img src=\"%1\" width=\"60\" height=\"60\">").arg(remote("/kept.png"));
    view.show();
    QSignalSpy finished(&view, &HtmlView::loadFinished);

    view.setDocument(markedDocument(QStringLiteral("<title>A</title>"), img), {.remoteContent = true});
    WAIT_EQ(finished.count(), 1, 30000);
    ASSERT_EQ(server.requestCount(), 1u);
    view.setDocument(markedDocument(QStringLiteral("<title>B</title>"), img), {.remoteContent = true});
    WAIT_EQ(finished.count(), 2, 30000);

    const std::vector<test::ReceivedRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u) << c.name << ": the next document took the image from what the one before kept";
    EXPECT_FALSE(seen.back().hasHeader("cookie")) << c.name << ": " << seen.back().header("cookie").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HtmlViewNextDocument,
    ::testing::Values(NextDocumentCase{"cookie", {{"Set-Cookie", "seen=1; Path=/; Max-Age=3600"}}},
                      NextDocumentCase{"crossSiteCookie", {{"Set-Cookie", "seen=1; Path=/; Max-Age=3600; SameSite=None; Secure"}}},
                      NextDocumentCase{"cacheable", {{"Cache-Control", "public, max-age=3600"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Once started, the engine outlives its view and serves the next one: that view sees nothing of
// the last one's document, and its own policy and opener decide, not those of the view that went.
TEST_F(HtmlViewTest, AnEngineKeptForTheNextViewServesOnlyThatView)
{
    const QString image = QStringLiteral("<img src=\"%1\" width=\"60\" height=\"60\">").arg(remote("/red.png"));
    const QString link = QStringLiteral("<a href=\"https://example.invalid/next\" "
                                        "style=\"display:block;width:300px;height:60px\">next</a>");
    QPointer<QWebEnginePage> kept;
    QUrl shown;
    std::vector<QUrl> openedBefore;
    // Only a kept engine whose blank page has loaded serves the next view; its url changes and its
    // loading flag stays false before that load has even begun.
    bool blankLoaded = false;
    QObject watcher;
    {
        HtmlView before;
        before.resize(600, 400);
        before.setOpener([&](const QUrl& url) {
            openedBefore.push_back(url);
            return true;
        });
        before.setDocument(markedDocument({}, image), {.remoteContent = true});
        before.show();
        ASSERT_TRUE(test::waitPainted(&before, kHostile, std::chrono::milliseconds(40000)));
        kept = before.page();
        shown = kept->url();
        QObject::connect(kept, &QWebEnginePage::loadingChanged, &watcher, [&](const QWebEngineLoadingInfo& info) {
            if (info.url() != shown && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                blankLoaded = true;
        });
    }
    ASSERT_TRUE(kept) << "the engine was not kept";
    const std::size_t fetched = server.requestCount();
    // The view that went leaves a blank page behind.
    WAIT_TRUE(blankLoaded, 10000);

    showPainted(markedDocument({}, link + image));
    EXPECT_EQ(view.page(), kept.data());
    EXPECT_FALSE(paints(rendered(&view), kHostile));
    QTest::mouseClick(view.webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 60));
    WAIT_EQ(opened.size(), 1u, 10000);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://example.invalid/next")));
    EXPECT_TRUE(openedBefore.empty());
    EXPECT_EQ(server.requestCount(), fetched) << "the image under the new view's policy";
}

// The engine kept after its view went is no window: the engine shows its view again on its own
// now and then (after a view that was hidden first), which would put a blank window on screen.
TEST_F(HtmlViewTest, AnEngineKeptForTheNextViewIsNoWindow)
{
    QPointer<QWidget> engineView;
    {
        QWidget pane;
        pane.resize(600, 400);
        auto* before = new HtmlView(&pane);
        before->resize(600, 400);
        pane.show();
        before->setHtml(markedDocument({}, {}));
        ASSERT_TRUE(test::waitPainted(before, kMarker, std::chrono::milliseconds(40000)));
        engineView = before->webView();
        before->hide();
    }
    ASSERT_TRUE(engineView) << "the engine was not kept";
    EXPECT_FALSE(engineView->isWindow());
    EXPECT_FALSE(engineView->isVisible());
}

TEST_F(HtmlViewTest, PaintsOnTheLightPageColourInTheDarkAppearance)
{
    Theme::shared().setOverride(Appearance::Dark);
    showPainted(markedDocument({}, {}));
    const QImage image = rendered(&view);
    EXPECT_EQ(image.pixel(image.width() - 10, image.height() - 10), SystemColor::controlBackground.light().rgb());
    Theme::shared().setOverride(Appearance::Light);
}

} // namespace
} // namespace kovalt
