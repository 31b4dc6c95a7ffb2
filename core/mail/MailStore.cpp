// SPDX-License-Identifier: MIT
#include "core/mail/MailStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/InOrder.h"
#include "core/store/RowEdits.h"

#include <QIODevice>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace kovalt {

namespace {

const QString kMailSnapshotKey = QStringLiteral("mail-store");
constexpr std::int64_t kFirstPage = 1;
constexpr int kAttempts = 3;

std::optional<std::size_t> indexOfID(const std::vector<MailItem>& list, std::int64_t id)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return i;
    return std::nullopt;
}

std::vector<MailItem> withAdMark(std::vector<MailItem> list, bool isAd)
{
    // The page with ads holds the ordinary mail too: the few rows kept give back the room of the rest.
    if (std::erase_if(list, [isAd](const MailItem& m) { return m.is_ad != isAd; }) > 0)
        list.shrink_to_fit();
    return list;
}

//! Mail of `page` equal to mail `held` holds takes the held copy: its texts are not kept twice while
//! the screens still show the held rows, and comparing it with them compares pointers.
void takeHeldMailCopies(std::vector<MailItem>& page, const std::vector<MailItem>& held)
{
    std::unordered_map<std::int64_t, const MailItem*> heldById;
    heldById.reserve(held.size());
    for (const MailItem& m : held)
        heldById.emplace(m.id, &m);
    for (MailItem& m : page)
        if (const auto found = heldById.find(m.id); found != heldById.end() && *found->second == m)
            m = *found->second;
}

bool put(QIODevice& out, const QByteArray& text)
{
    return out.write(text) == text.size();
}

bool writeList(QIODevice& out, const std::vector<MailItem>& list)
{
    if (!put(out, "["))
        return false;
    for (std::size_t i = 0; i < list.size(); ++i)
        if ((i > 0 && !put(out, ",")) || !put(out, encode(list[i])))
            return false;
    return put(out, "]");
}

} // namespace

bool MailStore::writeSnapshot(const Snapshot& snapshot, QIODevice& out)
{
    // The keys in the order the whole-document coding writes them.
    return put(out, "{\"adItems\":") && writeList(out, snapshot.adItems) && put(out, ",\"items\":") &&
           writeList(out, snapshot.items) && put(out, "}");
}

MailStore::MailStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent)
{
    restoreSnapshot();
}

void MailStore::restoreSnapshot()
{
    m_listsAsSaved = false;
    m_pageHashes.reset();
    auto snapshot = loadSnapshot<Snapshot>(kMailSnapshotKey);
    if (!snapshot)
        return;
    m_items = std::move(snapshot->items);
    m_adItems = std::move(snapshot->adItems);
    ++m_listsRevision;
    m_listsAsSaved = true;
}

void MailStore::clearForUser()
{
    m_items.clear();
    m_adItems.clear();
    ++m_listsRevision;
    m_detailCache.clear();
    m_detailOrder.clear();
    m_loadingDetailIds.clear();
    m_detailErrorById.clear();
    m_state = LoadState{};
    m_statusWrites.clear();
    m_adWrites.clear();
    restoreSnapshot();
}

std::int64_t MailStore::unreadCount() const
{
    return std::count_if(m_items.begin(), m_items.end(),
                         [](const MailItem& m) { return m.status == QLatin1String("new"); });
}

