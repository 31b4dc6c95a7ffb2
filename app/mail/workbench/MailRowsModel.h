// SPDX-License-Identifier: MIT
// The rows of the mail list: the chosen mailbox's mail, then the ads section (its header, and its
// mail while open), then the bottom space. Keyed by kind and id: a new list changes only the rows
// that differ, so the view keeps its scroll position. QtCore only; the list's delegate paints them.
#pragma once

#include "core/records/MailDomainModels.h"

#include <QAbstractListModel>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt::mail {

class MailRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { Mail, AdsHeader, Ad, Footer };
    struct Row {
        Kind kind = Kind::Mail;
        MailItem item;          //!< of a mail or an ad
        std::size_t adCount = 0; //!< of the ads header
        bool open = false;       //!< of the ads header: the section shows its mail
        bool operator==(const Row&) const = default;
    };
    enum Role {
        MailIdRole = Qt::UserRole + 1, //!< the row's mail id (qlonglong); none for the header and footer
    };

    explicit MailRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    //! The mail, then the ads section when `ads` is not empty (its mail only while `showAds`, or
    //! with `keepAds` while the folding section fades them out).
    void setRows(const std::vector<MailItem>& mail, const std::vector<MailItem>& ads, bool showAds, bool keepAds = false);
    void setSelectedId(std::optional<std::int64_t> id);
    const std::optional<std::int64_t>& selectedId() const { return m_selectedId; }

    const Row& row(int index) const { return m_rows[std::size_t(index)]; }
    bool isSelected(int index) const;
    //! True for the ad that ends the open section (its rounded bottom).
    bool endsAdsSection(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    //! DisplayRole: the title or header text; AccessibleTextRole: the row read out; MailIdRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> m_rows;
    std::optional<std::int64_t> m_selectedId;
};

} // namespace kovalt::mail
