// SPDX-License-Identifier: MIT
// A report is shown with remote content off: an http image in it is never fetched, and a link in
// it leaves for the desktop's browser while the report stays on screen.
#include "app/kit/html/HtmlView.h"
#include "app/reports/viewer/ReportsViewerView.h"
#include "core/reports/ReportsStore.h"
#include "tests/app/kit/HtmlViewProbe.h"
#include "tests/core/store/StoreFixture.h"
#include "tests/support/Wait.h"

#include <QTest>
#include <QWebEnginePage>

namespace kovalt::test {
namespace {

constexpr QRgb kMarker = 0xff00c853;
// The image's colour, were it fetched: one the report paints nowhere else. (Not red: the engine
// paints a pressed link's text red, and the frame of the click can still be on screen.)
constexpr QRgb kRemote = 0xff8e24aa;

class ReportsViewerViewRemote : public StoreTest {
protected:
    ReportsViewerViewRemote() { clock.set(QDateTime(QDate(2026, 12, 11), QTime(10, 0), QTimeZone::utc())); }
    void TearDown() override
    {
        view.reset();
        StoreTest::TearDown();
    }

    ReportsStore store{context()};
    std::unique_ptr<ReportsViewerView> view;
};

TEST_F(ReportsViewerViewRemote, AnHttpImageStaysUnfetchedAndALinkGoesOutside)
{
    const QString image = server.baseUrl().toString() + QStringLiteral("/photo.png");
    const QString link = server.baseUrl().toString() + QStringLiteral("/away");
    FakeReply page;
    page.body = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>日报</title></head>"
                               "<body style=\"margin:0\">"
                               "<a href=\"%1\" style=\"display:block;width:300px;height:120px;background:#00c853\">明细</a>"
                               "<img src=\"%2\" width=\"80\" height=\"80\"></body></html>")
                    .arg(link, image)
                    .toUtf8();
    page.contentType = "text/html; charset=utf-8";
    server.on("GET", "/reports/daily/2026-12-10", page);
    FakeReply photo;
    photo.body = pngOf(kRemote);
    photo.contentType = "image/png";
    server.on("GET", "/photo.png", photo);

    view = std::make_unique<ReportsViewerView>(store, ReportPeriod::daily, clock, QTimeZone::utc());
    view->resize(1100, 800);
    std::vector<QUrl> opened;
    view->htmlView()->setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    view->show();
    ASSERT_TRUE(waitPainted(view->htmlView(), kMarker, std::chrono::milliseconds(40000)));
    WAIT_TRUE(!view->htmlView()->isLoading(), 10000);

    QTest::mouseClick(view->htmlView()->webView()->focusProxy(), Qt::LeftButton, {}, QPoint(40, 40));
    WAIT_EQ(opened.size(), 1u, 10000);
    EXPECT_EQ(opened.front(), QUrl(link));
    EXPECT_TRUE(paints(rendered(view->htmlView()), kMarker)) << "the report stays";
    EXPECT_FALSE(paints(rendered(view->htmlView()), kRemote));
    EXPECT_FALSE(received("GET", "/photo.png"));
    EXPECT_FALSE(received("GET", "/away"));
}

} // namespace
} // namespace kovalt::test
