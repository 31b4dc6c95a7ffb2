// SPDX-License-Identifier: MIT
// The rows of a conversation's history, in list order: the empty hint of a session without
// events, one row per event, and the live row of the running turn. Rows are keyed, so a change
// of the store inserts or removes only the rows it touched and the list keeps its place. QtCore
// only.
#pragma once

#include <QAbstractListModel>
#include <QUuid>

#include <vector>

namespace kovalt {

class ChatHistoryModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { emptyHint, event, live };
    struct Key {
        Kind kind = Kind::event;
        QUuid id; //!< the event's id; null for the hint and the live row
        bool operator==(const Key&) const = default;
    };
    static Key eventKey(const QUuid& id) { return Key{Kind::event, id}; }

    explicit ChatHistoryModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    //! Takes the rows now shown. Rows before and after the part that changed stay as they were:
    //! appending, dropping the live row or changing one row in the middle moves no other row.
    void setKeys(std::vector<Key> keys);

    const std::vector<Key>& keys() const { return m_keys; }
    const Key& key(int row) const { return m_keys[std::size_t(row)]; }
    //! The row of `key`, or -1.
    int rowOf(const Key& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Key> m_keys;
};

} // namespace kovalt
