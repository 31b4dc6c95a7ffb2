// SPDX-License-Identifier: MIT
#include "core/mail/MailStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

const QString kMailSnapshotKey = QStringLiteral("mail-store");
constexpr std::int64_t kFirstPage = 1;

std::optional<std::size_t> indexOfID(const std::vector<MailItem>& list, std::int64_t id)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return std::nullopt;
}

std::vector<MailItem> withAdMark(std::vector<MailItem> list, bool isAd)
{
    std::erase_if(list, [isAd](const MailItem& m) { return m.is_ad != isAd; });
    return list;
}

} // namespace

MailStore::MailStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void MailStore::restoreSnapshot()
{
    auto snapshot = loadSnapshot<Snapshot>(kMailSnapshotKey);
    if (!snapshot)
        return;
    m_items = std::move(snapshot->items);
    m_adItems = std::move(snapshot->adItems);
}

void MailStore::clearForUser()
{
    m_items.clear();
    m_adItems.clear();
    m_detailCache.clear();
    m_loadingDetailIds.clear();
    m_detailErrorById.clear();
    m_state = LoadState{};
    restoreSnapshot();
}

std::int64_t MailStore::unreadCount() const
{
    return std::count_if(m_items.begin(), m_items.end(),
                         [](const MailItem& m) { return m.status == QLatin1String("new"); });
}

QCoro::Task<void> MailStore::refresh()
{
    std::optional<MailListResponse> ordinary = co_await fetch<MailListResponse>(m_state, [](OrvaneAPIClient& client) {
        return client.mailList(kFirstPage, std::nullopt, false);
    });
    if (!ordinary)
        co_return;
    std::optional<MailListResponse> ads = co_await fetch<MailListResponse>(m_state, [](OrvaneAPIClient& client) {
        return client.mailList(kFirstPage, std::nullopt, true);
    });
    if (!ads)
        co_return;
    assign(m_items, withAdMark(std::move(ordinary->items), false));
    assign(m_adItems, withAdMark(std::move(ads->items), true));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    saveSnapshot(kMailSnapshotKey, Snapshot{m_items, m_adItems});
    edit(m_state, [](LoadState& s) { s.isLoading = false; });
}

QCoro::Task<void> MailStore::loadDetail(std::int64_t id)
{
    QPointer<MailStore> self(this);
    const std::uint64_t generation = user().generation;
    if (!m_detailCache.contains(id))
        edit(m_loadingDetailIds, [id](std::set<std::int64_t>& ids) { ids.insert(id); });
    std::optional<MailDetail> detail;
    std::exception_ptr failure;
    try {
        MailDetail reply = co_await api().mailDetail(id);
        detail = std::move(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (!failure) {
        edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id] = std::move(*detail); });
        if (m_detailErrorById.contains(id))
            edit(m_detailErrorById, [id](std::map<std::int64_t, QString>& errors) { errors.erase(id); });
        edit(m_loadingDetailIds, [id](std::set<std::int64_t>& ids) { ids.erase(id); });
        co_return;
    }
    const LoadError e = formatLoadError(failure);
    if (!e.isCancellation)
        edit(m_detailErrorById, [&](std::map<std::int64_t, QString>& errors) { errors[id] = e.message; });
    edit(m_loadingDetailIds, [id](std::set<std::int64_t>& ids) { ids.erase(id); });
    if (e.isAuthFailure && onAuthFailure())
        onAuthFailure()(authFailureOf(failure));
}

void MailStore::setStatus(std::int64_t id, QString status)
{
    // What each place showed before, so that a refused write puts back only this change.
    std::optional<QString> itemStatus;
    std::optional<QString> adStatus;
    std::optional<QString> detailStatus;
    if (const auto at = indexOfID(m_items, id)) {
        itemStatus = m_items[*at].status;
        edit(m_items, [&](std::vector<MailItem>& list) { list[*at].status = status; });
    }
    if (const auto at = indexOfID(m_adItems, id)) {
        adStatus = m_adItems[*at].status;
        edit(m_adItems, [&](std::vector<MailItem>& list) { list[*at].status = status; });
    }
    if (const auto found = m_detailCache.find(id); found != m_detailCache.end()) {
        detailStatus = found->second.status;
        edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id].status = status; });
    }
    detach(sendStatus(id, std::move(status), std::move(itemStatus), std::move(adStatus), std::move(detailStatus),
                      user().generation),
           "writing a mail's status");
}

QCoro::Task<void> MailStore::sendStatus(std::int64_t id, QString status, std::optional<QString> itemStatus,
                                        std::optional<QString> adStatus, std::optional<QString> detailStatus,
                                        std::uint64_t generation)
{
    QPointer<MailStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().mailSetStatus(id, status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || !isCurrent(generation))
        co_return;
    // Each place goes back only while it still shows this write.
    auto undo = [&](std::vector<MailItem>& list, const std::optional<QString>& old) {
        const auto at = indexOfID(list, id);
        if (old && at && list[*at].status == status)
            edit(list, [&](std::vector<MailItem>& l) { l[*at].status = *old; });
    };
    undo(m_items, itemStatus);
    undo(m_adItems, adStatus);
    if (const auto found = m_detailCache.find(id);
        detailStatus && found != m_detailCache.end() && found->second.status == status)
        edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id].status = *detailStatus; });
    handle(failure, m_state);
}

void MailStore::setAd(std::int64_t id, bool isAd)
{
    std::vector<MailItem>& from = isAd ? m_items : m_adItems;
    std::vector<MailItem>& to = isAd ? m_adItems : m_items;
    const std::optional<std::size_t> at = indexOfID(from, id);
    if (at) {
        MailItem moved = from[*at];
        moved.is_ad = isAd;
        edit(from, [&](std::vector<MailItem>& list) { list.erase(list.begin() + std::ptrdiff_t(*at)); });
        edit(to, [&](std::vector<MailItem>& list) { list.insert(list.begin(), std::move(moved)); });
    }
    detach(sendAd(id, isAd, at, user().generation), "writing a mail's advertising mark");
}

QCoro::Task<void> MailStore::sendAd(std::int64_t id, bool isAd, std::optional<std::size_t> from,
                                    std::uint64_t generation)
{
    QPointer<MailStore> self(this);
    std::exception_ptr failure;
    try {
        [[maybe_unused]] auto reply = co_await api().mailSetAd(id, isAd);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self || !isCurrent(generation))
        co_return;
    // The mail goes back to its old place, unless a refresh has placed it since.
    std::vector<MailItem>& left = isAd ? m_items : m_adItems;
    std::vector<MailItem>& joined = isAd ? m_adItems : m_items;
    const auto at = indexOfID(joined, id);
    if (from && at && joined[*at].is_ad == isAd && !indexOfID(left, id)) {
        MailItem back = joined[*at];
        back.is_ad = !isAd;
        edit(joined, [&](std::vector<MailItem>& list) { list.erase(list.begin() + std::ptrdiff_t(*at)); });
        edit(left, [&](std::vector<MailItem>& list) {
            list.insert(list.begin() + std::ptrdiff_t(std::min(*from, list.size())), std::move(back));
        });
    }
    handle(failure, m_state);
}

} // namespace kovalt
