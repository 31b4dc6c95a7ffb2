// SPDX-License-Identifier: MIT
#include "core/deadlines/DDLStore.h"

#include "core/store/PatchField.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/RowEdits.h"

#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <set>

namespace kovalt {

namespace {

// Keeps the user's deadlines and shows a change at once, before the backend answers. A change
// edits m_items, then goes out through sendLogged() with an undo for a failure and a step that
// takes the backend's answer and saves the snapshot. m_writes logs which ids were written and
// when, so refresh() can merge a slow list reply without losing newer local changes. m_creates
// ties the temporary id of a new deadline to the row the backend lists for it. The snapshot fills
// the list at construction and after a change of user.
const QString kDDLSnapshotKey = QStringLiteral("ddl-store");
const QString kDone = QStringLiteral("done");
const QString kOpen = QStringLiteral("open");

// Due days compare by code point, canonically equal texts as equal.
QList<uint> dueKey(const QString& due)
{
    // UTF-32 rather than QString's own UTF-16 order, in which a character above U+FFFF, stored as
    // surrogates, would sort before U+E000.
    return due.normalized(QString::NormalizationForm_C).toUcs4();
}

// A strict order, as the sorts need: equal keys do not precede each other, and a key that begins a
// longer one comes first, so an empty due day leads.
bool keyBefore(const QList<uint>& x, const QList<uint>& y)
{
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Identical texts are settled by the plain comparison, which spares normalising both.
bool dueBefore(const DDLItem& a, const DDLItem& b)
{
    return a.due_at != b.due_at && keyBefore(dueKey(a.due_at), dueKey(b.due_at));
}

//! Whether a listed deadline holds what a create shown as `sent` sent; the backend gives it its id,
//! source, status and days left.
bool holdsSentItem(const DDLItem& listed, const DDLItem& sent)
{
    return listed.title == sent.title && listed.due_at == sent.due_at && listed.kind == sent.kind &&
           holdsSent(listed.course, sent.course) && holdsSent(listed.time_of_day, sent.time_of_day) &&
           holdsSent(listed.exam_time, sent.exam_time) && holdsSent(listed.venue, sent.venue) &&
           holdsSent(listed.seat, sent.seat) && holdsSent(listed.exam_format, sent.exam_format) &&
           holdsSent(listed.note, sent.note);
}

// Gives copies of either the done items or the rest; a status other than done counts as open.
// Items of one due day keep their order in `items`, as the sort is stable.
std::vector<DDLItem> byDueDay(const std::vector<DDLItem>& items, bool done)
{
    // Each due day is normalised once, not at every comparison of the sort.
    struct Keyed {
        QList<uint> key;
        // Points into `items`, which stays unchanged until the copies are made, so the sort moves
        // keys and pointers instead of whole deadlines.
        const DDLItem* item;
    };
    std::vector<Keyed> keyed;
    for (const DDLItem& item : items)
        if ((item.status == kDone) == done)
            keyed.push_back({dueKey(item.due_at), &item});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return keyBefore(a.key, b.key); });
    std::vector<DDLItem> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed)
        out.push_back(*k.item);
    return out;
}

} // namespace

// holdsSentItem is how m_creates recognises a pending create in a list reply. The saved list is
// there before the first refresh.
DDLStore::DDLStore(const StoreContext& context, QObject* parent)
    : StoreBase(context, parent), m_creates(holdsSentItem)
{
    restoreSnapshot();
}

void DDLStore::restoreSnapshot()
{
    if (auto snapshot = loadSnapshot<Snapshot>(kDDLSnapshotKey))
        m_items = std::move(snapshot->items);
}

