// SPDX-License-Identifier: MIT
// The user's deadlines, open and done: shown from the last snapshot at once, marked done with an
// undo offer, and the user's own (manual) deadlines created, edited and deleted. Every change
// shows at once and is written afterwards; a refused write undoes only that change, and a list
// read before a write went through keeps the written item as shown.
#pragma once

#include "core/client/CancelToken.h"
#include "core/records/DDLDomainModels.h"
#include "core/store/PendingCreates.h"
#include "core/store/SnapshotWrites.h"
#include "core/store/StoreBase.h"
#include "core/store/WriteLog.h"

#include <QCoroTask>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class DDLStore final : public StoreBase {
    Q_OBJECT
public:
    //! The offer to undo marking an item done.
    struct DDLUndo {
        QString id;    //!< the item marked done
        QString title; //!< its title at that moment
        std::int64_t token = 0;
        bool operator==(const DDLUndo&) const = default;
    };

    //! What the store keeps in the widget cache under "ddl-store".
    struct Snapshot {
        std::vector<DDLItem> items; //!< "items", required

        static auto jsonFields() { return json::fields(json::field("items", &Snapshot::items)); }
    };

    //! How long an undo offer stands.
    static constexpr std::chrono::milliseconds kUndoWindow{4500};

    explicit DDLStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! Every deadline: after a refresh in the reply's order, after a creation in sorted order.
    const std::vector<DDLItem>& items() const { return m_items; }
    //! The items not done, by due day (computed on each call).
    std::vector<DDLItem> openItems() const;
    //! The items done, by due day (computed on each call).
    std::vector<DDLItem> doneItems() const;
    const LoadState& state() const { return m_state; }
    const std::optional<DDLUndo>& pendingUndo() const { return m_pendingUndo; }
    std::int64_t undoToken() const { return m_undoToken; }

    //! Loads the list (three attempts). Never fails: errors go to state().
    QCoro::Task<void> refresh();
    //! Marks the item done or open at once and writes it; a newer mark of the same item
    //! supersedes this one, which then applies nothing. Marking done offers an undo for a while.
    //! Ids are taken by value: callers pass the offer's or a listed item's id, which this resets.
    void markDone(QString id, bool done);
    //! Shows a temporary item at once and creates the deadline. A refusal keeps `ifRefused`, the
    //! entry of the sheet that made it (unsaved()).
    void addManual(QString title, QString due_at, QString kind, std::optional<QString> course = std::nullopt,
                   std::optional<QString> time_of_day = std::nullopt, std::optional<QString> exam_time = std::nullopt,
                   std::optional<QString> venue = std::nullopt, std::optional<QString> seat = std::nullopt,
                   std::optional<QString> exam_format = std::nullopt, std::optional<QString> note = std::nullopt,
                   UnsavedEntry ifRefused = {});
    //! Changes the given fields of a manual deadline; absent ones stay. Does nothing for an item
    //! that is not manual. A refusal keeps `ifRefused`.
    void updateManual(QString id, std::optional<QString> title = std::nullopt,
                      std::optional<QString> due_at = std::nullopt, std::optional<QString> course = std::nullopt,
                      std::optional<QString> time_of_day = std::nullopt, std::optional<QString> exam_time = std::nullopt,
                      std::optional<QString> venue = std::nullopt, std::optional<QString> seat = std::nullopt,
                      std::optional<QString> exam_format = std::nullopt, std::optional<QString> note = std::nullopt,
                      UnsavedEntry ifRefused = {});
    //! Removes a manual deadline. Does nothing for an item that is not manual.
    void deleteManual(QString id);

    //! The course names the backend knows, asked once, in its order (duplicates kept), without
    //! touching the store. A failure is only the reply's message (nobody is signed out); neither
    //! when the user changed meanwhile or `cancel` called it off.
    QCoro::Task<StoreReply<std::vector<QString>>> peekCourses(CancelToken cancel = {});

    //! Whole calendar days from today (device zone) to `day`; 0 for a text that is no day.
    std::int64_t computeDaysLeft(const QString& day) const;
    //! `item` appended, then the list stably sorted: not done before done, then by due day.
    static std::vector<DDLItem> insertSorted(DDLItem item, std::vector<DDLItem> list);

    //! Tests shorten the undo window; the application keeps kUndoWindow.
    void setUndoWindow(std::chrono::milliseconds window) { m_undoWindow = window; }

private:
    void clearForUser() override;
    void restoreSnapshot();
    void saveItems();
    std::optional<std::size_t> indexOf(const QString& id) const;
    void offerUndo(const QString& id, const QString& title, bool withTimer);

    //! Puts the server's copy of an item in place of the one shown.
    void replaceItem(DDLItem item);
    //! A write of item `id`, logged until its answer, then `apply` with the answer when the store
    //! may apply it.
    template <class T, class Apply>
    QCoro::Task<void> sendLogged(QString id, QCoro::Task<T> request, Undo undo, Apply apply, StillCurrent wanted = {},
                                 UnsavedEntry ifRefused = {});
    //! `listed`, a list asked for when the write log stood at `askedAt`, with the items written
    //! since as the store shows them: a list the backend read before a write landed shows the
    //! item as it was, a deleted one still there, a created one not yet. A created one it lists
    //! already, before the store knows its id, is shown as listed, once.
    std::vector<DDLItem> withWritesSince(std::vector<DDLItem> listed, std::uint64_t askedAt) const;

    std::vector<DDLItem> m_items;
    LoadState m_state;
    std::optional<DDLUndo> m_pendingUndo;
    std::int64_t m_undoToken = 0;
    //! The latest status write of each item id, to be called off by a newer one.
    std::map<QString, CancelSource> m_statusWrites;
    //! Every write of an item (a created one under its temporary id, then its own).
    WriteLog<QString> m_writes;
    //! The creates not answered yet, by their temporary ids.
    PendingCreates<DDLItem, QString> m_creates;
    SnapshotWrites m_snapshotWrites;
    std::chrono::milliseconds m_undoWindow = kUndoWindow;
};

} // namespace kovalt
