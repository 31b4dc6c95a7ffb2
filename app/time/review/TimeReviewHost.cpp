// SPDX-License-Identifier: MIT
#include "app/time/review/TimeReviewHost.h"

namespace kovalt {

// Keeps the state that review cards share and emits changed() after updating it. One busy flag
// guards group actions: beginGroupAction sets it and endGroupAction must follow, while arming is
// ignored in between.
TimeReviewHost::TimeReviewHost(Kind kind, QObject* parent) : QObject(parent), m_kind(kind) {}

void TimeReviewHost::armBatchSkip(const QString& key)
{
    if (m_busy)
        return;
    m_armedKey = key;
    m_error.reset();
    m_batchNotice.reset();
    emit changed();
}

bool TimeReviewHost::beginGroupAction()
{
    if (m_busy)
        return false;
    m_armedKey.reset();
    m_busy = true;
    m_error.reset();
    m_batchNotice.reset();
    emit changed();
    return true;
}

void TimeReviewHost::endGroupAction()
{
    m_busy = false;
    emit changed();
}

void TimeReviewHost::setActionError(std::optional<QString> error)
{
    m_error = std::move(error);
    emit changed();
}

void TimeReviewHost::removeRecommended(const TimeEntryIDSet& processed, bool wholeRun)
{
    // Removal comes first so that entriesInScope() no longer holds the processed segments when the
    // completion notice is worked out. That notice then replaces the one removeEntries wrote.
    removeEntries(processed, QStringLiteral("已处理"));
    if (!wholeRun)
        return;
    m_batchNotice = recommendedBatchCompletionNotice(processed.size(), entriesInScope());
    emit changed();
}

void TimeReviewHost::setNote(const QString& key, const QString& text)
{
    m_notes.setText(key, text);
    emit changed();
}

void TimeReviewHost::clearBatchNotice()
{
    // Without a notice there is no change to report, so listeners are not woken.
    if (!m_batchNotice)
        return;
    m_batchNotice.reset();
    emit changed();
}

void TimeReviewHost::setCustomOffscreenGroup(std::optional<OffscreenGroupLabelTarget> target)
{
    m_customGroup = std::move(target);
    emit changed();
}

} // namespace kovalt
