// SPDX-License-Identifier: MIT
#include "app/finance/dashboard/FinanceWidgetModel.h"

#include "app/finance/FinanceSubScreen.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace kovalt {
namespace {

// Works out what the signed-in member spent today, by category, with a bar for each of the last
// days, and keeps it fresh. refresh() starts runRefresh(), which asks the finance store for the
// range, passes the answer through compute() and saves the figures under m_account, where
// loadSnapshot() finds them at the next start or account switch. The m_active flag decides whether
// m_next is armed again after a refresh, and changed() tells views to read again.
bool excluded(const Transaction& tx)
{
    return tx.category == QStringLiteral("余额调整") || tx.category == QStringLiteral("转账");
}

// An explicit direction decides. Without one the sign does: 12.50 with no direction is an expense.
bool isExpense(const Transaction& tx)
{
    if (tx.direction)
        return *tx.direction == u"expense";
    return tx.audEquiv() > 0;
}

// Gives the same text form as todayKey in compute(), so days compare as strings. An unreadable
// date leaves the entry out.
std::optional<QString> dayKey(const Transaction& tx)
{
    if (const auto day = readFinanceDay(tx.date))
        return DSDate::iso(*day);
    return std::nullopt;
}

} // namespace

FinanceWidgetModel::FinanceWidgetModel(AppState& app, const Clock* clock, QObject* parent)
    : QObject(parent), m_app(app), m_clock(clock ? clock : &Clock::system())
{
    // Single shot, because runRefresh() arms it again after its answer: a slow request lengthens
    // the cycle instead of overlapping the next.
    m_next.setSingleShot(true);
    m_next.setInterval(kIntervalMs);
    connect(&m_next, &QTimer::timeout, this, &FinanceWidgetModel::refresh);
    loadSnapshot();
    // Another account: its own snapshot, and nothing of a refresh begun for the previous one.
    const auto follow = [this] {
        // Two signals lead here, so one switch may arrive twice; the second finds the account
        // already stored and stops.
        if (m_app.finance().user().account == m_account)
            return;
        m_refreshes.drop();
        // A dropped refresh returns early in runRefresh() without clearing this flag, so it is
        // cleared here.
        m_loading = false;
        m_error.reset();
        loadSnapshot();
        emit changed();
        if (m_active)
            refresh();
    };
    connect(&m_app, &AppState::currentUserChanged, this, follow);
    connect(&m_app.finance(), &FinanceStore::changed, this, follow);
}

void FinanceWidgetModel::loadSnapshot()
{
    m_account = m_app.finance().user().account;
    m_figures = WidgetCache::loadSync<Cache>(m_account, kCacheKey).value_or(Cache{});
}

// Income and the week bars do not count: a day with only income is still empty.
bool FinanceWidgetModel::isEmpty() const
{
    return m_figures.txCount == 0 && m_figures.todayExpense == 0 && m_figures.topCategories.empty();
}

void FinanceWidgetModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        refresh();
    } else {
        m_next.stop();
    }
}

void FinanceWidgetModel::setRefreshTrigger(int trigger)
{
    // The stored trigger starts at 0, so a first value of 0 does nothing. A change refreshes even
    // while the card is hidden.
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    refresh();
}

void FinanceWidgetModel::refresh()
{
    m_next.stop();
    detach(runRefresh(), "[FinanceWidget] refresh");
}

