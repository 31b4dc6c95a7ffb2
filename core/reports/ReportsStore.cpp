// SPDX-License-Identifier: MIT
#include "core/reports/ReportsStore.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

const QString kHistoryKey = QStringLiteral("reports-history");
const QString kCustom = QStringLiteral("custom");
constexpr std::int64_t kHistoryLimit = 100;

// Letters, digits and the characters in `kept` stay; every other character becomes "_" and two
// hex digits per UTF-8 byte. "_" itself is escaped, so the result reads back one way only.
QString escaped(const QString& text, QLatin1String kept)
{
    QString out;
    // Working on UTF-8 bytes turns "é" into "_C3_A9" and a space into "_20".
    for (const char c : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                           (b < 0x80 && kept.contains(QLatin1Char(char(b))));
        if (plain)
            out += QLatin1Char(char(b));
        else
            out += QStringLiteral("_%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

} // namespace

ReportsStore::ReportsStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void ReportsStore::restoreSnapshot()
{
    if (auto history = loadSnapshot<HistorySnapshot>(kHistoryKey))
        m_historyItems = std::move(history->items);
}

// The restore comes last, because clearing m_historyItems after it would throw away the list just
// loaded.
void ReportsStore::clearForUser()
{
    m_memCache.clear();
    m_memOrder.clear();
    m_historyItems.clear();
    m_state = LoadState{};
    restoreSnapshot();
}

QString ReportsStore::memoryKey(const QString& period, const QString& key)
{
    return period + QLatin1Char('/') + key;
}

// Builds the name a report is saved under. Period "x-y" with key "a-b" gives
// "report-x_2Dy-a-b-v2", so different pairs cannot share a name.
QString ReportsStore::snapshotKey(const QString& period, const QString& key)
{
    // The period keeps no "-", so the first "-" after it ends it.
    return QStringLiteral("report-") + escaped(period, QLatin1String("")) + QLatin1Char('-') +
           escaped(key, QLatin1String("-")) + QStringLiteral("-v2");
}

std::optional<QString> ReportsStore::cachedHTML(const QString& period, const QString& key)
{
    const QString memory = memoryKey(period, key);
    if (const auto found = m_memCache.find(memory); found != m_memCache.end()) {
        // Moving the name to the back on a hit keeps m_memOrder sorted from least to most recently
        // used, the order in which remember evicts.
        std::erase(m_memOrder, memory);
        m_memOrder.push_back(memory);
        return found->second;
    }
    auto snapshot = loadSnapshot<HTMLSnapshot>(snapshotKey(period, key));
    if (!snapshot)
        return std::nullopt;
    // This has to precede the return, which moves the text out of the snapshot.
    remember(memory, snapshot->html);
    return std::move(snapshot->html);
}

// The strings are taken by value because the coroutine uses them after suspending, when a caller's
// references might no longer be valid.
QCoro::Task<StoreReply<QString>> ReportsStore::load(QString period, QString key, bool force, CancelToken cancel)
{
    OrvaneAPIClient* client = &api();
    edit(m_state, [](LoadState& s) { s.isLoading = true; });
    if (force && period != kCustom) {
        // The report as it stands is still worth showing, so a failed regeneration is not reported.
        auto regenerate = client->regenerateReport(period, key, cancel);
        Settled<RegenResult> regenerated = co_await settle(std::move(regenerate));
        if (!regenerated.current())
            co_return {};
    }
    auto request = client->reportHTML(period, key, cancel);
    Settled<QString> html = co_await send(std::move(request), m_state);
    // Whether the result is current is tested before success or failure, so an outdated one
    // changes neither the state nor the stored copies.
    if (!html.current())
        co_return {};
    // A failure leaves the report in memory, its snapshot and lastRefreshedAt as they were.
    if (!html) {
        edit(m_state, [](LoadState& s) { s.isLoading = false; });
        co_return replyOf(std::move(html));
    }
    // Both copies are made before the text is moved into the reply below.
    remember(memoryKey(period, key), *html);
    saveSnapshot(snapshotKey(period, key), HTMLSnapshot{*html});
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
        s.isLoading = false;
    });
    StoreReply<QString> reply;
    reply.value = std::move(*html);
    co_return reply;
}

void ReportsStore::remember(const QString& memory, const QString& html)
{
    // Erasing before appending keeps each name in the list once, so its length can stand for the
    // number of cached reports.
    std::erase(m_memOrder, memory);
    m_memOrder.push_back(memory);
    // The subtraction is signed because an unsigned one would wrap to a huge count while the cache
    // is below its limit.
    const qsizetype over = qsizetype(m_memOrder.size()) - qsizetype(kReportsInMemory);
    edit(m_memCache, [&](std::map<QString, QString>& cache) {
        cache[memory] = html;
        for (qsizetype i = 0; i < over; ++i)
            cache.erase(m_memOrder[std::size_t(i)]);
    });
    // The names are dropped only now, since the edit above reads them to know which reports to
    // evict.
    if (over > 0)
        m_memOrder.erase(m_memOrder.begin(), m_memOrder.begin() + over);
}

QCoro::Task<void> ReportsStore::refreshHistory()
{
    auto request = api().reportsList(std::nullopt, kHistoryLimit);
    Settled<std::vector<ReportListItem>> rows = co_await send(std::move(request), m_state);
    // On failure the earlier list stays in place and its snapshot is not overwritten.
    if (!rows)
        co_return;
    edit(m_historyItems, [&](std::vector<ReportListItem>& items) { items = std::move(*rows); });
    // The list that loaded ends the message of the failure before it.
    if (m_state.errorMessage)
        edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    // The snapshot is built from m_historyItems because the rows were moved out of the reply
    // above.
    saveSnapshot(kHistoryKey, HistorySnapshot{m_historyItems});
}

} // namespace kovalt
