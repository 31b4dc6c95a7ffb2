// SPDX-License-Identifier: MIT
#include "app/time/review/TimeReviewGroupActions.h"

#include "core/store/Detach.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

// Turns a press on a card into one store batch and carries the outcome back to the host. The
// choose methods settle the activity text and category and pass them to a confirm method;
// pressDelete and pressRecommended ask for a second press first. The confirm and skip methods take
// the host's busy flag, build the requests and detach a run coroutine. That coroutine awaits the
// store and ends in finish or finishRecommended, and both release the flag through end.
const QString kConfirmedPrefix = QStringLiteral("已确认");
// Passed by runSkip alone. runConfirm and runUpdate share the confirmed prefix, and the
// recommended batch uses neither because the host words its own notice.
const QString kDeletedPrefix = QStringLiteral("已删除");

// Builds one request per segment, all with the same values: ids 4, 7 and 9 give three requests
// that differ only in id. The texts are copied inside the loop, not moved, because the next
// segment needs them again.
std::vector<TimeBatchUpdateRequest> groupUpdates(const std::vector<TimeEntry>& entries, std::optional<QString> activity,
                                                 std::optional<std::int64_t> categoryId,
                                                 std::optional<QString> restQuality)
{
    std::vector<TimeBatchUpdateRequest> requests;
    requests.reserve(entries.size());
    for (const TimeEntry& e : entries) {
        TimeEntryUpdateRequest body;
        body.activity = activity;
        body.category_id = categoryId;
        body.confirmed = 1;
        body.rest_quality = restQuality;
        requests.push_back({e.id, std::move(body)});
    }
    return requests;
}

} // namespace

// The host is held by a QPointer, which turns null when the host is destroyed, and its kind is
// copied so that onAuth needs no host. The store is a plain reference and must outlive this
// object.
TimeReviewGroupActions::TimeReviewGroupActions(TimeReviewHost& host, TimeStore& store, QObject* parent)
    : QObject(parent), m_host(&host), m_kind(host.hostKind()), m_store(store)
{
}

OnAuthFailure TimeReviewGroupActions::onAuth() const
{
    return m_kind == TimeReviewHost::Kind::Queue ? OnAuthFailure::SignOut : OnAuthFailure::ShowOnly;
}

// Carries no rest quality. Groups that can send one, activity and leisure, go through groupUpdates
// and runUpdate instead.
std::vector<TimeBatchConfirmRequest> TimeReviewGroupActions::confirmations(const std::vector<TimeEntry>& entries,
                                                                           std::optional<std::int64_t> categoryId,
                                                                           std::optional<QString> activity) const
{
    std::vector<TimeBatchConfirmRequest> requests;
    requests.reserve(entries.size());
    for (const TimeEntry& e : entries)
        requests.push_back({e.id, categoryId, activity});
    return requests;
}

void TimeReviewGroupActions::confirmAmbiguousMessagingGroup(std::vector<TimeEntry> entries, std::int64_t categoryId,
                                                            QString activity)
{
    // The null test has to come first. beginGroupAction is more than a question: on success it
    // sets the busy flag, so every path after it must lead to end(), or the host would refuse all
    // later group actions.
    if (!m_host || !m_host->beginGroupAction())
        return;
    detach(runConfirm(confirmations(entries, categoryId, std::move(activity)), QStringLiteral("批量标注通讯失败：")),
           "confirming a messaging group");
}

void TimeReviewGroupActions::skipAmbiguousMessagingGroup(std::vector<TimeEntry> entries)
{
    if (!m_host || !m_host->beginGroupAction())
        return;
    detach(runSkip(std::move(entries), QStringLiteral("删除通讯误记失败：")), "deleting a messaging group");
}