QString FinanceWidgetModel::myOwner() const
{
    const QString name = m_app.currentUser() ? m_app.currentUser()->username : QStringLiteral("arvel");
    if (name.isEmpty())
        return name;
    // share() compares owners by exact text, so "aRVEL" must become "Arvel" to match entries
    // stored that way.
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QString FinanceWidgetModel::todayDateISO() const
{
    QTimeZone sydney(QByteArrayLiteral("Australia/Sydney"));
    const QDateTime now = m_clock->now();
    const QDateTime there = sydney.isValid() ? now.toTimeZone(sydney) : now.toLocalTime();
    return there.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString FinanceWidgetModel::todayDateString() const
{
    const QDate day = DSDate::localDay(m_clock->now());
    return QStringLiteral("%1月%2日").arg(day.month()).arg(day.day());
}

// An entry without an owner counts in full as the member's. A shared one of 80 counts 40 without a
// split ratio, and 20 with a ratio of 0.25.
std::optional<double> FinanceWidgetModel::share(const Transaction& tx, const QString& owner)
{
    const QString who = tx.owner.value_or(owner);
    double value = 0;
    if (who == owner)
        value = tx.audEquiv();
    else if (who.toLower() == u"shared")
        value = tx.audEquiv() * tx.split_ratio.value_or(0.5);
    else
        return std::nullopt;
    // Written as a negation so that NaN is refused too.
    if (!(value > 0.001))
        return std::nullopt;
    return value;
}

FinanceWidgetModel::Cache FinanceWidgetModel::compute(const std::vector<Transaction>& transactions, const QString& owner,
                                                      const QString& todayKey, const QDate& deviceToday)
{
    Cache c;
    // A vector keeps categories in the order first met, which the stable sort below preserves for
    // equal amounts.
    std::vector<std::pair<QString, double>> byCategory;
    std::map<QString, double> byDay;
    for (const Transaction& tx : transactions) {
        if (excluded(tx))
            continue;
        const std::optional<double> part = share(tx, owner);
        const std::optional<QString> key = dayKey(tx);
        if (!part || !key)
            continue;
        const bool expense = isExpense(tx);
        // Done before the today test, because the bars need the expenses of earlier days as well.
        if (expense)
            byDay[*key] += *part;
        if (*key != todayKey)
            continue;
        if (!expense) {
            c.todayIncome += *part;
            continue;
        }
        c.todayExpense += *part;
        ++c.txCount;
        const QString name = tx.category.value_or(QStringLiteral("其他"));
        auto it = std::find_if(byCategory.begin(), byCategory.end(), [&](const auto& p) { return p.first == name; });
        if (it == byCategory.end())
            byCategory.emplace_back(name, *part);
        else
            it->second += *part;
    }
    for (const auto& [name, amount] : byCategory)
        c.topCategories.push_back({name, amount});
    std::stable_sort(c.topCategories.begin(), c.topCategories.end(),
                     [](const CategoryRow& a, const CategoryRow& b) { return a.amount > b.amount; });
    // Oldest day first: with deviceToday on 10 March the bars run from 4 to 10 March, and a day
    // without expenses gets 0.
    for (int back = 6; back >= 0; --back) {
        const QDate day = deviceToday.addDays(-back);
        if (!day.isValid())
            continue;
        const auto it = byDay.find(DSDate::iso(day));
        c.weekBars.push_back({back == 0 ? QStringLiteral("今") : DSFormat::weekday(day), it == byDay.end() ? 0 : it->second});
    }
    return c;
}

// The plain digits are split at the point and dressed for the locale: -1234.5 gives "1234.50",
// then "A$-1,234.50" in US English.
QString FinanceWidgetModel::formattedAUD(double amount)
{
    char buffer[64];
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(amount), std::chars_format::fixed, 2);
    // Infinity and NaN are written as words without an error code, hence the extra finite test.
    if (done.ec != std::errc() || !std::isfinite(amount))
        return QStringLiteral("A$") + QString::asprintf("%.2f", amount);
    const QString digits = QString::fromLatin1(buffer, done.ptr - buffer);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QLocale locale;
    const QString whole = locale.toString(digits.left(dot).toLongLong());
    const QString sign = amount < 0 ? locale.negativeSign() : QString();
    return QStringLiteral("A$") + sign + whole + locale.decimalPoint() + digits.mid(dot + 1);
}

QCoro::Task<void> FinanceWidgetModel::runRefresh()
{
    m_loading = true;
    emit changed();
    // Owner and days are fixed before the wait, so an answer arriving after midnight is still
    // counted for the days asked about.
    const QString owner = myOwner();
    const QString todayKey = todayDateISO();
    const QDate deviceToday = DSDate::localDay(m_clock->now());
    const QString start = DSDate::iso(deviceToday.addDays(-6));
    auto asking = m_app.finance().transactionsBetween(start, todayKey);
    auto loading = m_refreshes.run(this, std::move(asking));
    const std::optional<StoreReply<std::vector<Transaction>>> reply = co_await std::move(loading);
    // A refresh overtaken by a newer one, or begun for another account, changes nothing.
    if (!reply)
        co_return;
    if (reply->error) {
        m_error = reply->error;
    } else if (reply->value) {
        m_figures = compute(*reply->value, owner, todayKey, deviceToday);
        m_error.reset();
        WidgetCache::saveSync(m_account, kCacheKey, m_figures);
    }
    m_loading = false;
    emit changed();
    // The card may have been hidden during the wait, and then the loop ends here.
    if (m_active)
        m_next.start();
}

} // namespace kovalt