QCoro::Task<void> MailStore::refresh()
{
    const Guard current = guard();
    const MarksAsked asked = marksNow();
    OrvaneAPIClient* client = &api();
    edit(m_state, [](LoadState& s) { s.isLoading = true; });
    // A page whose body hashes as the one a list is made of is not decoded again. Should that list
    // be marked or replaced while the pages travel, both are asked again in full (the marks since
    // the first ask still kept).
    for (std::optional<PageHashes> held = m_pageHashes;; held.reset()) {
        const std::optional<std::size_t> heldOrdinary = held ? std::optional(held->ordinary) : std::nullopt;
        const std::optional<std::size_t> heldAds = held ? std::optional(held->ads) : std::nullopt;
        // Both pages are asked at once; both or nothing is kept.
        InOrder join;
        const CancelToken cancel = join.token();
        auto ordinary = client->withRetry(
            kAttempts,
            [client, cancel, heldOrdinary] {
                return client->mailListPage(kFirstPage, std::nullopt, false, heldOrdinary, cancel);
            },
            cancel);
        auto ads = client->withRetry(
            kAttempts,
            [client, cancel, heldAds] { return client->mailListPage(kFirstPage, std::nullopt, true, heldAds, cancel); },
            cancel);
        std::optional<OrvaneAPIClient::MailListPage> gotOrdinary = co_await join.take(std::move(ordinary));
        std::optional<OrvaneAPIClient::MailListPage> gotAds = co_await join.take(std::move(ads));
        if (!current)
            co_return;
        if (join.failure()) {
            handle(join.failure(), m_state);
            edit(m_state, [](LoadState& s) { s.isLoading = false; });
            co_return;
        }
        const bool sameOrdinary = !gotOrdinary->value;
        const bool sameAds = !gotAds->value;
        if ((sameOrdinary || sameAds) && m_pageHashes != held)
            continue;
        if (sameOrdinary && sameAds) {
            markLoaded(m_state);
            co_return;
        }
        std::vector<MailItem> ordinaryPage =
            sameOrdinary ? m_items : withAdMark(std::move(gotOrdinary->value->items), false);
        std::vector<MailItem> adPage = sameAds ? m_adItems : withAdMark(std::move(gotAds->value->items), true);
        keepMarksSince(ordinaryPage, adPage, asked);
        takeHeldMailCopies(ordinaryPage, m_items);
        takeHeldMailCopies(adPage, m_adItems);
        // The snapshot is not written again while the pages bring the mail it holds.
        const bool asSaved = m_listsAsSaved && ordinaryPage == m_items && adPage == m_adItems;
        // Observers hear of both lists and the end of loading as one change (markLoaded below): each
        // change rebuilds the screens of thousands of mails.
        m_items = std::move(ordinaryPage);
        m_adItems = std::move(adPage);
        ++m_listsRevision;
        m_listsAsSaved = asSaved;
        // Lists that took a mark the pages do not hold are not those pages.
        const bool marked =
            !m_statusWrites.writtenSince(asked.status).empty() || !m_adWrites.writtenSince(asked.ad).empty();
        m_pageHashes = marked ? std::nullopt : std::optional(PageHashes{gotOrdinary->bodyHash, gotAds->bodyHash});
        saveLists();
        markLoaded(m_state);
        co_return;
    }
}

void MailStore::saveLists()
{
    const std::optional<QString> file = WidgetCache::snapshotFile(user().account, kMailSnapshotKey);
    if (m_listsAsSaved || !file)
        return;
    // A write queued now leaves the file holding these lists; one that fails takes this back.
    m_listsAsSaved = true;
    // From a copy whose rows share their texts with the store's.
    auto snapshot = std::make_shared<const Snapshot>(Snapshot{m_items, m_adItems});
    const std::uint64_t write = m_snapshotWrites.wrote();
    const auto save = [account = user().account, snapshot] {
        return WidgetCache::saveBy(account, kMailSnapshotKey, [&](QIODevice& out) {
            try {
                return writeSnapshot(*snapshot, out);
            } catch (const EncodeError&) {
                return false; // a value without a JSON form: the earlier file stays
            }
        });
    };
    // The file still holds older lists: the next refresh reads both pages whole and writes again,
    // unless a later write is already on its way or the user changed.
    WidgetCache::writeInOrder(*file, save, this, [this, write, current = guard()](bool worked) {
        if (worked || !current || write != m_snapshotWrites.count())
            return;
        m_listsAsSaved = false;
        m_pageHashes.reset();
    });
}

template <class T>
QCoro::Task<void> MailStore::sendMark(WriteLog<std::int64_t>& log, std::int64_t id, QCoro::Task<T> request, Undo undo)
{
    // A snapshot saved while the mark was under way holds it: saved again without it.
    Undo undoing = m_snapshotWrites.undoing(std::move(undo), [this] { saveLists(); });
    auto sending = log.track(id, send(std::move(request), m_state, std::move(undoing)), guard());
    Settled<T> done = co_await std::move(sending);
    if (done)
        saveLists();
}

