// SPDX-License-Identifier: MIT
#include "app/time/review/TimeBatchDeletions.h"

#include "app/time/review/TimePendingReviewCore.h"
#include "app/time/review/TimeReviewGroupActions.h"

namespace kovalt {

namespace {

// Decides which bulk deletions are offered and carries out their two clicks. buttons() works out
// the row from the current sets and the host's armed key, press() looks its button up there and
// either arms that key or calls skip(), and skip() hands the set to the group actions. Nothing
// about clicks is stored here, so a click is judged by the state at that moment. The fixed texts
// come from a table of UTF-8 literals, one row per kind.
struct DeletionFace {
    TimeBatchDeletion kind;
    const char* prefix;
    const char* label;
    const char* symbol;
    const char* help;
    const char* armedHelp;
    const char* failure;
};

// Rows are found by kind, so their order here does not matter; the buttons follow m_kinds.
const DeletionFace kDeletionFaces[] = {
    {TimeBatchDeletion::Duplicates, "duplicate", "删除重复", "doc.on.doc", "准备批量删除重复采集段",
     "再次点击会删除这些重复采集段", "批量删除重复失败："},
    {TimeBatchDeletion::OffscreenNoise, "offscreen-noise", "删除离屏噪声", "moon.zzz",
     "准备批量删除旧采集器留下的离屏噪声", "再次点击会删除这些离屏噪声", "批量删除离屏噪声失败："},
    {TimeBatchDeletion::ShortOffscreen, "short-offscreen", "删除短离屏", "timer",
     "准备批量删除 15 分钟以内的单独离屏样本", "再次点击会删除这些短离屏样本", "批量删除短离屏失败："},
    {TimeBatchDeletion::System, "system", "删除系统", "trash", "准备批量删除系统样本", "再次点击会删除这些系统样本",
     "批量删除失败："},
    {TimeBatchDeletion::LongOffscreen, "long-offscreen", "删除长离屏", "moon.zzz", "准备批量删除长离屏样本",
     "再次点击会删除这些长离屏样本", "批量删除长离屏失败："},
};

const DeletionFace& deletionFace(TimeBatchDeletion kind)
{
    for (const DeletionFace& face : kDeletionFaces)
        if (face.kind == kind)
            return face;
    // Each of the five kinds has a row, so this serves only a value outside them. A kind added
    // without a row would take the prefix and texts of the duplicates.
    return kDeletionFaces[0];
}

} // namespace

TimeBatchDeletions::TimeBatchDeletions(std::vector<TimeBatchDeletion> kinds, SetOf setOf,
                                       TimeReviewGroupActions& actions)
    : m_kinds(std::move(kinds)), m_setOf(std::move(setOf)), m_actions(actions)
{
}

std::vector<TimeBatchDeletionButton> TimeBatchDeletions::buttons() const
{
    const TimeReviewHost& host = m_actions.host();
    // Asked even when m_kinds does not offer this kind, so setOf must be able to answer for it.
    const bool noNoise = m_setOf(TimeBatchDeletion::OffscreenNoise).empty();
    std::vector<TimeBatchDeletionButton> buttons;
    for (const TimeBatchDeletion kind : m_kinds) {
        const std::vector<TimeEntry>& set = m_setOf(kind);
        // Old offscreen noise goes first; the newer offscreen classes wait until it is gone.
        const bool offscreenSample = kind == TimeBatchDeletion::ShortOffscreen || kind == TimeBatchDeletion::LongOffscreen;
        // With 2 noise entries and 5 short offscreen ones, only the noise button shows; the short
        // one appears once the noise set is empty.
        if (set.empty() || (offscreenSample && !noNoise))
            continue;
        const DeletionFace& face = deletionFace(kind);
        TimeBatchDeletionButton b;
        b.kind = kind;
        // Made anew from the current set at each call; press() arms this same key.
        b.key = batchSkipKey(QString::fromUtf8(face.prefix), set);
        b.armed = host.isArmed(b.key);
        b.text = (b.armed ? QStringLiteral("确认删除") : QString::fromUtf8(face.label)) + QLatin1Char(' ') +
                 QString::number(set.size()) + QStringLiteral(" 段");
        b.symbol = QString::fromUtf8(face.symbol);
        b.tooltip = QString::fromUtf8(b.armed ? face.armedHelp : face.help);
        buttons.push_back(std::move(b));
    }
    return buttons;
}

void TimeBatchDeletions::press(TimeBatchDeletion kind)
{
    TimeReviewHost& host = m_actions.host();
    if (host.isBatchConfirming())
        return;
    // Going through buttons() makes a click on a kind that no longer shows do nothing. The list is
    // a copy, so it holds even if skip() changes the sets.
    for (const TimeBatchDeletionButton& b : buttons()) {
        if (b.kind != kind)
            continue;
        if (b.armed)
            skip(kind);
        else
            host.armBatchSkip(b.key);
    }
}

void TimeBatchDeletions::skip(TimeBatchDeletion kind)
{
    // The armed state is not checked here, so a caller other than press() must have its own
    // confirmation.
    const std::vector<TimeEntry>& set = m_setOf(kind);
    if (set.empty())
        return;
    m_actions.skipBatch(set, QString::fromUtf8(deletionFace(kind).failure));
}

} // namespace kovalt
