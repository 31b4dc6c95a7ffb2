// SPDX-License-Identifier: MIT
#include "app/reports/history/ReportsHistoryModel.h"

#include "core/reports/ReportsStore.h"
#include "core/store/Detach.h"

namespace kovalt {

ReportsHistoryRow ReportsHistoryRow::of(const ReportListItem& item)
{
    ReportsHistoryRow row{QStringLiteral("doc"), item.period, item.key, item.generated_at.left(10)};
    if (item.period == u"daily") {
        row.symbol = QStringLiteral("sun.max");
        row.label = QStringLiteral("日报");
    } else if (item.period == u"weekly") {
        row.symbol = QStringLiteral("calendar");
        row.label = QStringLiteral("周报");
    } else if (item.period == u"monthly") {
        row.symbol = QStringLiteral("calendar.badge.clock");
        row.label = QStringLiteral("月报");
    }
    return row;
}

ReportsHistoryModel::ReportsHistoryModel(ReportsStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &ReportsStore::changed, this, &ReportsHistoryModel::changed);
}

QString ReportsHistoryModel::subtitle() const
{
    const std::size_t count = m_store.historyItems().size();
    if (count == 0)
        return QStringLiteral("cron 封档的日 / 周 / 月报会出现在这");
    return QString::number(count) + QStringLiteral(" 份封档");
}

const std::optional<QString>& ReportsHistoryModel::errorMessage() const
{
    return m_store.state().errorMessage;
}

ReportsHistoryModel::Content ReportsHistoryModel::content() const
{
    if (m_store.historyItems().empty())
        return m_store.state().isLoading ? Content::Spinner : Content::Empty;
    return Content::Rows;
}

std::vector<ReportsHistoryRow> ReportsHistoryModel::rows() const
{
    std::vector<ReportsHistoryRow> rows;
    rows.reserve(m_store.historyItems().size());
    for (const ReportListItem& item : m_store.historyItems())
        rows.push_back(ReportsHistoryRow::of(item));
    return rows;
}

void ReportsHistoryModel::refresh()
{
    detach(m_store.refreshHistory(), "report history refresh");
}

} // namespace kovalt
