// SPDX-License-Identifier: MIT
#include "app/kit/page/Organ.h"

namespace kovalt {

// Gives each organ its fixed strings: raw key, Chinese title, emoji, placeholder text and
// sub-screen list. The functions keep no state and build their results from literals on each call.
// rawValue() is the base of the key handling: organFromRaw() searches kAllOrgans for the organ
// whose raw value matches, and the header's qHash() hashes the same string. The switches have no
// default, so a value outside the enum ends in the empty result after them. A new organ therefore
// needs a case in each switch and an entry in kAllOrgans, or its key is never found.
QString rawValue(OrganID organ)
{
    switch (organ) {
    case OrganID::Finance: return QStringLiteral("finance");
    case OrganID::Time: return QStringLiteral("time");
    case OrganID::Reports: return QStringLiteral("reports");
    case OrganID::Zevazad: return QStringLiteral("zevazad");
    case OrganID::Health: return QStringLiteral("health");
    case OrganID::Servers: return QStringLiteral("servers");
    }
    return {};
}

std::optional<OrganID> organFromRaw(const QString& raw)
{
    for (OrganID organ : kAllOrgans) {
        if (rawValue(organ) == raw)
            return organ;
    }
    return std::nullopt;
}

QString title(OrganID organ)
{
    switch (organ) {
    case OrganID::Finance: return QStringLiteral("财务");
    case OrganID::Time: return QStringLiteral("时间");
    case OrganID::Reports: return QStringLiteral("日常");
    case OrganID::Zevazad: return QStringLiteral("墨大");
    case OrganID::Health: return QStringLiteral("身体");
    case OrganID::Servers: return QStringLiteral("服务器");
    }
    return {};
}

QString placeholderMessage(OrganID organ)
{
    // The school section is the one without pages of its own.
    return organ == OrganID::Zevazad ? QStringLiteral("课程 / deadline / 公告 —— 墨大器官待开发。") : QString();
}

QString emoji(OrganID organ)
{
    switch (organ) {
    case OrganID::Finance: return QStringLiteral("💰");
    // U+FE0F asks for the colour emoji form of a character that also has a plain text form; the
    // Servers entry does the same.
    case OrganID::Time: return QStringLiteral("\u23F1\uFE0F");
    case OrganID::Reports: return QStringLiteral("📊");
    case OrganID::Zevazad: return QStringLiteral("🎓");
    case OrganID::Health: return QStringLiteral("🏃");
    case OrganID::Servers: return QStringLiteral("\U0001F5A5\uFE0F");
    }
    return {};
}

std::vector<OrganSubScreen> subScreens(OrganID organ)
{
    // The names are narrow literals with Chinese text, so the compiler's execution character set
    // must be UTF-8 for fromUtf8() to read them properly.
    auto s = [](const char* id, const char* name, const char* image) {
        return OrganSubScreen{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(image)};
    };
    switch (organ) {
    case OrganID::Finance:
        // The first entry of each list is also the organ's landing screen through
        // firstSubScreen(), so reordering can change where it opens: "overview" here, "day" for
        // Time.
        return {s("overview", "概览", "rectangle.3.group"),
                s("transactions", "流水", "list.bullet.rectangle"),
                s("analysis", "分析", "chart.xyaxis.line"),
                s("accounts", "账户", "wallet.bifold"),
                s("assets", "资产", "chart.pie"),
                s("pending", "待审核", "tray.full"),
                s("budget", "预算", "dial.medium"),
                s("categories", "分类", "tag"),
                s("import", "导入", "square.and.arrow.down"),
                s("export", "导出", "square.and.arrow.up"),
                s("settings", "设置", "gearshape")};
    case OrganID::Time:
        return {s("day", "日", "sun.max"),
                s("confirm", "待确认", "checkmark.circle"),
                s("portrait", "今日画像", "sun.horizon"),
                s("week", "周", "calendar"),
                s("month", "月", "calendar.badge.clock"),
                s("analysis", "分析", "chart.xyaxis.line"),
                s("categories", "分类管理", "tag")};
    case OrganID::Reports:
        // subScreenLookupKey() returns this id as a literal; the two must stay equal.
        return {s("viewer", "日/周/月报", "chart.bar.doc.horizontal"),
                s("mail", "邮报", "envelope"),
                s("ddl", "DDL", "calendar.badge.exclamationmark"),
                s("history", "历史", "archivebox")};
    case OrganID::Zevazad:
        return {s("overview", "墨大总览", "graduationcap")};
    case OrganID::Health:
        return {s("overview", "总览", "heart.text.square"),
                s("metrics", "身体数据", "figure.walk"),
                s("diet", "饮食", "fork.knife"),
                s("fitness", "健身", "figure.run")};
    case OrganID::Servers:
        return {s("overview", "服务器总览", "server.rack")};
    }
    return {};
}

QString firstSubScreen(OrganID organ)
{
    const std::vector<OrganSubScreen> list = subScreens(organ);
    return list.empty() ? QStringLiteral("overview") : list.front().id;
}

// Tests only the prefix: "viewer-weekly" and "viewer" both give "viewer", while "mail" comes back
// unchanged. A new sub-screen whose id starts with "viewer" would be folded into the report viewer
// too.
QString subScreenLookupKey(const QString& sub)
{
    return sub.startsWith(QLatin1String("viewer")) ? QStringLiteral("viewer") : sub;
}

} // namespace kovalt