std::optional<QString> MailStore::shownStatus(std::int64_t id) const
{
    for (const std::vector<MailItem>* list : {&m_items, &m_adItems})
        if (const auto at = indexOfID(*list, id))
            return (*list)[*at].status;
    if (const auto opened = m_detailCache.find(id); opened != m_detailCache.end())
        return opened->second.status;
    return std::nullopt;
}

std::optional<bool> MailStore::shownAdMark(std::int64_t id) const
{
    if (indexOfID(m_items, id))
        return false;
    if (indexOfID(m_adItems, id))
        return true;
    if (const auto opened = m_detailCache.find(id); opened != m_detailCache.end())
        return opened->second.is_ad;
    return std::nullopt;
}

void MailStore::keepMarksSince(std::vector<MailItem>& ordinary, std::vector<MailItem>& ads, MarksAsked asked) const
{
    // The advertising marks first: each puts its mail in the page of the mark shown, at the place
    // it shows in (else where the page had it).
    for (const std::int64_t id : m_adWrites.writtenSince(asked.ad)) {
        const std::optional<bool> isAd = shownAdMark(id);
        if (!isAd)
            continue;
        std::optional<MailItem> mail;
        std::size_t place = 0;
        for (std::vector<MailItem>* page : {&ordinary, &ads})
            if (RemovedRows<MailItem> taken = takeOutRows(*page, id); !taken.empty()) {
                place = taken.front().first;
                mail = std::move(taken.front().second);
            }
        const std::vector<MailItem>& shownIn = *isAd ? m_adItems : m_items;
        if (const auto at = indexOfID(shownIn, id)) {
            place = *at;
            if (!mail)
                mail = shownIn[*at];
        }
        if (!mail)
            continue;
        mail->is_ad = *isAd;
        std::vector<MailItem>& into = *isAd ? ads : ordinary;
        into.insert(into.begin() + std::ptrdiff_t(std::min(place, into.size())), std::move(*mail));
    }
    for (const std::int64_t id : m_statusWrites.writtenSince(asked.status)) {
        const std::optional<QString> status = shownStatus(id);
        if (!status)
            continue;
        for (std::vector<MailItem>* page : {&ordinary, &ads})
            if (const auto at = indexOfID(*page, id))
                (*page)[*at].status = *status;
    }
}

QCoro::Task<void> MailStore::loadDetail(std::int64_t id)
{
    std::erase(m_detailOrder, id);
    m_detailOrder.push_back(id);
    if (m_detailOrder.size() > kDetailsInMemory) {
        const std::vector<std::int64_t> old(m_detailOrder.begin(), m_detailOrder.end() - kDetailsInMemory);
        m_detailOrder.erase(m_detailOrder.begin(), m_detailOrder.end() - kDetailsInMemory);
        if (std::any_of(old.begin(), old.end(), [this](std::int64_t o) { return m_detailCache.contains(o); }))
            edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) {
                for (const std::int64_t o : old)
                    cache.erase(o);
            });
    }
    if (!m_detailCache.contains(id))
        edit(m_loadingDetailIds, [id](std::set<std::int64_t>& ids) { ids.insert(id); });
    const ShowMessage showError = [this, id](const QString& message) {
        edit(m_detailErrorById, [&](std::map<std::int64_t, QString>& errors) { errors[id] = message; });
    };
    const MarksAsked asked = marksNow();
    auto request = api().mailDetail(id);
    Settled<MailDetail> detail = co_await send(std::move(request), showError);
    if (!detail.current())
        co_return;
    if (detail) {
        // Read before a mark of ours landed, the mail shows the mark as it was.
        if (const auto shown = shownStatus(id); shown && m_statusWrites.writtenSince(id, asked.status))
            detail->status = *shown;
        if (const auto shown = shownAdMark(id); shown && m_adWrites.writtenSince(id, asked.ad))
            detail->is_ad = *shown;
        keepDetail(id, std::move(*detail));
        if (m_detailErrorById.contains(id))
            edit(m_detailErrorById, [id](std::map<std::int64_t, QString>& errors) { errors.erase(id); });
    }
    edit(m_loadingDetailIds, [id](std::set<std::int64_t>& ids) { ids.erase(id); });
}