void TimeReviewGroupActions::confirmActivityReviewGroup(const TimeActivityReviewGroup& group,
                                                        std::optional<std::int64_t> categoryId,
                                                        std::optional<QString> activity,
                                                        std::optional<QString> restQuality)
{
    if (!m_host || !m_host->beginGroupAction())
        return;
    detach(runUpdate(groupUpdates(group.entries, std::move(activity), categoryId, std::move(restQuality)),
                     QStringLiteral("批量确认连续活动失败：")),
           "confirming an activity run");
}

void TimeReviewGroupActions::skipLeisureReviewGroup(std::vector<TimeEntry> entries)
{
    if (!m_host || !m_host->beginGroupAction())
        return;
    detach(runSkip(std::move(entries), QStringLiteral("误记删除失败：")), "deleting leisure segments");
}

void TimeReviewGroupActions::confirmLeisureReviewGroup(const TimeLeisureReviewGroup& group, const QString& reviewLabel,
                                                       std::optional<QString> restQuality)
{
    if (!m_host)
        return;
    // reviewLabel only shapes the fallback text. It never affects the category, which is the
    // group's own whichever label was pressed.
    QString activity = m_host->noteText(leisureNoteKey(group))
                           .value_or(rules::leisureReviewActivity(group.displayName, reviewLabel));
    if (!m_host->beginGroupAction())
        return;
    detach(runUpdate(groupUpdates(group.entries, std::move(activity), group.category.id, std::move(restQuality)),
                     QStringLiteral("批量标注消遣失败：")),
           "confirming a leisure group");
}

void TimeReviewGroupActions::confirmShortReviewGroup(const TimeShortReviewGroup& group, bool applySuggestedCategory)
{
    if (!m_host)
        return;
    std::optional<std::int64_t> categoryId;
    // Both conditions are needed because the group's category is optional. With a suggested
    // category of 12, the id sent is 12 when the flag is set and none when it is not.
    if (applySuggestedCategory && group.category)
        categoryId = group.category->id;
    // Unlike the leisure confirmation there is no fallback text: without a note the requests carry
    // no activity.
    std::optional<QString> activity = m_host->noteText(shortNoteKey(group));
    if (!m_host->beginGroupAction())
        return;
    detach(runConfirm(confirmations(group.entries, categoryId, std::move(activity)),
                      QStringLiteral("批量确认零碎记录失败：")),
           "confirming short fragments");
}

void TimeReviewGroupActions::confirmOffscreenGroup(std::vector<TimeEntry> entries, QString activity,
                                                   std::optional<std::int64_t> categoryId)
{
    if (!m_host)
        return;
    // The note replaces the text but not the category: a preset with category 5 and a note "nap"
    // sends "nap" with category 5.
    QString sent = m_host->noteText(offscreenNoteKey(entries)).value_or(std::move(activity));
    if (!m_host->beginGroupAction())
        return;
    detach(runConfirm(confirmations(entries, categoryId, std::move(sent)), QStringLiteral("批量标注离屏失败：")),
           "confirming an offscreen run");
}

void TimeReviewGroupActions::skipOffscreenGroup(std::vector<TimeEntry> entries)
{
    if (!m_host || !m_host->beginGroupAction())
        return;
    detach(runSkip(std::move(entries), QStringLiteral("删除相邻离屏失败：")), "deleting an offscreen run");
}

void TimeReviewGroupActions::skipBatch(std::vector<TimeEntry> entries, QString failurePrefix)
{
    // The empty check stands before beginGroupAction, so an empty batch neither disarms a key nor
    // clears the host's error and notice lines.
    if (!m_host || entries.empty() || !m_host->beginGroupAction())
        return;
    detach(runSkip(std::move(entries), std::move(failurePrefix)), "deleting a batch of segments");
}

void TimeReviewGroupActions::chooseMessaging(const TimeAmbiguousMessagingGroup& group, const TimeReviewGroupChoice& choice)
{
    // A choice without a category is ignored, since the messaging confirmation takes a plain id.
    // The busy flag is not looked at here; confirmAmbiguousMessagingGroup takes it.
    if (!m_host || !choice.categoryId)
        return;
    QString activity = m_host->noteText(messagingNoteKey(group))
                           .value_or(rules::messagingReviewActivity(group.displayName, choice.label));
    confirmAmbiguousMessagingGroup(group.entries, *choice.categoryId, std::move(activity));
}

