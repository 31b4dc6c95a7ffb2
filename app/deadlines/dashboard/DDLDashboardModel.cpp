// SPDX-License-Identifier: MIT
#include "app/deadlines/dashboard/DDLDashboardModel.h"

namespace kovalt::ddlcard {

std::vector<DDLItem> previewItems(std::vector<DDLItem> open)
{
    if (open.size() >= 5)
        open.resize(4);
    return open;
}

QString moreLine(const std::vector<DDLItem>& open)
{
    if (open.size() < 5)
        return {};
    return QStringLiteral("还有 ") + QString::number(open.size() - 4) + QStringLiteral(" 项…");
}

QString emptyLine(const std::vector<DDLItem>& items, bool isLoading)
{
    return items.empty() && isLoading ? QStringLiteral("加载中…") : QStringLiteral("暂无临近截止");
}

bool showsSpinner(const std::vector<DDLItem>& items, bool isLoading)
{
    return isLoading && items.empty();
}

namespace {

Colour fixed(const char* hex, double opacity = 1.0)
{
    return Colour{QString::fromLatin1(hex), QString::fromLatin1(hex), {}, opacity};
}
Colour pair(const char* light, const char* dark)
{
    return Colour{QString::fromLatin1(light), QString::fromLatin1(dark), {}, 1.0};
}
Colour token(const char* name)
{
    return Colour{{}, {}, QString::fromLatin1(name), 1.0};
}

} // namespace

Colour urgencyColor(const DDLItem& item)
{
    if (item.days_left < 0 && item.status != QLatin1String("done"))
        return fixed("#ff3b30");
    if (item.days_left <= 1)
        return fixed("#ff9500");
    if (item.days_left <= 7)
        return fixed("#34c759");
    return token("gray200");
}

ChipStyle chipStyle(std::int64_t daysLeft)
{
    if (daysLeft < 0)
        return {QStringLiteral("过期"), pair("#c00000", "#ff6b66"), fixed("#ff3b30", 0.12)};
    if (daysLeft == 0)
        return {QStringLiteral("今天"), pair("#c00000", "#ff6b66"), fixed("#ff3b30", 0.12)};
    if (daysLeft == 1)
        return {QStringLiteral("明天"), pair("#c77800", "#ffb340"), fixed("#ff9500", 0.14)};
    const QString days = QString::number(daysLeft) + QLatin1Char('d');
    if (daysLeft <= 7)
        return {days, pair("#1a7a3e", "#4ade80"), fixed("#34c759", 0.13)};
    return {days, token("gray500"), token("gray100")};
}

QString toastText(const DDLStore::DDLUndo& undo)
{
    return QStringLiteral("已完成「") + undo.title + QStringLiteral("」");
}

ToastFace toastFace(const std::optional<DDLStore::DDLUndo>& offer, const std::optional<QString>& offeredStatus,
                    bool expired, const std::optional<QString>& failure)
{
    if (!offer || expired)
        return {};
    const bool done = offeredStatus == QStringLiteral("done");
    if (failure)
        return {true, *failure, true, done};
    if (!done)
        return {};
    return {true, toastText(*offer), false, true};
}

} // namespace kovalt::ddlcard