void DDLStore::clearForUser()
{
    // The undo token only grows, so an offer of the previous user never matches a new one.
    for (auto& [id, write] : m_statusWrites)
        write.cancel();
    // Cancelled before they are dropped, because a write under way holds a token of its source and
    // asks it whether it is still the newest.
    m_statusWrites.clear();
    m_writes.clear();
    m_creates.clear();
    m_items.clear();
    m_state = LoadState{};
    m_pendingUndo.reset();
    // Comes last, on an emptied list: when no snapshot loads, m_items is left as it is and must
    // not still hold the previous user's deadlines.
    restoreSnapshot();
}

void DDLStore::saveItems()
{
    saveSnapshot(kDDLSnapshotKey, Snapshot{m_items});
    // Noted so that a write still under way, whose change this snapshot already holds, saves again
    // when it is undone.
    m_snapshotWrites.wrote();
}

// The index holds only until m_items next changes, so callbacks that run after an answer look the
// id up again.
std::optional<std::size_t> DDLStore::indexOf(const QString& id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            return i;
    return std::nullopt;
}

std::vector<DDLItem> DDLStore::openItems() const
{
    return byDueDay(m_items, false);
}

std::vector<DDLItem> DDLStore::doneItems() const
{
    return byDueDay(m_items, true);
}

QCoro::Task<void> DDLStore::refresh()
{
    // Taken before the request leaves: a write made from here on may be missing from the reply.
    const std::uint64_t askedAt = m_writes.now();
    std::optional<std::vector<DDLItem>> reply =
        co_await fetch<std::vector<DDLItem>>(m_state, [](OrvaneAPIClient& client) { return client.ddlList(); });
    // Without a reply the shown list and the snapshot stay as they were.
    if (!reply)
        co_return;
    assign(m_items, withWritesSince(std::move(*reply), askedAt));
    edit(m_state, [this](LoadState& s) {
        s.errorMessage.reset();
        s.lastRefreshedAt = clock().now();
    });
    saveItems();
    // Loading ends last, when the new list is both shown and saved.
    edit(m_state, [](LoadState& s) { s.isLoading = false; });
}

// Merges a reply with the writes made since it was asked for, and reads m_items, so it must run
// before the list is replaced. Say A, B and C were shown, then B was marked done and C deleted: a
// reply of A, B, C gives A from the reply, B as shown, and no C.
std::vector<DDLItem> DDLStore::withWritesSince(std::vector<DDLItem> listed, std::uint64_t askedAt) const
{
    const std::set<QString> written = m_writes.writtenSince(askedAt);
    if (written.empty())
        return listed;
    // A new item the list holds already, under the id its create's answer will bring.
    const std::set<QString> createdListed = m_creates.heldIn(listed);
    // From here on rows are moved out of `listed`, so the creates had to be matched against it
    // above.
    std::vector<DDLItem> items;
    items.reserve(listed.size());
    for (DDLItem& item : listed) {
        if (!written.contains(item.id))
            items.push_back(std::move(item));
        else if (const auto shown = indexOf(item.id))
            items.push_back(m_items[*shown]);
        // else deleted meanwhile
    }
    // Shown but not listed: created meanwhile (or still being created), at the place it shows in.
    for (std::size_t at = 0; at < m_items.size(); ++at) {
        // The place is clamped to the merged list: an item shown at index 3 goes in at 3, or at
        // the end when only two rows are there.
        const QString& id = m_items[at].id;
        if (written.contains(id) && !rowIndex(items, id) && !createdListed.contains(id))
            items.insert(items.begin() + std::ptrdiff_t(std::min(at, items.size())), m_items[at]);
    }
    return items;
}

// The shared path of status marks, creates, edits and deletes. The parameters come by value
// because the coroutine goes on after its caller has returned, when references to the caller's
// locals would dangle.
template <class T, class Apply>
QCoro::Task<void> DDLStore::sendLogged(QString id, QCoro::Task<T> request, Undo undo, Apply apply,
                                       StillCurrent wanted, UnsavedEntry ifRefused)
{
    // A snapshot saved while the write was under way holds its change: saved again without it.
    Undo undoing = m_snapshotWrites.undoing(std::move(undo), [this] { saveItems(); });
    // Tracked under the row's id, which is what writtenSince() gives a refresh that overlaps this
    // write.
    auto sending = m_writes.track(id, send(std::move(request), m_state, std::move(undoing), std::move(wanted)), guard());
    Settled<T> done = co_await std::move(sending);
    if (done)
        apply(*done);
    else
        keepUnsaved(std::move(ifRefused), done);
}

