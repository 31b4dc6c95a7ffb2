// SPDX-License-Identifier: MIT
// The shared view of the user's time log: the running timer, the confirmed entries and the time
// categories, shown from the last snapshot at once and then refreshed.
#pragma once

#include "core/records/AnalysisModels.h"
#include "core/records/AttributionModels.h"
#include "core/records/Models.h"
#include "core/store/SnapshotWrites.h"
#include "core/store/StoreBase.h"
#include "core/time/TimeActivityEffect.h"
#include "core/records/TimeDomainModels.h"
#include "core/time/TimeRelay.h"
#include "core/time/TimeReviewGroups.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kovalt {

class OrvaneAPIClient;
class TimeCache;

//! One day of the calendar pages as the backend sends it: the day's confirmed entries, those of
//! the day before (some run past midnight) and the day's summary.
struct TimeDayFetch {
    std::vector<TimeEntry> own;
    std::vector<TimeEntry> prev;
    TimeSummary summary;
};

//! One captured segment a batch confirms.
struct TimeBatchConfirmRequest {
    std::int64_t id = 0;
    std::optional<std::int64_t> categoryId; //!< none sends no category
    std::optional<QString> activity;        //!< none sends no activity

    bool operator==(const TimeBatchConfirmRequest&) const = default;
};

//! One captured segment a batch rewrites with a partial update.
struct TimeBatchUpdateRequest {
    std::int64_t id = 0;
    TimeEntryUpdateRequest request;
};

class TimeStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "time-store".
    struct Snapshot {
        std::vector<TimeEntry> entries;       //!< "entries", required
        std::vector<TimeCategory> categories; //!< "categories", required
        std::optional<TimeCurrent> current;   //!< "current", optional

        static auto jsonFields()
        {
            return json::fields(json::field("entries", &Snapshot::entries),
                              json::field("categories", &Snapshot::categories),
                              json::field("current", &Snapshot::current));
        }
    };

    explicit TimeStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! The running timer as last known: from the server, an optimistic change or a chat effect.
    const std::optional<TimeCurrent>& current() const { return m_current; }
    //! The confirmed entries of the last full refresh or stop, one per id.
    const std::vector<TimeEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<TimeEntry> entries);
    const std::vector<TimeCategory>& categories() const { return m_categories; }
    void setCategories(std::vector<TimeCategory> categories);
    const LoadState& state() const { return m_state; }
    //! Raised by the store after every write of entries it sent that went through (and after the
    //! undo of an optimistic one); time views reload on it.
    std::int64_t directTimeChangeVersion() const { return m_directTimeChangeVersion; }
    void raiseDirectTimeChangeVersion();
    //! Starts and stops whose server exchange has not ended. Not observed.
    std::int64_t currentMutationInFlight() const { return m_currentMutationInFlight; }
    //! The message of the last failed stop.
    const std::optional<QString>& stopErrorMessage() const { return m_stopErrorMessage; }

    //! Loads the timer, the confirmed entries and the categories together (three attempts each)
    //! and saves the snapshot. Never fails: errors go to state().
    QCoro::Task<void> refresh();
    //! What refresh() gives, from one request that answers only what changed since the last
    //! answer (with three attempts): the timer, the confirmed entries written or removed since and
    //! the categories when one changed, merged into the lists held; when nothing changed nobody
    //! hears of it. The whole lists come instead when the server no longer knows the cursor or
    //! the merge cannot tell which entry follows the newest 1000; a backend without the route
    //! gets refresh() instead. Never fails: errors go to state() as refresh() puts them.
    QCoro::Task<void> refreshIfChanged();
    //! The most confirmed entries the store holds: the newest of them.
    static constexpr std::int64_t kEntryListLimit = 1000;
    //! Reloads the timer alone, unless a start or stop is under way. Failures are dropped.
    QCoro::Task<void> refreshCurrent();
    //! The unconfirmed entries (at most 200), asked once: the list or the failure's message, an
    //! authentication failure also going to onAuthFailure unless `onAuth` says otherwise (a
    //! screen that polls passes `ShowOnly`: the next round tries again). Neither when the user
    //! changed meanwhile or the request was called off. The list leaves out the segments that a
    //! confirmation or deletion of this store settled after it was asked for: the backend may
    //! have answered before it.
    QCoro::Task<StoreReply<std::vector<TimeEntry>>> askUnconfirmed(CancelToken cancel = {},
                                                                   OnAuthFailure onAuth = OnAuthFailure::SignOut);
    //! The newest `limit` confirmed entries of every day, asked once, as askUnconfirmed() answers.
    //! The store's own list is left as it is.
    QCoro::Task<StoreReply<std::vector<TimeEntry>>> askConfirmed(std::int64_t limit, CancelToken cancel = {},
                                                                 OnAuthFailure onAuth = OnAuthFailure::SignOut);
    //! The categories, asked once, as askUnconfirmed() answers. The store's own list is left as it is.
    QCoro::Task<StoreReply<std::vector<TimeCategory>>> askCategories(CancelToken cancel = {},
                                                                     OnAuthFailure onAuth = OnAuthFailure::SignOut);
    //! The analysis of the days `start` to `end` ("yyyy-MM-dd"), asked once, for a screen that
    //! shows the failure: the analysis or the failure's message, an authentication failure also
    //! going to onAuthFailure. Neither when the user changed meanwhile or `cancel` called it off.
    QCoro::Task<StoreReply<TimeAnalysis>> askAnalysis(QString start, QString end, CancelToken cancel = {});
    //! How sleep and body metrics went with push time over the same days, asked once. A failure
    //! is only the reply's message: nobody is signed out.
    QCoro::Task<StoreReply<AttributionResponse>> peekAttribution(QString start, QString end, CancelToken cancel = {});
    //! Shows the timer running at once; the server exchange follows in the background.
    void start(QString activity, std::optional<std::int64_t> categoryID);
    //! Shows the timer stopped at once; the server exchange follows in the background.
    void stop(std::optional<QString> note);
    //! What the chat agent did to the timer. Sends nothing.
    void applyChatEffect(const TimeActivityEffect& effect);

    // ---- domain operations: they never throw; failures show in state().errorMessage -------------

    //! Writes a finished entry, then drops the cached days around it and reloads the entries. A
    //! refusal keeps `ifRefused`, the entry of the sheet that made it (unsaved()).
    void addManualEntry(TimeManualRequest request, UnsavedEntry ifRefused = {});
    //! Shows the corrected entry at once, drops the cached `affectedDates` (everything when the list
    //! is empty) and sends the patch; a failure puts the old entry back and keeps `ifRefused`.
    void updateEntry(std::int64_t id, TimeEntryUpdateRequest patch, std::vector<QString> affectedDates,
                     UnsavedEntry ifRefused = {});
    //! Removes the entry at once and sends the deletion; a failure puts the entry back where it
    //! was. Once the answer is in, drops the cached days around `affectedDate` (everything when absent).
    void deleteEntry(std::int64_t id, std::optional<QString> affectedDate);
    //! Removes every entry of `ids` at once and sends one deletion per id; a failure puts back that
    //! entry alone and leaves the others deleted. Once the last answer is in, drops the cached days
    //! around each of `affectedDates` (everything when the list is empty), so that a day fetched
    //! while the deletions ran is not kept with rows the backend no longer has.
    void deleteEntries(const std::vector<std::int64_t>& ids, const std::vector<QString>& affectedDates);
    //! `entries` without those whose deletion this store has sent and not had answered yet: a day
    //! cached or fetched before the answer may still hold them.
    std::vector<TimeEntry> withoutDeletionsUnderWay(std::vector<TimeEntry> entries) const;
    //! The confirmed entries of `day` and `prevDay` (at most 100 each) and the summary of `day`,
    //! fetched together with three attempts each, then kept in the day cache whatever the caller
    //! shows by then; the answer leaves out the entries whose deletion is under way. A failure
    //! comes back as its message (an authentication failure also goes to onAuthFailure); neither
    //! when the user changed or the work was called off.
    QCoro::Task<StoreReply<TimeDayFetch>> fetchDay(QString day, QString prevDay);
    //! The summary of the days `from` to `to` (three attempts), kept in the cache whatever the
    //! caller shows by then. A failure comes back as its message (an authentication failure also
    //! goes to onAuthFailure); neither when the user changed or `cancel` called the work off.
    QCoro::Task<StoreReply<TimeSummary>> fetchSummary(QString from, QString to, CancelToken cancel = {});
    //! The weekly trend of `from` to `to`, asked once and never cached. Every failure (404 when the
    //! backend has none) comes back as a message the caller does not show, and signs nobody out.
    QCoro::Task<StoreReply<WeeklyTrend>> fetchWeeklyTrend(QString from, QString to, CancelToken cancel = {});
    //! Creates a category, then reloads the categories.
    void addCategory(QString name, QString color);
    //! Shows the changed category at once; a failure puts the old one back.
    void updateCategory(std::int64_t id, TimeCategoryUpdateRequest patch);
    //! Removes the category at once; a failure puts it back where it was.
    void deleteCategory(std::int64_t id);
    //! Has the relay parse one line and starts, stops or records an entry. A value when the action
    //! was carried out and the store updated; else the message it left in state(), or
    //! noActionMessage() when it left none (a blank line, no relay). None when the user changed.
    QCoro::Task<StoreReply<GenericOK>> submitTimeIntent(QString text, std::optional<QString> model);
    //! "brellin 没解析出动作": a sentence that was not carried out and left no message of its own.
    static QString noActionMessage();
    // ---- one captured segment under review: the card shows the outcome itself -------------------
    // One attempt each. A failure comes back as its message; an authentication failure is shown
    // like any other and not reported (the next refresh meets it). A success raises
    // directTimeChangeVersion, also when the card that asked is gone by then.

    //! PATCH /time/<id> with confirmed 1 and the category and activity when given. An answer
    //! with "ok": false is a failure.
    QCoro::Task<StoreReply<TimeConfirmResponse>> confirmSegment(std::int64_t id, std::optional<std::int64_t> categoryId,
                                                                std::optional<QString> activity);
    //! PATCH /time/<id> with the rest quality alone. An answer with "ok": false is a failure.
    QCoro::Task<StoreReply<TimeConfirmResponse>> markRestQuality(std::int64_t id, QString quality);
    //! PATCH /time/<id> with the partial update as given.
    QCoro::Task<StoreReply<GenericOK>> reviseSegment(std::int64_t id, TimeEntryUpdateRequest request);
    //! DELETE /time/<id>.
    QCoro::Task<StoreReply<GenericOK>> deleteSegment(std::int64_t id);

    // ---- batches of captured segments under review -----------------------------------------------
    // A batch runs to its end whoever asked and whatever is shown meanwhile; only a change of user
    // stops it, before its next request. Its answer lists the ids the backend took and, when a
    // request failed, the message of the first failure to come back (an authentication failure
    // signs out unless `onAuth` says otherwise); neither when the user changed. When any id was
    // taken the change version rises once, at the end.

    //! Requests of a batch in flight at most; a wave ends before the next one starts.
    static constexpr int kBatchWaveSize = 6;
    //! PATCH /time/<id> with confirmed 1 and the category and activity when given, in waves; a
    //! failure ends the batch after its wave.
    QCoro::Task<StoreReply<TimeEntryIDSet>> confirmBatch(std::vector<TimeBatchConfirmRequest> requests,
                                                         OnAuthFailure onAuth);
    //! PATCH /time/<id> with each partial update as given, in waves; a failure ends the batch after its wave.
    QCoro::Task<StoreReply<TimeEntryIDSet>> updateBatch(std::vector<TimeBatchUpdateRequest> requests,
                                                        OnAuthFailure onAuth);
    //! DELETE /time/<id> one after another, in the order given; the first failure ends the batch.
    QCoro::Task<StoreReply<TimeEntryIDSet>> removeOneByOne(std::vector<std::int64_t> ids, OnAuthFailure onAuth);
    //! The recommended batch: the confirmations in waves, then, only when all went through, the
    //! deletions in waves.
    QCoro::Task<StoreReply<TimeEntryIDSet>> confirmThenRemove(std::vector<TimeBatchConfirmRequest> confirmations,
                                                              std::vector<std::int64_t> deletions,
                                                              OnAuthFailure onAuth);

    //! The first category with that id; none without an id.
    std::optional<TimeCategory> category(std::optional<std::int64_t> id) const;

    //! The local form of a corrected entry until the next reload: the patch's fields over the
    //! entry's; duration and source stay, the note and place are not carried.
    static TimeEntry applyPatch(const TimeEntry& entry, const TimeEntryUpdateRequest& patch);

    //! Entry and category writes whose server exchange has not ended. Not observed.
    std::int64_t writesInFlight() const { return m_writesInFlight; }

    //! The day cache the operations invalidate (TimeCache::shared() unless set).
    void setCache(TimeCache* cache);
    TimeCache& cache() const;
    //! The relay that parses time sentences; without one, submitTimeIntent refuses.
    void setRelay(TimeRelayIntent relay);