void TimeReviewGroupActions::chooseActivitySuggestion(const TimeActivityReviewGroup& group)
{
    // The suggestion is worked out again at the press, and nothing is sent when there is none.
    const std::optional<TimeCategory> suggestion = activitySuggestion(group);
    if (!m_host || !suggestion)
        return;
    confirmActivityReviewGroup(group, suggestion->id, m_host->noteText(activityNoteKey(group)), std::nullopt);
}

void TimeReviewGroupActions::chooseActivity(const TimeActivityReviewGroup& group, const TimeReviewGroupChoice& choice)
{
    if (!m_host)
        return;
    std::optional<QString> activity = m_host->noteText(activityNoteKey(group));
    // A note wins in either case. Without one, a choice that has a rest quality gets the rules'
    // text, while a plain category choice leaves the activity unset.
    if (!activity && choice.restQuality)
        activity = rules::leisureReviewActivity(group.displayName, choice.label);
    confirmActivityReviewGroup(group, choice.categoryId, std::move(activity), choice.restQuality);
}

void TimeReviewGroupActions::chooseActivityConfirmOnly(const TimeActivityReviewGroup& group)
{
    if (!m_host)
        return;
    confirmActivityReviewGroup(group, std::nullopt, m_host->noteText(activityNoteKey(group)), std::nullopt);
}

void TimeReviewGroupActions::chooseOffscreenLabel(const std::vector<TimeEntry>& entries,
                                                  const TimeOffscreenQuickLabel& label)
{
    confirmOffscreenGroup(entries, label.activity, label.categoryId);
}

void TimeReviewGroupActions::chooseOffscreenCustom(const std::vector<TimeEntry>& entries, const QString& typed)
{
    // The category is looked up from the typed text, before confirmOffscreenGroup considers the
    // run's note.
    confirmOffscreenGroup(entries, typed, TimeOffscreenQuickLabel::categoryIdFor(typed));
}

void TimeReviewGroupActions::pressDelete(const QString& key, std::vector<TimeEntry> entries, Skip skip)
{
    if (!m_host || m_host->isBatchConfirming())
        return;
    // The host holds a single armed key, so pressing A, A deletes, while A, B, A merely arms A
    // again. The entries deleted are those passed with the second press. The skip method disarms
    // the key when it begins, so a further deletion needs two presses again.
    if (m_host->isArmed(key))
        (this->*skip)(std::move(entries));
    else
        m_host->armBatchSkip(key);
}

bool TimeReviewGroupActions::isRecommendedArmed() const
{
    // The armed key is compared with the key of the batch the host offers now. If that key has
    // changed since the first press, the next press arms again instead of running a batch the user
    // did not see.
    return m_host && m_host->recommended().exists() && m_host->isArmed(m_host->recommended().key);
}

void TimeReviewGroupActions::pressRecommended(const rules::ReviewContext& review)
{
    if (!m_host || m_host->isBatchConfirming() || !m_host->recommended().exists())
        return;
    // A reference into the host, usable only until beginGroupAction. The request and deletion
    // lists below therefore copy out the ids and texts they need.
    const TimeRecommendedBatch& batch = m_host->recommended();
    if (!isRecommendedArmed()) {
        m_host->armBatchSkip(batch.key);
        return;
    }
    // Built before the action begins: its change notice drops the host's batch and the page's review.
    std::vector<TimeBatchConfirmRequest> requests;
    requests.reserve(batch.confirmations.size());
    for (const TimeBatchConfirmSuggestion& s : batch.confirmations)
        requests.push_back({s.entry.id, s.category.id, review.suggestedActivity(s.entry)});
    std::vector<std::int64_t> deletions;
    deletions.reserve(batch.deletions.size());
    for (const TimeEntry& e : batch.deletions)
        deletions.push_back(e.id);
    // If the flag is refused here, the lists are dropped and nothing is sent.
    if (!m_host->beginGroupAction())
        return;
    detach(runRecommended(std::move(requests), std::move(deletions)), "running the recommended batch");
}