// ---- status and undo ----------------------------------------------------------------------------

void DDLStore::offerUndo(const QString& id, const QString& title, bool withTimer)
{
    // Two offers for one item differ only by this number. Marked done, reopened and marked done
    // again, the item has an offer with token 8, and the first timer, holding 7, leaves it alone.
    ++m_undoToken;
    const std::int64_t token = m_undoToken;
    assign(m_pendingUndo, std::optional<DDLUndo>(DDLUndo{id, title, token}));
    // Without a timer the offer stays until another replaces it or it is withdrawn.
    if (!withTimer)
        return;
    // Only this offer ends with this timer; a newer one has its own.
    QTimer::singleShot(m_undoWindow, this, [this, token] {
        if (m_pendingUndo && m_pendingUndo->token == token)
            assign(m_pendingUndo, std::optional<DDLUndo>());
    });
}

// Shows the new status at once and sends it afterwards. Marking done offers an undo for
// m_undoWindow; reopening takes the pending offer down. An unknown id does nothing.
void DDLStore::markDone(QString id, bool done)
{
    const auto at = indexOf(id);
    if (!at)
        return;
    const QString title = m_items[*at].title;
    // Read before the edit, for the undo. An open item marked done and reopened before the first
    // answer has two writes: the first is cancelled, and the second, if it fails, goes back to
    // done, the status shown when it was made.
    const QString previousStatus = m_items[*at].status;
    const QString status = done ? kDone : kOpen;
    if (!done)
        assign(m_pendingUndo, std::optional<DDLUndo>());
    edit(m_items, [&](std::vector<DDLItem>& items) { items[*at].status = status; });
    // The offer comes once the item reads done: before, for one change, it would name an item still
    // open, and a toast that shows an earlier offer would start to leave.
    if (done)
        offerUndo(id, title, true);

    // The newest mark of an item decides; an older write still under way applies nothing.
    if (auto older = m_statusWrites.find(id); older != m_statusWrites.end())
        older->second.cancel();
    CancelSource write;
    // The token is taken before the source moves into the map, where the next mark or
    // clearForUser() finds it to cancel.
    const CancelToken superseded = write.token();
    m_statusWrites[id] = std::move(write);
    const StillCurrent newest = [superseded] { return !superseded.isCancelled(); };
    // Only this item's status goes back, and only while it still shows this write.
    Undo undo = [this, id, status, previousStatus, done, title] {
        // The entry is this write's own: a superseded write, whose entry a newer mark has
        // replaced, applies nothing.
        m_statusWrites.erase(id);
        if (const auto at = indexOf(id); at && m_items[*at].status == status)
            edit(m_items, [&](std::vector<DDLItem>& items) { items[*at].status = previousStatus; });
        // A reopening that failed offers the undo again, this time with no timer to end it.
        if (!done)
            offerUndo(id, title, false);
    };
    DDLUpdateRequest fields;
    fields.status = status;
    auto stored = [this, id](DDLItem& item) {
        m_statusWrites.erase(id);
        replaceItem(std::move(item));
        saveItems();
    };
    detach(sendLogged(id, api().ddlUpdate(id, std::move(fields)), std::move(undo), std::move(stored), newest),
           "writing a deadline's status");
}

// An id no longer shown is ignored, so a late answer does not bring back a row deleted meanwhile.
void DDLStore::replaceItem(DDLItem item)
{
    if (const auto at = indexOf(item.id))
        edit(m_items, [&](std::vector<DDLItem>& items) { items[*at] = std::move(item); });
}

