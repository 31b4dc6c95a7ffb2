// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeCardStateModel.h"

#include "core/store/Detach.h"
#include "core/time/TimeStore.h"

namespace kovalt {

// Carries one captured segment's card from open to done and sends its requests to the time store.
// An action first passes begin(), which marks the card as working; startConfirmation() does not
// check this itself, so callers need a true begin() before it. The awaited reply then takes one of
// three ways: an error goes to fail(), a reply with neither error nor value to settleQuietly(),
// and a value to finish() or, for a confirmation that asks, to the rest-quality row. State changes
// are announced through changed().
TimeCardStateModel::TimeCardStateModel(TimeStore& store, std::int64_t entryId, QObject* parent)
    : QObject(parent), m_store(store), m_entryId(entryId)
{
}

std::optional<QString> TimeCardStateModel::errorLine() const
{
    if (!m_error)
        return std::nullopt;
    return QStringLiteral("确认失败：") + *m_error;
}

void TimeCardStateModel::pressDelete()
{
    if (m_working || m_done || m_restRow)
        return;
    if (!m_armed) {
        m_armed = true;
        m_error.reset();
        emit changed();
        return;
    }
    // The card stays armed while the request runs, so the view keeps its delete wording instead of
    // falling back to the first step.
    if (begin(false))
        detach(sendDeletion(), "deleting a captured segment");
}

bool TimeCardStateModel::tap()
{
    if (m_armed) {
        m_armed = false;
        emit changed();
        return false;
    }
    return !m_restRow && !m_done;
}

bool TimeCardStateModel::begin(bool disarm)
{
    if (m_working || m_done || m_restRow)
        return false;
    // Set before the signals go out, so a slot that calls back into begin() is refused.
    m_working = true;
    m_error.reset();
    if (disarm)
        m_armed = false;
    emit changed();
    emit started();
    return true;
}

void TimeCardStateModel::startConfirmation(std::optional<std::int64_t> categoryId, std::optional<QString> activity,
                                           bool asksRestQuality)
{
    detach(sendConfirmation(categoryId, std::move(activity), asksRestQuality), "confirming a captured segment");
}

QCoro::Task<void> TimeCardStateModel::sendConfirmation(std::optional<std::int64_t> categoryId,
                                                       std::optional<QString> activity, bool asksRestQuality)
{
    // The card may be destroyed while the reply is pending, so no member may be touched after the
    // co_await until this pointer has been checked.
    QPointer<TimeCardStateModel> self(this);
    auto sending = m_store.confirmSegment(m_entryId, categoryId, std::move(activity));
    StoreReply<TimeConfirmResponse> reply = co_await sending;
    if (!self)
        co_return;
    if (reply.error) {
        // Runs before fail(), whose changed() then shows what the subclass has reset.
        confirmationFailed();
        fail(*reply.error);
    } else if (!reply.value) {
        settleQuietly();
    } else {
        confirmationAnswered(*reply.value);
        if (asksRestQuality)
            openRestRow(restQualityFollowUp());
        else
            finish();
    }
}

QCoro::Task<void> TimeCardStateModel::sendDeletion()
{
    QPointer<TimeCardStateModel> self(this);
    auto sending = m_store.deleteSegment(m_entryId);
    StoreReply<GenericOK> reply = co_await sending;
    if (!self)
        co_return;
    if (reply.error)
        fail(*reply.error); // still armed: the next press deletes again
    else if (!reply.value)
        settleQuietly();
    else
        finish();
}

void TimeCardStateModel::openRestRow(const RestQualityFollowUp& followUp)
{
    // From here m_restRow takes over from m_working in blocking begin() and pressDelete();
    // changed() waits until both are set.
    m_working = false;
    m_restRow = new RestQualityRowModel(m_store, m_entryId, followUp.displayName, followUp.activityOverride, this);
    connect(m_restRow, &RestQualityRowModel::done, this, &TimeCardStateModel::finish);
    connect(m_restRow, &RestQualityRowModel::habitLearned, this, &TimeCardStateModel::restQualityHabitLearned);
    emit changed();
}

void TimeCardStateModel::fail(const QString& message)
{
    m_working = false;
    m_error = message;
    emit changed();
}

void TimeCardStateModel::settleQuietly()
{
    m_working = false;
    emit changed();
}

void TimeCardStateModel::finish()
{
    // The rest-quality row may end twice ("跳过" while its answer is out): the card ends once.
    if (m_done)
        return;
    // m_working may still be true here, since finish() does not clear it: read isDone() before
    // trusting isWorking().
    m_done = true;
    emit changed();
    emit confirmed();
}

} // namespace kovalt
