// SPDX-License-Identifier: MIT
// The service detail's status and its deployment rows: only absence removes a row, and the kind
// is mapped by its exact text.
#include "app/servers/service/ServiceDetailModel.h"

#include <gtest/gtest.h>

namespace kovalt::servers {
namespace {

// Checks the plain functions behind the service detail by feeding them fixed inputs and comparing
// the exact output. named() builds a service with nothing but a name, and a test assigns the
// fields it wants present, so a field left alone stands for absence. The row lists are compared
// whole, which makes a missing row, an extra one or a changed order fail alike.
HostService named(const char* name)
{
    HostService s;
    s.name = QString::fromUtf8(name);
    return s;
}

TEST(ServiceDetailModelRows, RowsFollowPresenceInTheirFixedOrder)
{
    HostService full = named("orvane-api");
    full.ok = true;
    full.port = 8080;
    full.type = QStringLiteral("systemd");
    full.domain = QStringLiteral("api.orvane.example");
    full.path = QStringLiteral("/srv/orvane");
    full.desc = QStringLiteral("后端");
    // Port 0 is a value, not absence, and must give the row ":0". A test for a non-zero port would
    // drop it.
    HostService zeroPort = named("backup");
    zeroPort.port = 0;
    // Assigning a null QString still makes the domain present, so its row is expected with an
    // empty value.
    HostService emptyDomain = named("photo-sync");
    emptyDomain.domain = QString();
    emptyDomain.type = QStringLiteral("systemd-user");

    struct Case {
        HostService service;
        std::vector<KVRow> rows;
    };
    // The host row comes from the second argument of infoRows, not from the service, so even a
    // bare name has that one row.
    const std::vector<Case> cases = {
        {named("x"), {{QStringLiteral("主机"), QStringLiteral("syd-1")}}},
        {full,
         {{QStringLiteral("主机"), QStringLiteral("syd-1")},
          {QStringLiteral("端口"), QStringLiteral(":8080")},
          {QStringLiteral("部署方式"), QStringLiteral("systemd 服务")},
          {QStringLiteral("域名"), QStringLiteral("api.orvane.example")},
          {QStringLiteral("路径"), QStringLiteral("/srv/orvane")},
          {QStringLiteral("说明"), QStringLiteral("后端")}}},
        {zeroPort, {{QStringLiteral("主机"), QStringLiteral("syd-1")}, {QStringLiteral("端口"), QStringLiteral(":0")}}},
        {emptyDomain,
         {{QStringLiteral("主机"), QStringLiteral("syd-1")},
          {QStringLiteral("部署方式"), QStringLiteral("systemd 用户服务")},
          {QStringLiteral("域名"), QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service.name.toStdString());
        EXPECT_EQ(infoRows(c.service, QStringLiteral("syd-1")), c.rows);
    }
}

TEST(ServiceDetailModelRows, DeploymentKindsMapByExactText)
{
    // Matching is case-sensitive: "docker" becomes "Docker 容器" while "Docker" comes back as it is.
    // Unknown kinds such as "k8s" and the empty text also pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"systemd", "systemd 服务"},   {"systemd-user", "systemd 用户服务"}, {"docker", "Docker 容器"},
        {"cron", "定时任务"},          {"launchd", "launchd 守护"},         {"Docker", "Docker"},
        {"SYSTEMD", "SYSTEMD"},        {"k8s", "k8s"},                     {"", ""},
    };
    for (const auto& [kind, label] : cases)
        EXPECT_EQ(deployTypeLabel(QString::fromUtf8(kind)), QString::fromUtf8(label)) << kind;
}

TEST(ServiceDetailModelRows, StatusWordAndToneFollowOk)
{
    EXPECT_EQ(serviceStatus(true).text, QStringLiteral("运行中"));
    EXPECT_EQ(serviceStatus(true).tone, Tone::Success);
    EXPECT_EQ(serviceStatus(false).text, QStringLiteral("已停止"));
    EXPECT_EQ(serviceStatus(false).tone, Tone::Expense);
    // An unset status is a third state with its own word and tone; it must not fall together with
    // false.
    EXPECT_EQ(serviceStatus(std::nullopt).text, QStringLiteral("状态未知"));
    EXPECT_EQ(serviceStatus(std::nullopt).tone, Tone::Warning);
    EXPECT_EQ(sectionHeaderText(QStringLiteral("部署信息")), QStringLiteral("部署信息"));
    // Upper-casing has to cover more than ASCII, since é becomes É, while the Chinese characters
    // have no case and stay.
    EXPECT_EQ(sectionHeaderText(QStringLiteral("Deploy 信息 é")), QStringLiteral("DEPLOY 信息 É"));
}

} // namespace
} // namespace kovalt::servers
