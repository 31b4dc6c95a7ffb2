// SPDX-License-Identifier: MIT
// The service detail page: status block, the deployment card's rows and dividers, the read-only
// note, and long values that wrap instead of being cut.
#include "app/kit/page/BasicWidgets.h"
#include "app/servers/HostCardView.h"
#include "app/servers/service/ServiceDetailView.h"
#include "tests/app/Screenshots.h"
#include "tests/app/servers/ServersViewFinder.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace kovalt::servers {
namespace {

using namespace kovalt::servers::test;

// Builds the real page from a HostService and a host name, then reads its child widgets back by
// object name. The first test gives the least a service can have, the second fills in every
// optional field, and together they fix the status text, the rows, the dividers and the text
// format. The last part depends on real layout, so it resizes the page and lets Qt process events
// before it compares heights.
TEST(ServiceDetailViewRows, ANameAloneShowsUnknownAndOneRowWithoutDivider)
{
    HostService service;
    service.name = QStringLiteral("mystery");
    ServiceDetailView view(service, QStringLiteral("sg-1"));
    view.resize(600, 500);
    view.show();
    EXPECT_EQ(view.title(), QStringLiteral("mystery"));
    EXPECT_EQ(textOf(&view, QStringLiteral("serviceStatusText")), QStringLiteral("状态未知"));
    EXPECT_EQ(view.findChild<ToneDot*>()->tone(), Tone::Warning);
    EXPECT_EQ(shownTexts(&view, QStringLiteral("serviceInfoKey")), QStringList{QStringLiteral("主机")});
    EXPECT_EQ(shownTexts(&view, QStringLiteral("serviceInfoValue")), QStringList{QStringLiteral("sg-1")});
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("serviceInfoCard"))->findChildren<Hairline*>().isEmpty());
    EXPECT_EQ(textOf(&view, QStringLiteral("serviceSectionHeader")), QStringLiteral("部署信息"));
    EXPECT_EQ(textOf(&view, QStringLiteral("serviceReadOnlyNote")), QStringLiteral("🔒 只读 · 无日志/命令入口"));
}

TEST(ServiceDetailViewRows, EveryFieldGivesARowWithDividersBetweenAndLongValuesWrap)
{
    HostService service;
    service.name = QStringLiteral("orvane-api");
    service.ok = false;
    service.port = 8080;
    service.type = QStringLiteral("systemd-user");
    // The empty domain counts as present, so the list below has six keys and not five.
    service.domain = QString();
    service.path = QStringLiteral("/srv/orvane/releases/2026-03-10/current/bin/orvane-api-server");
    // The tags in this text are there to show that a value is displayed literally. A QLabel left
    // on automatic detection could take them for rich text.
    service.desc = QStringLiteral("后端接口服务，负责记账、时间、身体数据与报告的读写；<b>不是</b>富文本。");
    ServiceDetailView view(service, QStringLiteral("syd-1"));
    EXPECT_EQ(shownTexts(&view, QStringLiteral("serviceInfoKey")),
              (QStringList{"主机", "端口", "部署方式", "域名", "路径", "说明"}));
    // Index 2 is the deployment row, after the host at 0 and the port at 1.
    EXPECT_EQ(shownTexts(&view, QStringLiteral("serviceInfoValue"))[2], QStringLiteral("systemd 用户服务"));
    // Dividers stand between rows, so their number is the rows less one: six rows give 5, and the
    // single row of the test above gives none.
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("serviceInfoCard"))->findChildren<Hairline*>().size(), 5);
    EXPECT_EQ(textOf(&view, QStringLiteral("serviceStatusText")), QStringLiteral("已停止"));
    for (QLabel* value : view.findChildren<QLabel*>(QStringLiteral("serviceInfoValue"))) {
        EXPECT_EQ(value->textFormat(), Qt::PlainText);
        EXPECT_TRUE(value->wordWrap());
    }
    for (bool dark : {true, false})
        kovalt::test::screenshot(&view, QStringLiteral("servers"),
                                 QStringLiteral("ServiceDetailView-") + (dark ? "dark" : "light"),
                                 {dark, 1.0, QSize(1100, 800)});
    // At a narrow width the long description wraps onto more lines instead of being cut off.
    view.resize(360, 800);
    // The resize reaches the labels through pending layout events; without this call the heights
    // below could still be those of the old width.
    QApplication::processEvents();
    const auto values = view.findChildren<QLabel*>(QStringLiteral("serviceInfoValue"));
    // Index 5 is the long description and index 0 the short host name, which needs one line. A
    // greater height therefore means the description took more lines.
    EXPECT_GT(values[5]->height(), values[0]->height());
}

} // namespace
} // namespace kovalt::servers