// ---- manual deadlines ---------------------------------------------------------------------------

void DDLStore::addManual(QString title, QString due_at, QString kind, std::optional<QString> course,
                         std::optional<QString> time_of_day, std::optional<QString> exam_time,
                         std::optional<QString> venue, std::optional<QString> seat,
                         std::optional<QString> exam_format, std::optional<QString> note, UnsavedEntry ifRefused)
{
    // The row's id until the answer brings the backend's own; the random part keeps two creates
    // under way apart.
    const QString tempID =
        QStringLiteral("manual-temp-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Filled by position, in the order of DDLItem's fields. The arguments are copied here and
    // moved away by the request below, so the row has to be built first.
    DDLItem temp{tempID,    title,       QStringLiteral("manual"), course, due_at, kind, kOpen,
                 computeDaysLeft(due_at), time_of_day, exam_time, venue, seat, exam_format, note};
    // Recorded with the list as it is before the temporary row joins it, and while `temp` is still
    // whole.
    m_creates.sent(tempID, temp, m_items);
    assign(m_items, insertSorted(std::move(temp), m_items));
    DDLCreateRequest request{std::move(title),
                             std::move(due_at),
                             std::move(course),
                             json::fromText<DDLKind>(kind),
                             std::move(time_of_day),
                             std::move(exam_time),
                             std::move(venue),
                             std::move(seat),
                             std::move(exam_format),
                             std::move(note)};
    Undo undo = [this, tempID] {
        // A failed create counts as answered too, so later lists are no longer matched against it.
        m_creates.answered(tempID);
        editIfChanged(m_items, [&](auto& items) { return !takeOutRows(items, tempID).empty(); });
    };
    auto created = [this, tempID](DDLItem& item) {
        m_creates.answered(tempID);
        // The write was tracked under the temporary id. The backend's id is logged as well, so a
        // list asked for earlier, which may lack the new deadline, does not drop it.
        m_writes.taken(item.id);
        // The swap is made on a copy and assigned once, so the list is not shown with both rows or
        // with neither.
        std::vector<DDLItem> items = m_items;
        const RemovedRows<DDLItem> temp = takeOutRows(items, tempID);
        // A list answered meanwhile may hold the new deadline already: it is listed once, by its id.
        if (!replaceRow(items, item)) {
            // With no temporary row left there is no place to take over, so the item is sorted in.
            // Otherwise it takes that row's index, say 2, and does not jump on the screen.
            if (temp.empty())
                items = insertSorted(std::move(item), std::move(items));
            else
                items.insert(items.begin() + std::ptrdiff_t(std::min(temp.front().first, items.size())),
                             std::move(item));
        }
        assign(m_items, std::move(items));
        saveItems();
    };
    detach(sendLogged(tempID, api().ddlCreate(std::move(request)), std::move(undo), std::move(created), {},
                      std::move(ifRefused)),
           "creating a deadline");
}

void DDLStore::updateManual(QString id, std::optional<QString> title, std::optional<QString> due_at,
                            std::optional<QString> course, std::optional<QString> time_of_day,
                            std::optional<QString> exam_time, std::optional<QString> venue,
                            std::optional<QString> seat, std::optional<QString> exam_format,
                            std::optional<QString> note, UnsavedEntry ifRefused)
{
    const auto at = indexOf(id);
    // Deadlines from the inbox belong to their source; only the user's own are edited here.
    if (!at || !m_items[*at].isManual())
        return;
    const DDLItem before = m_items[*at];
    DDLItem changed = before;
    // The row is patched before the request is filled, because the request moves the arguments
    // away.
    patchField(changed.title, title);
    patchField(changed.due_at, due_at);
    patchField(changed.course, course);
    patchField(changed.time_of_day, time_of_day);
    patchField(changed.exam_time, exam_time);
    patchField(changed.venue, venue);
    patchField(changed.seat, seat);
    patchField(changed.exam_format, exam_format);
    patchField(changed.note, note);
    // Counted again on every edit, so the figure also follows today's date when the due day was
    // not changed.
    changed.days_left = computeDaysLeft(changed.due_at);
    // The row keeps its place in m_items even when its due day moved; openItems() and doneItems()
    // sort for themselves.
    edit(m_items, [&](std::vector<DDLItem>& items) { items[*at] = changed; });

    DDLUpdateRequest request;
    request.title = std::move(title);
    request.due_at = std::move(due_at);
    request.course = std::move(course);
    request.time_of_day = std::move(time_of_day);
    request.exam_time = std::move(exam_time);
    request.venue = std::move(venue);
    request.seat = std::move(seat);
    request.exam_format = std::move(exam_format);
    request.note = std::move(note);
    // The item as it was, while it still shows this edit: a newer edit or reload stays.
    Undo undo = [this, before, changed] {
        editIfChanged(m_items, [&](auto& items) { return revertRow(items, before, changed); });
    };
    auto stored = [this](DDLItem& item) {
        replaceItem(std::move(item));
        saveItems();
    };
    detach(sendLogged(id, api().ddlUpdate(id, std::move(request)), std::move(undo), std::move(stored), {},
                      std::move(ifRefused)),
           "changing a deadline");
}

void DDLStore::deleteManual(QString id)
{
    const auto at = indexOf(id);
    // The same rule as for edits: a deadline that is not the user's own stays.
    if (!at || !m_items[*at].isManual())
        return;
    std::vector<DDLItem> items = m_items;
    // Keeps the row together with its place, which the undo needs to put it back.
    const RemovedRows<DDLItem> removed = takeOutRows(items, id);
    assign(m_items, std::move(items));
    // Back at its old place, unless a reload has brought it back already.
    Undo undo = [this, removed] { editIfChanged(m_items, [&](auto& list) { return putBackRows(list, removed); }); };
    // The row left the list when the delete was asked for, so success only has to save; nothing in
    // the answer is read.
    auto deleted = [this](GenericOK&) { saveItems(); };
    detach(sendLogged(id, api().ddlDelete(id), std::move(undo), deleted), "deleting a deadline");
}

// The courses go to the caller alone; neither the list nor the load state of this store changes
// here.
QCoro::Task<StoreReply<std::vector<QString>>> DDLStore::peekCourses(CancelToken cancel)
{
    auto asking = ask<std::vector<QString>>([cancel](OrvaneAPIClient& c) { return c.ddlCourses(cancel); },
                                            OnAuthFailure::ShowOnly);
    co_return co_await asking;
}

// ---- ordering and days --------------------------------------------------------------------------

std::vector<DDLItem> DDLStore::insertSorted(DDLItem item, std::vector<DDLItem> list)
{
    // Added at the end and sorted stably, the item lands behind those of the same status and due
    // day. Open items come before done ones, and the whole list is put in order, not just the new
    // row.
    list.push_back(std::move(item));
    std::stable_sort(list.begin(), list.end(), [](const DDLItem& a, const DDLItem& b) {
        const bool aDone = a.status == kDone;
        const bool bDone = b.status == kDone;
        if (aDone != bDone)
            return !aDone;
        return dueBefore(a, b);
    });
    return list;
}

// Calendar days from today in local time: the day after tomorrow gives 2, yesterday -1. A text
// that is no date gives 0, the same as a deadline of today.
std::int64_t DDLStore::computeDaysLeft(const QString& day) const
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(day).hasMatch())
        return 0;
    // A text of the right shape may still name no day, such as one with month 13, and comes back
    // invalid.
    const QDate due = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!due.isValid())
        return 0;
    // Dates are compared without their times, so a minute before midnight a deadline of tomorrow
    // is still 1 day away.
    return clock().now().toLocalTime().date().daysTo(due);
}

} // namespace kovalt