private:
    void clearForUser() override;
    void restoreSnapshot();

    // The snapshot's fields (timer, entries, categories) are written through these, which hide
    // StoreBase's: a change of one leaves the saved snapshot behind until the next save.
    template <class T, class V>
    bool assign(T& field, V&& value)
    {
        const bool changedNow = StoreBase::assign(field, std::forward<V>(value));
        if (changedNow)
            noteWrite(&field);
        return changedNow;
    }
    template <class T, class F>
    void edit(T& field, F&& change)
    {
        StoreBase::edit(field, std::forward<F>(change));
        noteWrite(&field);
    }
    template <class T, class F>
    bool editIfChanged(T& field, F&& change)
    {
        const bool changedNow = StoreBase::editIfChanged(field, std::forward<F>(change));
        if (changedNow)
            noteWrite(&field);
        return changedNow;
    }
    void noteWrite(const void* field)
    {
        if (field == &m_current || field == &m_entries || field == &m_categories)
            m_snapshotSaved = false;
    }
    //! The whole lists of a refresh, held and saved with the timer as it stands.
    void applyWholeLoad(const std::vector<TimeEntry>& entries, std::vector<TimeCategory> categories);
    //! Saves the timer, entries and categories held now as the snapshot.
    void saveHeldSnapshot();
    //! saveHeldSnapshot() unless the snapshot holds them already: after each change the backend
    //! confirmed (a write it took, the timer it reported), so that a start without the backend
    //! shows what was last confirmed.
    void keepSnapshot();
    //! `undo`, and the snapshot written again when another change saved it meanwhile.
    Undo undoKeepingSnapshot(Undo undo);
    //! A captured segment the backend confirmed or deleted: lists of unconfirmed entries asked
    //! for before now no longer show it.
    void settleSegment(std::int64_t id);
    //! `entries` without the segments settled since the count of settled segments was `sentAt`.
    void dropSettledSince(std::vector<TimeEntry>& entries, std::uint64_t sentAt) const;

    //! One request of a batch, sent when its wave starts.
    struct SegmentWrite {
        std::int64_t id = 0;
        std::function<QCoro::Task<void>(OrvaneAPIClient&)> send;
    };
    //! Writes sent in waves of `waveSize`; stages after one with a failure are not sent.
    struct BatchStage {
        std::vector<SegmentWrite> writes;
        int waveSize = kBatchWaveSize;
    };
    struct BatchRun;
    static BatchStage confirmationStage(std::vector<TimeBatchConfirmRequest> requests);
    static BatchStage deletionStage(std::vector<std::int64_t> ids, int waveSize);
    QCoro::Task<StoreReply<TimeEntryIDSet>> runBatch(std::vector<BatchStage> stages, OnAuthFailure onAuth);
    QCoro::Task<void> sendBatchItem(std::int64_t id, QCoro::Task<void> request, OnAuthFailure onAuth, BatchRun* run);
    //! Once the last answer of `ids` is in, drops the cached days around `days` (everything when empty).
    struct PendingDeletions;
    QCoro::Task<void> sendDeletion(std::int64_t id, QCoro::Task<GenericOK> request, Undo undo,
                                   std::shared_ptr<PendingDeletions> batch);
    void endDeletion(std::int64_t id);
    //! Counts one start or stop until its exchange with the server is over.
    class MutationInFlight;
    //! Every change of the timer goes through here, so that an undo knows whether the timer still
    //! shows its own change.
    void setTimer(std::optional<TimeCurrent> timer);
    //! `shown` is the count of timer changes right after the start showed.
    QCoro::Task<void> sendStart(QCoro::Task<AnyDict> request, std::optional<TimeCurrent> previous, std::uint64_t shown);
    //! `request` gives false when the server had nothing running.
    QCoro::Task<void> sendStop(QCoro::Task<bool> request, std::optional<TimeCurrent> previous, std::uint64_t shown);
    //! After the server has taken a change but the reload that follows failed.
    void reloadLater();

    //! Counts one write from its start until its coroutine ends, whichever way it ends.
    class WriteInFlight;
    template <class T>
    QCoro::Task<void> counted(QCoro::Task<T> write);
    void showRelayFailure(std::exception_ptr error);
    void clearErrorMessage();
    QCoro::Task<void> sendManualEntry(TimeManualRequest request, UnsavedEntry ifRefused);
    QCoro::Task<void> sendNewCategory(TimeCategoryCreateRequest request);
    //! submitTimeIntent's work: true when the action was carried out.
    QCoro::Task<bool> carryOutSentence(QString text, std::optional<QString> model);
    QCoro::Task<bool> carryOut(TimeIntent intent);

    std::optional<TimeCurrent> m_current;
    //! Raised by every change of m_current.
    std::uint64_t m_timerChanges = 0;
    std::vector<TimeEntry> m_entries;
    std::vector<TimeCategory> m_categories;
    LoadState m_state;
    std::int64_t m_directTimeChangeVersion = 0;
    std::int64_t m_currentMutationInFlight = 0;
    std::optional<QString> m_stopErrorMessage;
    TimeCache* m_cache = nullptr;
    std::int64_t m_writesInFlight = 0;
    TimeRelayIntent m_relay;
    //! Counts settled segments; each keeps the count it was settled at.
    std::uint64_t m_segmentsSettled = 0;
    std::map<std::int64_t, std::uint64_t> m_settledSegments;
    //! Ids of the deletions sent and not answered yet, once per deletion.
    std::multiset<std::int64_t> m_deletionsUnderWay;
    //! Where the held lists stand for GET /time/changes; none before its first answer.
    std::optional<QString> m_changesCursor;
    //! The backend answered GET /time/changes with 404: refreshIfChanged() loads everything.
    bool m_changesMissing = false;
    //! The snapshot on disk holds the timer, entries and categories held now.
    bool m_snapshotSaved = false;
    SnapshotWrites m_snapshotWrites;
};

} // namespace kovalt
