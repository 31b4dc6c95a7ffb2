// SPDX-License-Identifier: MIT
#include "app/mail/workbench/MailRowsModel.h"

#include "app/mail/MailChipsModel.h"
#include "app/mail/workbench/MailWorkbenchModel.h"

#include <iterator>
#include <utility>

namespace kovalt::mail {

namespace {

//! A row as the new list wants it, pointing into that list: most of a new list equals the rows
//! shown, and only the rows that differ are copied.
struct WantedRow {
    MailRowsModel::Kind kind = MailRowsModel::Kind::Mail;
    // Points into the vectors given to setRows and is valid only during that call. It is null for
    // the ads header and the footer.
    const MailItem* item = nullptr;
    std::size_t adCount = 0;
    bool open = false;
};

// Identifies a row by its kind and, for mail, its id. A mail whose title or status changes keeps
// its key and is updated in place, while one that moves between the ordinary mail and the ads gets
// a new key.
std::pair<int, std::int64_t> keyOf(MailRowsModel::Kind kind, const MailItem& item)
{
    const bool mail = kind == MailRowsModel::Kind::Mail || kind == MailRowsModel::Kind::Ad;
    return {int(kind), mail ? item.id : 0};
}

const MailItem& itemOf(const WantedRow& wanted)
{
    // One shared empty item stands in for rows without mail, so that comparing and copying need no
    // special case and the returned reference stays valid.
    static const MailItem none;
    return wanted.item ? *wanted.item : none;
}

std::pair<int, std::int64_t> keyOf(const MailRowsModel::Row& row)
{
    return keyOf(row.kind, row.item);
}

std::pair<int, std::int64_t> keyOf(const WantedRow& wanted)
{
    return keyOf(wanted.kind, itemOf(wanted));
}

bool shows(const MailRowsModel::Row& row, const WantedRow& wanted)
{
    return row.kind == wanted.kind && row.adCount == wanted.adCount && row.open == wanted.open &&
           row.item == itemOf(wanted);
}

MailRowsModel::Row rowOf(const WantedRow& wanted)
{
    return {wanted.kind, itemOf(wanted), wanted.adCount, wanted.open};
}

} // namespace

// Turns the new lists into rows with the fewest structural changes at one place, so that the view
// keeps its position and current row where it can. With mails 1, 2, 3 before and 1, 4, 3 now, one
// row matches at the start and two at the end, counting the footer; only row 1 is removed and
// inserted.
void MailRowsModel::setRows(const std::vector<MailItem>& mail, const std::vector<MailItem>& ads, bool showAds,
                            bool keepAds)
{
    // With keepAds the ad rows stay listed although the header already shows the section as
    // folded, which leaves them in place to fade out.
    const bool listAds = showAds || keepAds;
    std::vector<WantedRow> next;
    next.reserve(mail.size() + (listAds ? ads.size() : 0) + 2);
    for (const MailItem& m : mail)
        next.push_back({Kind::Mail, &m});
    if (!ads.empty()) {
        next.push_back({Kind::AdsHeader, nullptr, ads.size(), showAds});
        if (listAds)
            for (const MailItem& m : ads)
                next.push_back({Kind::Ad, &m});
    }
    next.push_back({Kind::Footer});

    // The rows both lists begin and end with stay; only the ones between are replaced.
    const std::size_t oldCount = m_rows.size();
    const std::size_t newCount = next.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && keyOf(m_rows[prefix]) == keyOf(next[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    // The limits exclude rows already counted in the prefix, so no row is counted twice. For two
    // equal lists the prefix takes everything and the suffix stays 0.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           keyOf(m_rows[oldCount - 1 - suffix]) == keyOf(next[newCount - 1 - suffix]))
        ++suffix;
    // The row range is inclusive, hence the - 1. After the removal only the prefix and suffix
    // remain, so the new rows go in at index prefix.
    if (oldCount - suffix > prefix) {
        beginRemoveRows({}, int(prefix), int(oldCount - suffix - 1));
        m_rows.erase(m_rows.begin() + std::ptrdiff_t(prefix), m_rows.begin() + std::ptrdiff_t(oldCount - suffix));
        endRemoveRows();
    }
    if (newCount - suffix > prefix) {
        std::vector<Row> added;
        added.reserve(newCount - suffix - prefix);
        for (std::size_t i = prefix; i < newCount - suffix; ++i)
            added.push_back(rowOf(next[i]));
        beginInsertRows({}, int(prefix), int(newCount - suffix - 1));
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(prefix), std::make_move_iterator(added.begin()),
                      std::make_move_iterator(added.end()));
        endInsertRows();
    }
    // The rows kept at either end take the new list's values; those inserted between have them.
    int first = -1;
    int last = -1;
    const auto update = [&](std::size_t i) {
        if (shows(m_rows[i], next[i])) {
            // An unchanged row still takes the new list's texts: after a refresh it would
            // otherwise keep the old ones alive, a second copy of every mail's texts.
            if (next[i].item)
                m_rows[i].item = *next[i].item;
            return;
        }
        m_rows[i] = rowOf(next[i]);
        if (first < 0)
            first = int(i);
        last = int(i);
    };
    // By now m_rows and next have the same length and order, so one index refers to the same row
    // in both.
    for (std::size_t i = 0; i < prefix; ++i)
        update(i);
    for (std::size_t i = newCount - suffix; i < newCount; ++i)
        update(i);
    // One signal covers the first to the last changed row, including unchanged ones between:
    // changes in rows 0 and 9 report 0 to 9.
    if (first >= 0)
        emit dataChanged(index(first), index(last));
}

void MailRowsModel::setSelectedId(std::optional<std::int64_t> id)
{
    if (m_selectedId == id)
        return;
    // The new id is stored before any signal, because a repaint asks isSelected. An id that is not
    // listed is kept too, and its row shows as selected once it arrives.
    const std::optional<std::int64_t> before = std::exchange(m_selectedId, id);
    for (const std::optional<std::int64_t>& touched : {before, id}) {
        if (!touched)
            continue;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const Row& r = m_rows[i];
            if ((r.kind == Kind::Mail || r.kind == Kind::Ad) && r.item.id == *touched)
                emit dataChanged(index(int(i)), index(int(i)));
        }
    }
}

bool MailRowsModel::isSelected(int index) const
{
    const Row& r = row(index);
    return (r.kind == Kind::Mail || r.kind == Kind::Ad) && m_selectedId == r.item.id;
}

bool MailRowsModel::endsAdsSection(int index) const
{
    // The last ad is the one not followed by another; its background gets the rounded bottom
    // corners.
    return row(index).kind == Kind::Ad && (index + 1 >= rowCount() || row(index + 1).kind != Kind::Ad);
}

int MailRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MailRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    const bool mail = r.kind == Kind::Mail || r.kind == Kind::Ad;
    switch (role) {
    case Qt::DisplayRole:
        if (r.kind == Kind::AdsHeader)
            return adsHeaderText(r.adCount);
        return mail ? QVariant(r.item.title) : QVariant();
    case Qt::AccessibleTextRole:
        if (r.kind == Kind::AdsHeader)
            return adsHeaderText(r.adCount);
        if (!mail)
            return {};
        // The rows are painted, so this joined text is what assistive tools get to read.
        return QStringList{r.item.sender, r.item.title, r.item.displaySummary(), statusDot(r.item.status).text}.join(
            QStringLiteral("，"));
    case MailIdRole:
        return mail ? QVariant(qlonglong(r.item.id)) : QVariant();
    default:
        return {};
    }
}

} // namespace kovalt::mail
