// SPDX-License-Identifier: MIT
#include "app/servers/service/ServiceDetailModel.h"

namespace kovalt::servers {

// Turns one service record into display text through functions that keep no changing state. The
// status has three outcomes, because a missing flag means unknown and is kept apart from false,
// which means stopped. The card's rows follow the order of the tests in infoRows, which passes the
// deployment kind through deployTypeLabel.
ServiceStatus serviceStatus(const std::optional<bool>& ok)
{
    if (!ok)
        return {QStringLiteral("状态未知"), Tone::Warning};
    if (*ok)
        return {QStringLiteral("运行中"), Tone::Success};
    return {QStringLiteral("已停止"), Tone::Expense};
}

// Matching is exact and case-sensitive: "docker" gets its label, while "Docker" or an empty text
// comes back unchanged.
QString deployTypeLabel(const QString& type)
{
    static const std::pair<const char16_t*, const char16_t*> labels[] = {
        {u"systemd", u"systemd 服务"}, {u"systemd-user", u"systemd 用户服务"}, {u"docker", u"Docker 容器"},
        {u"cron", u"定时任务"},         {u"launchd", u"launchd 守护"},
    };
    for (const auto& [kind, label] : labels) {
        if (type == QStringView(kind))
            return QString::fromUtf16(label);
    }
    return type;
}

std::vector<KVRow> infoRows(const HostService& service, const QString& hostName)
{
    std::vector<KVRow> rows{{QStringLiteral("主机"), hostName}};
    // Port 8080 becomes ":8080"; without a port there is no row.
    if (service.port)
        rows.push_back({QStringLiteral("端口"), QStringLiteral(":") + QString::number(*service.port)});
    if (service.type)
        rows.push_back({QStringLiteral("部署方式"), deployTypeLabel(*service.type)});
    if (service.domain)
        rows.push_back({QStringLiteral("域名"), *service.domain});
    if (service.path)
        rows.push_back({QStringLiteral("路径"), *service.path});
    if (service.desc)
        rows.push_back({QStringLiteral("说明"), *service.desc});
    return rows;
}

} // namespace kovalt::servers