// The parameters are taken by value so that they live in the coroutine's frame after the caller
// has returned. This object may be destroyed while the store works, so after co_await nothing of
// it, members included, may be touched until self has been checked. The other run methods follow
// the same pattern.
QCoro::Task<void> TimeReviewGroupActions::runConfirm(std::vector<TimeBatchConfirmRequest> requests,
                                                     QString failurePrefix)
{
    QPointer<TimeReviewGroupActions> self(this);
    auto running = m_store.confirmBatch(std::move(requests), onAuth());
    const StoreReply<TimeEntryIDSet> reply = co_await running;
    if (self)
        finish(reply, kConfirmedPrefix, failurePrefix);
}

QCoro::Task<void> TimeReviewGroupActions::runUpdate(std::vector<TimeBatchUpdateRequest> requests, QString failurePrefix)
{
    QPointer<TimeReviewGroupActions> self(this);
    auto running = m_store.updateBatch(std::move(requests), onAuth());
    const StoreReply<TimeEntryIDSet> reply = co_await running;
    if (self)
        finish(reply, kConfirmedPrefix, failurePrefix);
}

QCoro::Task<void> TimeReviewGroupActions::runSkip(std::vector<TimeEntry> entries, QString failurePrefix)
{
    QPointer<TimeReviewGroupActions> self(this);
    // The store needs only ids, which are collected in the order of the entries; removal follows
    // that order and stops at the first failure.
    std::vector<std::int64_t> ids;
    ids.reserve(entries.size());
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    auto running = m_store.removeOneByOne(std::move(ids), onAuth());
    const StoreReply<TimeEntryIDSet> reply = co_await running;
    if (self)
        finish(reply, kDeletedPrefix, failurePrefix);
}

QCoro::Task<void> TimeReviewGroupActions::runRecommended(std::vector<TimeBatchConfirmRequest> confirmations,
                                                         std::vector<std::int64_t> deletions)
{
    QPointer<TimeReviewGroupActions> self(this);
    auto running = m_store.confirmThenRemove(std::move(confirmations), std::move(deletions), onAuth());
    const StoreReply<TimeEntryIDSet> reply = co_await running;
    if (self)
        finishRecommended(reply);
}

void TimeReviewGroupActions::finish(const StoreReply<TimeEntryIDSet>& reply, const QString& noticePrefix,
                                    const QString& failurePrefix)
{
    // The host may have closed during the wait. Then there is no flag to release and nobody to
    // report to, although the store's work stands.
    if (!m_host)
        return;
    // Value and error are tested separately because a batch can stop halfway. A reply with both
    // removes the handled segments and still shows the error.
    if (reply.value)
        m_host->removeEntries(*reply.value, noticePrefix);
    end(reply.error, failurePrefix);
}

void TimeReviewGroupActions::finishRecommended(const StoreReply<TimeEntryIDSet>& reply)
{
    if (!m_host)
        return;
    // The second argument is true only without an error. After a partial run the host therefore
    // keeps the plain removal notice instead of announcing completion.
    if (reply.value)
        m_host->removeRecommended(*reply.value, !reply.error);
    end(reply.error, QStringLiteral("处理推荐失败："));
}

void TimeReviewGroupActions::end(const std::optional<QString>& error, const QString& failurePrefix)
{
    // The error is written before the flag is released, so listeners told that the action ended
    // already find it. Without an error nothing needs clearing, as beginGroupAction did that. The
    // sheet's report comes last and is sent after failures too.
    if (error)
        m_host->setActionError(failurePrefix + *error);
    m_host->endGroupAction();
    if (m_kind == TimeReviewHost::Kind::Sheet)
        emit m_host->handled();
}

} // namespace kovalt
