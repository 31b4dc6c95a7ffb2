// SPDX-License-Identifier: MIT
#include "app/servers/HostCardListModel.h"

#include "core/Clock.h"

#include <algorithm>

namespace kovalt::servers {

// Keeps one prepared card per host and works out the smallest change to report when a new list
// arrives. setHosts either resets the model or compares row by row, first updating the cards and
// then emitting dataChanged for each run of changed rows. m_hosts and m_cards run in parallel, so
// both must always have the same length and order. The clock is held by reference and must outlive
// the model.
HostCardListModel::HostCardListModel(const Clock& clock, QObject* parent) : QAbstractListModel(parent), m_clock(clock) {}

namespace {

//! How a row's card changed, from least to most.
enum class Change { None, Age, Look, Size };

// Size falls to the default: Qt reads an empty list as every role, which makes the view lay out
// again.
QList<int> changedRoles(Change change)
{
    switch (change) {
    case Change::Age:
        return {Qt::AccessibleDescriptionRole};
    case Change::Look:
        return {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole};
    default:
        return {};
    }
}

Change changeOf(const HostCard& was, const HostCard& card)
{
    if (card.hasMetrics != was.hasMetrics || card.chips.size() != was.chips.size())
        return Change::Size;
    // The old card with the new time: if that equals the new card, only the age differs. This
    // happens when a host field changed without showing, such as a region whose first character
    // stayed the same.
    HostCard aged = was;
    aged.reportedAt = card.reportedAt;
    return aged == card ? Change::Age : Change::Look;
}

} // namespace

void HostCardListModel::setHosts(const std::vector<ServerHost>& hosts)
{
    // The two-range form also compares the lengths, so an added or removed host counts as a
    // different list, and so does a new order.
    const bool sameHosts = std::equal(hosts.begin(), hosts.end(), m_hosts.begin(), m_hosts.end(),
                                      [](const ServerHost& a, const ServerHost& b) { return a.id == b.id; });
    if (!sameHosts) {
        beginResetModel();
        m_hosts = hosts;
        m_cards.clear();
        m_cards.reserve(hosts.size());
        for (const ServerHost& host : hosts)
            m_cards.push_back(hostCard(host));
        endResetModel();
        return;
    }
    // Every card first, so that a view asked to lay out by the first run sees all new sizes.
    std::vector<Change> changes(hosts.size(), Change::None);
    for (std::size_t row = 0; row < hosts.size(); ++row) {
        const ServerHost& host = hosts[row];
        ServerHost& was = m_hosts[row];
        HostCard& card = m_cards[row];
        if (sameCardApartFromAge(was, host)) {
            if (was.reported_at != host.reported_at) {
                // The stored host takes the new time too, or the next call would compare against
                // an old one.
                was.reported_at = host.reported_at;
                card.reportedAt = host.reported_at;
                changes[row] = Change::Age;
            }
            continue;
        }
        // Stored even if the card turns out equal, so that the next comparison starts from the
        // latest host.
        was = host;
        HostCard fresh = hostCard(host);
        if (fresh == card)
            continue;
        changes[row] = changeOf(card, fresh);
        card = std::move(fresh);
    }
    // Each run of changed cards is reported once, with the roles of its largest change.
    int first = -1;
    Change run = Change::None;
    // Runs one step past the end, where the change counts as None, to close a run that reaches the
    // last row. Age, Look, None, Age gives rows 0 to 1 with the roles of Look, then row 3 with
    // those of Age.
    for (int row = 0; row <= int(changes.size()); ++row) {
        const Change change = row < int(changes.size()) ? changes[std::size_t(row)] : Change::None;
        if (change != Change::None) {
            if (first < 0)
                first = row;
            // Relies on the enumerators being ordered from least to most.
            run = std::max(run, change);
        } else if (first >= 0) {
            emit dataChanged(index(first), index(row - 1), changedRoles(run));
            first = -1;
            run = Change::None;
        }
    }
}

int HostCardListModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a flat list have no children.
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
        // Worked out at each request, so the age read out is current even though passing time
        // emits no signal.
        return hostCardDescription(card, m_clock.now());
    case HostIdRole:
        return card.id;
    default:
        return {};
    }
}

} // namespace kovalt::servers
