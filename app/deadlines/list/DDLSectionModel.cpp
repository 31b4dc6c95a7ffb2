// SPDX-License-Identifier: MIT
#include "app/deadlines/list/DDLSectionModel.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace kovalt {

namespace {

// Rows kept for each kind of section, far more than a store holds; past it they start again.
constexpr qsizetype kRowsKept = 8192;

} // namespace

DDLSectionModel::DDLSectionModel(bool editable, QObject* parent) : QAbstractListModel(parent), m_editable(editable) {}

std::shared_ptr<const DDLSectionModel::Made> DDLSectionModel::rowFor(const DDLItem& item) const
{
    // By id, for the open (editable) sections and the others apart: a row is made of its item and
    // the section's editability alone.
    static QHash<QString, std::shared_ptr<const Made>> made[2];
    QHash<QString, std::shared_ptr<const Made>>& kept = made[m_editable ? 1 : 0];
    if (const auto found = kept.constFind(item.id); found != kept.cend() && (*found)->row.item == item)
        return *found;
    if (kept.size() >= kRowsKept)
        kept.clear();
    const bool done = item.isDone();
    auto next = std::make_shared<Made>();
    Row& row = next->row;
    row.item = item;
    row.chip = ddl::countdownChip(item.days_left, done);
    row.border = ddl::urgencyBorder(item);
    row.tags = ddl::tagRow(item);
    if (!done)
        row.details = ddl::secondaryRow(item);
    row.menu = ddl::showsMenu(item, m_editable);
    kept.insert(item.id, next);
    return next;
}

void DDLSectionModel::setItems(const std::vector<DDLItem>& items)
{
    QHash<QString, int> shownAt;
    shownAt.reserve(qsizetype(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        shownAt.insert(m_rows[std::size_t(i)]->row.item.id, i);
    // Each item's row shown now (or -1) and its row made anew (or -1). A deadline shown as it is
    // keeps its row where it is: it is neither made, copied nor compared again.
    std::vector<int> from(items.size(), -1);
    std::vector<int> madeAt(items.size(), -1);
    std::vector<std::shared_ptr<const Made>> made;
    std::vector<char> kept(m_rows.size(), 0);
    QSet<QString> newIds;
    bool twice = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DDLItem& item = items[i];
        if (const auto at = shownAt.constFind(item.id); at != shownAt.cend()) {
            twice = twice || kept[std::size_t(*at)];
            kept[std::size_t(*at)] = 1;
            from[i] = *at;
            if (m_rows[std::size_t(*at)]->row.item == item)
                continue;
        } else {
            twice = twice || newIds.contains(item.id);
            newIds.insert(item.id);
        }
        madeAt[i] = int(made.size());
        made.push_back(rowFor(item));
    }
    if (twice) {
        // Two rows of one id cannot be told apart: start again.
        std::vector<std::shared_ptr<const Made>> next;
        next.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            next.push_back(madeAt[i] >= 0 ? made[std::size_t(madeAt[i])] : m_rows[std::size_t(from[i])]);
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
        return;
    }

    // Rows whose deadline is gone, a run at a time from the end.
    for (int last = int(m_rows.size()) - 1; last >= 0;) {
        if (kept[std::size_t(last)]) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !kept[std::size_t(first - 1)])
            --first;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }

    // The rows kept, in their new order (a changed due day moves a row).
    std::vector<int> keptAt(kept.size(), -1);
    for (int i = 0, at = 0; i < int(kept.size()); ++i)
        if (kept[std::size_t(i)])
            keptAt[std::size_t(i)] = at++;
    std::vector<int> order;
    order.reserve(m_rows.size());
    for (const int row : from)
        if (row >= 0)
            order.push_back(keptAt[std::size_t(row)]);
    if (!std::is_sorted(order.begin(), order.end())) {
        emit layoutAboutToBeChanged();
        std::vector<std::shared_ptr<const Made>> moved;
        moved.reserve(m_rows.size());
        std::vector<int> newRowOf(m_rows.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newRowOf[std::size_t(order[i])] = int(i);
            moved.push_back(std::move(m_rows[std::size_t(order[i])]));
        }
        m_rows = std::move(moved);
        QModelIndexList movedFrom = persistentIndexList();
        QModelIndexList movedTo;
        for (const QModelIndex& index : movedFrom)
            movedTo.push_back(index.isValid() ? this->index(newRowOf[std::size_t(index.row())]) : QModelIndex());
        changePersistentIndexList(movedFrom, movedTo);
        emit layoutChanged();
    }

    // New deadlines, a run at a time; the kept rows now come in the order of `items`.
    for (int i = 0; i < int(items.size()); ++i) {
        if (from[std::size_t(i)] >= 0)
            continue;
        int end = i + 1;
        while (end < int(items.size()) && from[std::size_t(end)] < 0)
            ++end;
        beginInsertRows({}, i, end - 1);
        std::vector<std::shared_ptr<const Made>> run;
        run.reserve(std::size_t(end - i));
        for (int j = i; j < end; ++j)
            run.push_back(std::move(made[std::size_t(madeAt[std::size_t(j)])]));
        m_rows.insert(m_rows.begin() + i, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
        endInsertRows();
        i = end - 1;
    }

    // Rows whose deadline changed in place.
    for (int i = 0; i < int(items.size()); ++i) {
        if (from[std::size_t(i)] < 0 || madeAt[std::size_t(i)] < 0)
            continue;
        int end = i;
        while (end < int(items.size()) && from[std::size_t(end)] >= 0 && madeAt[std::size_t(end)] >= 0) {
            m_rows[std::size_t(end)] = std::move(made[std::size_t(madeAt[std::size_t(end)])]);
            ++end;
        }
        emit dataChanged(index(i), index(end - 1));
        i = end;
    }
}

int DDLSectionModel::rowOf(const QString& id) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[std::size_t(i)]->row.item.id == id)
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
    const Row& r = m_rows[std::size_t(index.row())]->row;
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
