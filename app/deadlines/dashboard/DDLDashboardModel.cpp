// SPDX-License-Identifier: MIT
#include "app/deadlines/dashboard/DDLDashboardModel.h"

namespace kovalt::ddlcard {

std::vector<DDLItem> previewItems(std::vector<DDLItem> open)
{
    // Five open items give four rows, the fifth place going to the line moreLine() writes; with
    // exactly four, all of them show and no line follows.
    if (open.size() >= 5)
        open.resize(4);
    return open;
}

QString moreLine(const std::vector<DDLItem>& open)
{
    if (open.size() < 5)
        return {};
    // The bound and the 4 must match previewItems(): with 7 open items it keeps 4 and this reads
    // "还有 3 项…", and at the least, with 5 open, the number is 1.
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

Colour urgencyColor(const DDLItem& item)
{
    if (item.days_left < 0 && item.status != QLatin1String("done"))
        return fixedColour("#ff3b30");
    if (item.days_left <= 1)
        return fixedColour("#ff9500");
    // The tests run from the most urgent down, so each needs just its upper bound: 1 day left is
    // orange, 2 to 7 are green, 8 falls to the grey token.
    if (item.days_left <= 7)
        return fixedColour("#34c759");
    return tokenColour("gray200");
}

ChipStyle chipStyle(std::int64_t daysLeft)
{
    if (daysLeft < 0)
        return {QStringLiteral("过期"), pairedColour("#c00000", "#ff6b66"), fixedColour("#ff3b30", 0.12)};
    if (daysLeft == 0)
        return {QStringLiteral("今天"), pairedColour("#c00000", "#ff6b66"), fixedColour("#ff3b30", 0.12)};
    if (daysLeft == 1)
        return {QStringLiteral("明天"), pairedColour("#c77800", "#ffb340"), fixedColour("#ff9500", 0.14)};
    // From two days on the chip shows the count itself, 3 as "3d", green up to 7 and grey from 8.
    const QString days = QString::number(daysLeft) + QLatin1Char('d');
    if (daysLeft <= 7)
        return {days, pairedColour("#1a7a3e", "#4ade80"), fixedColour("#34c759", 0.13)};
    return {days, tokenColour("gray500"), tokenColour("gray100")};
}

QString toastText(const DDLStore::DDLUndo& undo)
{
    return QStringLiteral("已完成「") + undo.title + QStringLiteral("」");
}

ToastFace toastFace(const std::optional<DDLStore::DDLUndo>& offer, const std::optional<QString>& offeredStatus,
                    bool expired, const std::optional<QString>& failure)
{
    // Tested before the failure, so a refusal's message also goes once the offer's time is over.
    if (!offer || expired)
        return {};
    // An absent status compares unequal to "done", so an item the store no longer holds counts as
    // not done and offers no undo.
    const bool done = offeredStatus == QStringLiteral("done");
    if (failure)
        return {true, *failure, true, done};
    if (!done)
        return {};
    return {true, toastText(*offer), false, true};
}

} // namespace kovalt::ddlcard
