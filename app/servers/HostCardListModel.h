// SPDX-License-Identifier: MIT
// The host cards of the overview tab as a list model: one row per host, in the order received.
// A new overview with the same hosts in the same order changes only the rows whose card differs,
// so a refresh repaints those and keeps the list as it is; other hosts replace the list. A host
// that differs only in its report time keeps its card, with the new time to age from.
// QtCore only; HostCardList paints the rows.
#pragma once

#include "app/servers/HostCardModel.h"

#include <QAbstractListModel>

#include <vector>

namespace kovalt {
class Clock;
}

namespace kovalt::servers {

class HostCardListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        HostIdRole = Qt::UserRole + 1, //!< the host's id
    };

    explicit HostCardListModel(const Clock& clock, QObject* parent = nullptr);

    //! A run of changed rows is reported once, with the roles that changed: the description
    //! alone when only report times are new, no roles (all of them, the row's size too) when a
    //! card gained or lost its metrics or chips.
    void setHosts(const std::vector<ServerHost>& hosts);
    const HostCard& card(int row) const { return m_cards[std::size_t(row)]; }
    const Clock& clock() const { return m_clock; }

    int rowCount(const QModelIndex& parent = {}) const override;
    //! DisplayRole and AccessibleTextRole: the host's name; AccessibleDescriptionRole: the card
    //! read out; HostIdRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const Clock& m_clock;
    //! What each card was made from, to tell a new host from one that only reported again.
    std::vector<ServerHost> m_hosts;
    std::vector<HostCard> m_cards;
};

} // namespace kovalt::servers
