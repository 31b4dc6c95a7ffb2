// SPDX-License-Identifier: MIT
#include "app/deadlines/list/DDLSectionModel.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace kovalt {

DDLSectionModel::DDLSectionModel(bool editable, QObject* parent) : QAbstractListModel(parent), m_editable(editable) {}

DDLSectionModel::Row DDLSectionModel::rowFor(const DDLItem& item) const
{
    const bool done = item.isDone();
    Row row;
    row.item = item;
    row.chip = ddl::countdownChip(item.days_left, done);
    row.border = ddl::urgencyBorder(item);
    row.tags = ddl::tagRow(item);
    if (!done)
        row.details = ddl::secondaryRow(item);
    row.menu = ddl::showsMenu(item, m_editable);
    return row;
}

void DDLSectionModel::setItems(const std::vector<DDLItem>& items)
{
    QHash<QString, int> shownAt;
    shownAt.reserve(qsizetype(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        shownAt.insert(m_rows[std::size_t(i)].item.id, i);
    std::vector<Row> next;
    next.reserve(items.size());
    QSet<QString> nextIds;
    nextIds.reserve(qsizetype(items.size()));
    for (const DDLItem& item : items) {
        // A deadline shown as it is keeps its row: its chips and texts are not made again.
        const auto at = shownAt.constFind(item.id);
        next.push_back(at != shownAt.cend() && m_rows[std::size_t(*at)].item == item ? m_rows[std::size_t(*at)]
                                                                                    : rowFor(item));
        nextIds.insert(item.id);
    }
    if (std::size_t(nextIds.size()) != next.size()) {
        // Two rows of one id cannot be told apart: start again.
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }

    // Rows whose deadline is gone, a run at a time from the end.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (nextIds.contains(m_rows[std::size_t(last)].item.id)) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !nextIds.contains(m_rows[std::size_t(first - 1)].item.id))
            --first;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }

    // The rows kept, in their new order (a changed due day moves a row).
    QHash<QString, int> kept;
    for (int i = 0; i < int(m_rows.size()); ++i)
        kept.insert(m_rows[std::size_t(i)].item.id, i);
    std::vector<int> order;
    order.reserve(m_rows.size());
    for (const Row& row : next)
        if (auto found = kept.constFind(row.item.id); found != kept.constEnd())
            order.push_back(*found);
    if (!std::is_sorted(order.begin(), order.end())) {
        emit layoutAboutToBeChanged();
        std::vector<Row> moved;
        moved.reserve(m_rows.size());
        std::vector<int> newRowOf(m_rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newRowOf[std::size_t(order[i])] = int(i);
            moved.push_back(std::move(m_rows[std::size_t(order[i])]));
        }
        m_rows = std::move(moved);
        QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        for (const QModelIndex& index : from)
            to.push_back(index.isValid() ? this->index(newRowOf[std::size_t(index.row())]) : QModelIndex());
        changePersistentIndexList(from, to);
        emit layoutChanged();
    }

    // New deadlines, a run at a time; the kept rows now come in the order of `next`.
    for (int i = 0; i < int(next.size()); ++i) {
        if (i < int(m_rows.size()) && m_rows[std::size_t(i)].item.id == next[std::size_t(i)].item.id)
            continue;
        int end = i + 1;
        while (end < int(next.size()) && !kept.contains(next[std::size_t(end)].item.id))
            ++end;
        beginInsertRows({}, i, end - 1);
        m_rows.insert(m_rows.begin() + i, next.begin() + i, next.begin() + end);
        endInsertRows();
        i = end - 1;
    }

    // Rows whose deadline changed in place.
    for (int i = 0; i < int(next.size()); ++i) {
        if (m_rows[std::size_t(i)] == next[std::size_t(i)])
            continue;
        int end = i;
        while (end < int(next.size()) && !(m_rows[std::size_t(end)] == next[std::size_t(end)])) {
            m_rows[std::size_t(end)] = std::move(next[std::size_t(end)]);
            ++end;
        }
        emit dataChanged(index(i), index(end - 1));
        i = end;
    }
}

int DDLSectionModel::rowOf(const QString& id) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[std::size_t(i)].item.id == id)
            return i;
    return -1;
}

int DDLSectionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString DDLSectionModel::tickName(const DDLItem& item)
{
    return item.isDone() ? QStringLiteral("标记未完成") : QStringLiteral("标记完成");
}

QVariant DDLSectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.item.title;
    case Qt::AccessibleDescriptionRole: {
        QStringList parts;
        if (r.chip)
            parts << r.chip->text;
        parts << r.item.due_at << QStringLiteral("空格：") + tickName(r.item);
        if (r.menu)
            parts << QStringLiteral("菜单键：更多操作");
        return parts.join(QStringLiteral("，"));
    }
    case ItemIdRole:
        return r.item.id;
    default:
        return {};
    }
}

} // namespace kovalt
