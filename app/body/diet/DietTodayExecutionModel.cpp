// SPDX-License-Identifier: MIT
#include "app/body/diet/DietTodayExecutionModel.h"

#include "core/Clock.h"
#include "core/body/BodyStore.h"
#include "core/records/BodyFormat.h"
#include "core/store/Detach.h"

#include <cmath>

namespace kovalt {

namespace DietToday {

// Holds the today page's state and works out its texts. The free functions turn numbers, an hour
// or a profile into display text without touching the model. Page inputs arrive through setDay and
// setDashboard; the quick record runs from setQuickText through submit to a parsed card, then
// through confirm to a committed entry. Both requests are coroutines that may resume after the
// state has changed, so the sentence or card they work on is copied at the start. Listeners read
// the getters again after changed().
std::array<SignalTile, 4> signalTiles(const NutritionTotals& totals, const BodyTargets& targets)
{
    const auto whole = [](double value) { return BodyFormat::grouped(value, 0); };
    const double left = targets.calorie_target_kcal - totals.calories_kcal;
    // A difference that is not a number counts as exceeded, like a negative one.
    const bool within = left >= 0;
    // The figure shows the size of the difference and the detail tells its direction: a target of
    // 2000 with 2300 eaten gives left = -300, the figure 300 and the exceeded text. Exactly on
    // target gives 0 and still counts as within.
    return {SignalTile{QStringLiteral("剩余热量"), whole(std::fabs(left)), QStringLiteral("kcal"),
                       within ? QStringLiteral("今天还能吃") : QStringLiteral("今天已超出"),
                       within ? Accent::Intake : Accent::Move},
            SignalTile{QStringLiteral("蛋白质"), whole(totals.protein_g),
                       QStringLiteral("/ ") + whole(targets.protein_target_g) + u'g', QStringLiteral("高频餐先精确"),
                       Accent::Protein},
            SignalTile{QStringLiteral("纤维"), whole(totals.fiber_g), QStringLiteral("g"), QStringLiteral("外食日容易缺"),
                       Accent::Success},
            SignalTile{QStringLiteral("钠"), whole(totals.sodium_mg), QStringLiteral("mg"),
                       QStringLiteral("外卖/方便面重点看"), Accent::Warning}};
}

QString firstRecordAdvice()
{
    return QStringLiteral("今天还没有正式记录。可以从 Zuli 说一句“早餐吃了酸奶加 6 个夏威夷果 6 个葡萄干”。");
}

QString eatingOutAdvice()
{
    return QStringLiteral("午晚餐外食占比高，下一餐先用快速估算卡覆盖现实；常吃店出现 2 次后沉淀模板。");
}

QString nightAdvice()
{
    return QStringLiteral("如果现在饿，先走夜宵救场：水 + 酸奶/牛奶/香蕉；最后还是吃方便面也记录，不让数据消失。");
}

QString nextActionText(int hour, const NutritionTotals& totals)
{
    // Two comparisons are joined because the night spans midnight: 21 and 2 are night, 3 and 20
    // are day. The night test comes first, so what was eaten plays no part then.
    if (hour < 3 || hour > 20)
        return nightAdvice();
    return totals.calories_kcal > 0 ? eatingOutAdvice() : firstRecordAdvice();
}

QString trimmedSentence(const QString& text)
{
    return text.trimmed();
}

std::optional<QString> missingFieldsLine(const std::vector<QString>& fields)
{
    if (fields.empty())
        return std::nullopt;
    QString line = QStringLiteral("缺：");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u'、';
        line += fields[i];
    }
    return line;
}

QString quotedSentence(const QString& rawText)
{
    return u'“' + rawText + u'”';
}

std::array<DietWorkbench::Fact, 5> habitFacts(const DietHabitProfile& profile)
{
    QString staples;
    for (std::size_t i = 0; i < profile.staples.size(); ++i) {
        if (i > 0)
            staples += QStringLiteral(" / ");
        staples += profile.staples[i];
    }
    using DietWorkbench::Fact;
    // The array has a fixed size, so an empty field, such as no staples, keeps its row with an
    // empty value.
    return {Fact{QStringLiteral("目标函数"), profile.goal_function, QStringLiteral("target")},
            Fact{QStringLiteral("早餐"), profile.breakfast_frequency, QStringLiteral("sunrise")},
            Fact{QStringLiteral("午晚餐"), profile.lunch_dinner_pattern, QStringLiteral("takeoutbag.and.cup.and.straw")},
            Fact{QStringLiteral("常备"), staples, QStringLiteral("refrigerator")},
            Fact{QStringLiteral("补给点"), profile.default_store, QStringLiteral("cart")}};
}

QString stepNumber(std::size_t index)
{
    return QString::number(qulonglong(index) + 1);
}

} // namespace DietToday

