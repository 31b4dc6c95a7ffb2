// SPDX-License-Identifier: MIT
#include "app/shell/HomeModel.h"

namespace kovalt::home {

// Supplies the home page with plain data: a greeting chosen by hour, a fixed list of cards that
// each carry a ready route, and the reminders due on a given date. The functions keep no state and
// read no clock; the caller passes hour and date in. Hours outside the four tested ranges, 23 and
// 0 to 4, get the last greeting.
QString welcomeSubtitle(int hour)
{
    if (hour >= 5 && hour <= 10)
        return QStringLiteral("早上好 ☀️ — 从底部 chatbar 录一笔，或点侧栏切板块");
    if (hour >= 11 && hour <= 13)
        return QStringLiteral("中午好 — 想记账还是看 dashboard？");
    if (hour >= 14 && hour <= 17)
        return QStringLiteral("下午好 — 继续干");
    if (hour >= 18 && hour <= 22)
        return QStringLiteral("晚上好 🌙 — 今天的数据");
    return QStringLiteral("深夜好 — 早点睡");
}

std::vector<QuickCard> quickCards()
{
    // The view fills its grid by position in this list, so reordering the entries moves the cards.
    return {
        {QStringLiteral("💬"), QStringLiteral("进入会话"), QStringLiteral("用 chat 录一笔"), KovaltRoute::conversation()},
        {QStringLiteral("💰"), QStringLiteral("财务"), QStringLiteral("账户 / 资产 / 报表"),
         KovaltRoute::organRoute(OrganID::Finance, firstSubScreen(OrganID::Finance))},
        {QStringLiteral("\u23F1\uFE0F"), QStringLiteral("时间"), QStringLiteral("日 / 周 / 月 看板"),
         KovaltRoute::organRoute(OrganID::Time, QStringLiteral("day"))},
        {QStringLiteral("\U0001F5A5\uFE0F"), QStringLiteral("服务器"), QStringLiteral("brava / moss / kite"),
         KovaltRoute::organRoute(OrganID::Servers, QStringLiteral("overview"))},
    };
}

std::vector<HomeReminder> activeReminders(const QDate& today)
{
    std::vector<HomeReminder> list;
    list.push_back({QStringLiteral("viewer"), QStringLiteral("看昨天的日报"), QStringLiteral("每日复盘 · 昨天的时间与花钱"),
                    QStringLiteral("indigo")});
    if (today.dayOfWeek() == Qt::Monday)
        list.push_back({QStringLiteral("viewer-weekly"), QStringLiteral("看上周的周报"),
                        QStringLiteral("周一复盘 · 上一整周总览"), QStringLiteral("income")});
    // The tests are independent: on Monday the 2nd the list holds daily, weekly and monthly, in
    // that order.
    if (today.day() <= 3)
        list.push_back({QStringLiteral("viewer-monthly"), QStringLiteral("看上月的月报"),
                        QStringLiteral("月初复盘 · 上一整月总览"), QStringLiteral("warning")});
    return list;
}

} // namespace kovalt::home
