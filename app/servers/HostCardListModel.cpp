// SPDX-License-Identifier: MIT
#include "app/servers/HostCardListModel.h"

#include "core/Clock.h"

#include <algorithm>

namespace kovalt::servers {

HostCardListModel::HostCardListModel(const Clock& clock, QObject* parent) : QAbstractListModel(parent), m_clock(clock) {}

void HostCardListModel::setHosts(const std::vector<ServerHost>& hosts)
{
    std::vector<HostCard> cards;
    cards.reserve(hosts.size());
    for (const ServerHost& host : hosts)
        cards.push_back(hostCard(host));
    const bool sameHosts = std::equal(cards.begin(), cards.end(), m_cards.begin(), m_cards.end(),
                                      [](const HostCard& a, const HostCard& b) { return a.id == b.id; });
    if (!sameHosts) {
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
        return;
    }
    // Each run of changed cards is reported once.
    int first = -1;
    for (int row = 0; row <= int(cards.size()); ++row) {
        const bool changed = row < int(cards.size()) && !(cards[std::size_t(row)] == m_cards[std::size_t(row)]);
        if (changed) {
            m_cards[std::size_t(row)] = std::move(cards[std::size_t(row)]);
            if (first < 0)
                first = row;
        } else if (first >= 0) {
            emit dataChanged(index(first), index(row - 1));
            first = -1;
        }
    }
}

int HostCardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant HostCardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HostCard& card = m_cards[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.name;
    case Qt::AccessibleDescriptionRole:
        return hostCardDescription(card, m_clock.now());
    case HostIdRole:
        return card.id;
    default:
        return {};
    }
}

} // namespace kovalt::servers
