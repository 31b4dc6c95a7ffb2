// SPDX-License-Identifier: MIT
#include "app/time/review/cards/RestQualityRowModel.h"

#include "core/store/Detach.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"

#include <QPointer>

namespace kovalt {

// Carries a rest-quality answer to the TimeStore and reports back by signals. answer() sets the
// working flag and starts the coroutine send() detached; send() picks one of two store calls,
// depending on whether restQualityActivity yields an activity, and awaits the reply. Success ends
// in done(), while failure clears the flag, so that another answer can be given, and emits
// changed(). skip() emits done() without touching the flag or a running request.
const std::vector<RestQualityAnswer>& RestQualityAnswer::all()
{
    static const std::vector<RestQualityAnswer> answers{
        {QStringLiteral("主动休息"), QStringLiteral("active"), QStringLiteral("brain.head.profile")},
        {QStringLiteral("没忍住"), QStringLiteral("lost"), QStringLiteral("flame")},
    };
    return answers;
}

std::optional<QString> restQualityActivity(const std::optional<QString>& displayName,
                                           const std::optional<QString>& activityOverride, const QString& label)
{
    // The display name is tested before the override, so an override without a display name still
    // gives none.
    if (!displayName)
        return std::nullopt;
    if (activityOverride)
        return activityOverride;
    return TimePendingConfirmationRules::leisureReviewActivity(*displayName, label);
}

RestQualityRowModel::RestQualityRowModel(TimeStore& store, std::int64_t entryId,
                                         std::optional<QString> activityDisplayName,
                                         std::optional<QString> activityOverride, QObject* parent)
    : QObject(parent), m_store(store), m_entryId(entryId), m_displayName(std::move(activityDisplayName)),
      m_override(std::move(activityOverride))
{
}

void RestQualityRowModel::answer(const RestQualityAnswer& answer)
{
    // The flag is set before send() starts, so a second answer during the wait ends here. It also
    // stays set after a success, which blocks later answers too.
    if (m_working)
        return;
    m_working = true; // an old message stays until the new result
    emit changed();
    detach(send(answer), "answering the rest quality");
}

void RestQualityRowModel::skip()
{
    emit done();
}

// Takes the answer by value, so the coroutine holds its own copy; a reference could dangle once it
// suspends.
QCoro::Task<void> RestQualityRowModel::send(RestQualityAnswer answer)
{
    // The model can be destroyed during the wait. The QPointer turns null then, so after each
    // co_await the results go into locals, and no member is touched until `self` has been tested.
    QPointer<RestQualityRowModel> self(this);
    bool succeeded = false;
    bool learned = false;
    std::optional<QString> failure;
    if (const std::optional<QString> activity = restQualityActivity(m_displayName, m_override, answer.label)) {
        TimeEntryUpdateRequest request;
        request.activity = activity;
        request.rest_quality = answer.value;
        auto sending = m_store.reviseSegment(m_entryId, std::move(request));
        StoreReply<GenericOK> reply = co_await sending;
        succeeded = reply.value.has_value();
        failure = reply.error;
    } else {
        auto sending = m_store.markRestQuality(m_entryId, answer.value);
        StoreReply<TimeConfirmResponse> reply = co_await sending;
        succeeded = reply.value.has_value();
        // `succeeded` guards the dereference of reply.value, and a missing habit_learned counts as
        // false.
        learned = succeeded && reply.value->habit_learned.value_or(false);
        failure = reply.error;
    }
    if (!self)
        co_return;
    if (succeeded) {
        if (learned)
            emit habitLearned();
        emit done(); // the row stays working: its card closes
        co_return;
    }
    m_working = false;
    // A reply with neither value nor error leaves m_error as it was.
    if (failure)
        m_error = failure;
    emit changed();
}

} // namespace kovalt