DietTodayExecutionModel::DietTodayExecutionModel(BodyStore& store, BodyScreenContext context, QObject* parent)
    : QObject(parent), m_store(store), m_context(std::move(context))
{
}

void DietTodayExecutionModel::setDay(const QString& date, const DietDay* day, const BodyTargets& targets)
{
    // A day of another date is treated like a missing one, so its totals can't appear under the
    // date being shown.
    const NutritionTotals totals = day && day->date == date ? day->totals : NutritionTotals::zero();
    if (date == m_date && totals == m_totals && targets == m_targets)
        return;
    m_date = date;
    m_totals = totals;
    m_targets = targets;
    emit changed();
}

void DietTodayExecutionModel::setDashboard(const DietDashboardV2& dashboard)
{
    // Each optional is emptied before it is filled, so a dashboard without cards or plans removes
    // what the previous one left.
    m_dashboardCard.reset();
    if (!dashboard.pending_cards.empty())
        m_dashboardCard = dashboard.pending_cards.front();
    m_rescue.reset();
    if (!dashboard.rescue_plans.empty())
        m_rescue = dashboard.rescue_plans.front();
    m_habits = dashboard.habit_profile;
    emit changed();
}

int DietTodayExecutionModel::hour() const
{
    const Clock& clock = m_context.clock ? *m_context.clock : Clock::system();
    // The conversion decides the advice: 13:30 UTC in a zone eight hours ahead is hour 21, which
    // is night.
    return clock.now().toTimeZone(m_context.zone).time().hour();
}

QString DietTodayExecutionModel::nextActionText() const
{
    return DietToday::nextActionText(hour(), m_totals);
}

DietTodayExecutionModel::Preview DietTodayExecutionModel::preview() const
{
    // The returned pointer refers to the model's own optional, so it holds until that card is
    // replaced or dropped; read it at once rather than storing it.
    if (m_parsedCard)
        return {&*m_parsedCard, true};
    if (m_dashboardCard)
        return {&*m_dashboardCard, false};
    return {};
}

void DietTodayExecutionModel::setQuickText(const QString& text)
{
    // Equal text ends here, so writing the same text back raises no further changed().
    if (text == m_quickText)
        return;
    m_quickText = text;
    emit changed();
}

void DietTodayExecutionModel::submit()
{
    detach(parseQuickRecord(), "parsing a diet sentence");
}

void DietTodayExecutionModel::confirm()
{
    detach(commitQuickRecord(), "committing a pending diet card");
}

void DietTodayExecutionModel::clear()
{
    if (!m_parsedCard && !quickError())
        return;
    // The card goes first, so a changed() raised through the Submit callbacks below already finds
    // it gone. The typed sentence stays.
    m_parsedCard.reset();
    m_parse.setError(std::nullopt);
    m_commit.setError(std::nullopt);
}

QCoro::Task<void> DietTodayExecutionModel::parseQuickRecord()
{
    // This copy lives in the coroutine frame, so the lambda below can refer to it and later typing
    // doesn't alter the sentence sent.
    const QString sentence = DietToday::trimmedSentence(m_quickText);
    if (sentence.isEmpty() || m_parse.busy())
        co_return;
    if (m_commit.error())
        m_commit.setError(std::nullopt);
    auto parsing = m_parse.run(this, [&] { return m_store.parseDietRecord(sentence, m_date); });
    std::optional<StoreReply<DietPendingCard>> reply = co_await std::move(parsing);
    if (!reply)
        co_return;
    if (!reply->value) {
        // The sentence and any card already waiting stay for another try; this message is the newest.
        if (m_commit.error())
            m_commit.setError(std::nullopt);
        co_return;
    }
    m_parsedCard = std::move(reply->value);
    m_quickText.clear();
    emit changed();
}

QCoro::Task<void> DietTodayExecutionModel::commitQuickRecord()
{
    if (!m_parsedCard || m_commit.busy())
        co_return;
    // Copied because m_parsedCard may be replaced or cleared while the commit is awaited; the copy
    // is sent and then compared with the waiting card.
    const DietPendingCard card = *m_parsedCard;
    if (m_parse.error())
        m_parse.setError(std::nullopt);
    auto committing = m_commit.run(this, [&] { return m_store.commitDietPending(card); });
    std::optional<StoreReply<DietEntry>> reply = co_await std::move(committing);
    if (!reply)
        co_return;
    if (!reply->value) {
        if (m_parse.error())
            m_parse.setError(std::nullopt);
        co_return;
    }
    // A sentence parsed while the commit ran has a card of its own, not written yet: it stays.
    if (m_parsedCard == card) {
        m_parsedCard.reset();
        emit changed();
    }
}

} // namespace kovalt