void MailStore::keepDetail(std::int64_t id, MailDetail detail)
{
    // A mail selected before the last few: its answer came too late to be kept.
    if (std::find(m_detailOrder.begin(), m_detailOrder.end(), id) == m_detailOrder.end())
        return;
    edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id] = std::move(detail); });
}

void MailStore::setStatus(std::int64_t id, QString status)
{
    // What each place showed before, so that a refused write puts back only this change.
    std::optional<QString> itemStatus;
    std::optional<QString> adStatus;
    std::optional<QString> detailStatus;
    if (const auto at = indexOfID(m_items, id)) {
        itemStatus = m_items[*at].status;
        editList(m_items, [&](std::vector<MailItem>& list) { list[*at].status = status; });
    }
    if (const auto at = indexOfID(m_adItems, id)) {
        adStatus = m_adItems[*at].status;
        editList(m_adItems, [&](std::vector<MailItem>& list) { list[*at].status = status; });
    }
    if (const auto found = m_detailCache.find(id); found != m_detailCache.end()) {
        detailStatus = found->second.status;
        edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id].status = status; });
    }
    // Each place goes back only while it still shows this write.
    Undo undo = [this, id, status, itemStatus, adStatus, detailStatus] {
        auto putBack = [&](std::vector<MailItem>& list, const std::optional<QString>& old) {
            const auto at = indexOfID(list, id);
            if (old && at && list[*at].status == status)
                editList(list, [&](std::vector<MailItem>& l) { l[*at].status = *old; });
        };
        putBack(m_items, itemStatus);
        putBack(m_adItems, adStatus);
        if (const auto found = m_detailCache.find(id);
            detailStatus && found != m_detailCache.end() && found->second.status == status)
            edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id].status = *detailStatus; });
    };
    detach(sendMark(m_statusWrites, id, api().mailSetStatus(id, std::move(status)), std::move(undo)),
           "writing a mail's status");
}

void MailStore::setAd(std::int64_t id, bool isAd)
{
    std::vector<MailItem>& from = isAd ? m_items : m_adItems;
    std::vector<MailItem>& to = isAd ? m_adItems : m_items;
    const std::optional<std::size_t> at = indexOfID(from, id);
    if (at) {
        MailItem moved = from[*at];
        moved.is_ad = isAd;
        editList(from, [&](std::vector<MailItem>& list) { list.erase(list.begin() + std::ptrdiff_t(*at)); });
        editList(to, [&](std::vector<MailItem>& list) { list.insert(list.begin(), std::move(moved)); });
    }
    // The opened mail shows the new mark at once, as it shows a new status.
    const auto cached = m_detailCache.find(id);
    const bool detailChanged = cached != m_detailCache.end() && cached->second.is_ad != isAd;
    if (detailChanged)
        edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id].is_ad = isAd; });
    // The mail goes back to its old place, unless a refresh has placed it since; the opened mail
    // takes its old mark back.
    Undo undo = [this, id, isAd, at, detailChanged] {
        if (const auto found = m_detailCache.find(id);
            detailChanged && found != m_detailCache.end() && found->second.is_ad == isAd)
            edit(m_detailCache, [&](std::map<std::int64_t, MailDetail>& cache) { cache[id].is_ad = !isAd; });
        std::vector<MailItem>& left = isAd ? m_items : m_adItems;
        std::vector<MailItem>& joined = isAd ? m_adItems : m_items;
        const auto now = indexOfID(joined, id);
        if (!at || !now || joined[*now].is_ad != isAd || indexOfID(left, id))
            return;
        MailItem back = joined[*now];
        back.is_ad = !isAd;
        editList(joined, [&](std::vector<MailItem>& list) { list.erase(list.begin() + std::ptrdiff_t(*now)); });
        editList(left, [&](std::vector<MailItem>& list) {
            list.insert(list.begin() + std::ptrdiff_t(std::min(*at, list.size())), std::move(back));
        });
    };
    detach(sendMark(m_adWrites, id, api().mailSetAd(id, isAd), std::move(undo)), "writing a mail's advertising mark");
}

} // namespace kovalt
