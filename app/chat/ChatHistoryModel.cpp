// SPDX-License-Identifier: MIT
#include "app/chat/ChatHistoryModel.h"

#include <algorithm>

namespace kovalt {

void ChatHistoryModel::setKeys(std::vector<Key> keys)
{
    // The rows both lists share at their start and at their end stay; the middle is replaced.
    std::size_t head = 0;
    while (head < m_keys.size() && head < keys.size() && m_keys[head] == keys[head])
        ++head;
    std::size_t tail = 0;
    while (tail < m_keys.size() - head && tail < keys.size() - head &&
           m_keys[m_keys.size() - 1 - tail] == keys[keys.size() - 1 - tail])
        ++tail;
    const std::size_t removed = m_keys.size() - head - tail;
    const std::size_t added = keys.size() - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        m_keys.erase(m_keys.begin() + std::ptrdiff_t(head), m_keys.begin() + std::ptrdiff_t(head + removed));
        endRemoveRows();
    }
    if (added > 0) {
        beginInsertRows({}, int(head), int(head + added - 1));
        m_keys.insert(m_keys.begin() + std::ptrdiff_t(head), keys.begin() + std::ptrdiff_t(head),
                      keys.begin() + std::ptrdiff_t(head + added));
        endInsertRows();
    }
}

int ChatHistoryModel::rowOf(const Key& key) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

int ChatHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant ChatHistoryModel::data(const QModelIndex& index, int role) const
{
    // The rows are widgets of the view; the model carries only their keys.
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::UserRole)
        return {};
    return key(index.row()).id;
}

} // namespace kovalt
