// SPDX-License-Identifier: MIT
// What a review group card needs of the screen that shows it: the one armed two-click key, the
// busy flag of group actions, the notes, the error and notice lines, the removal of handled
// segments, the run waiting for the label sheet and the away context. The confirmation queue and
// the prompt sheet are the two hosts; where they differ, `hostKind` says which one acts. QtCore only.
#pragma once

#include "app/time/review/TimePendingReviewCore.h"
#include "app/time/review/cards/OffscreenLabelSheetModel.h"

#include <QObject>

#include <optional>

namespace kovalt {

struct TimeCaptureHealth;

class TimeReviewHost : public QObject {
    Q_OBJECT
public:
    enum class Kind { Queue, Sheet };

    Kind hostKind() const { return m_kind; }

    // ---- two-click keys ------------------------------------------------------------------------
    const std::optional<QString>& armedBatchSkipKey() const { return m_armedKey; }
    bool isArmed(const QString& key) const { return m_armedKey == key; }
    //! Arms that key alone and clears the error and notice lines. Ignored while a group action runs.
    void armBatchSkip(const QString& key);

    // ---- group actions -------------------------------------------------------------------------
    bool isBatchConfirming() const { return m_busy; }
    //! Starts a group action: false, changing nothing, while one runs; otherwise disarms, clears
    //! the error and notice lines and sets the busy flag.
    bool beginGroupAction();
    //! Clears the busy flag.
    void endGroupAction();
    //! The line a failed group action writes: the queue's load error, the sheet's batch error.
    const std::optional<QString>& actionError() const { return m_error; }
    void setActionError(std::optional<QString> error);
    const std::optional<QString>& batchNotice() const { return m_batchNotice; }
    //! A later action began (a single card's): the notice of the one before is no longer news.
    void clearBatchNotice();

    // ---- notes ---------------------------------------------------------------------------------
    //! The note typed into the card of that key; empty when none.
    QString note(const QString& key) const { return m_notes.text(key); }
    //! Keeps the text as typed, also when empty; removals leave notes alone.
    void setNote(const QString& key, const QString& text);
    //! The note as an action uses it: trimmed of white space and line breaks, none when empty.
    std::optional<QString> noteText(const QString& key) const { return m_notes.trimmedText(key); }

    // ---- the run the label sheet asks about ------------------------------------------------------
    const std::optional<OffscreenGroupLabelTarget>& customOffscreenGroup() const { return m_customGroup; }
    void setCustomOffscreenGroup(std::optional<OffscreenGroupLabelTarget> target);

    // ---- what each host decides ----------------------------------------------------------------
    //! A group action handled these ids: they leave and the notice counts them. Nothing happens
    //! for an empty set.
    virtual void removeEntries(const TimeEntryIDSet& ids, const QString& noticePrefix) = 0;
    virtual const std::optional<TimeOffscreenLeisureContext>& currentOffscreenLeisureContext() const = 0;
    virtual const std::optional<TimeCaptureHealth>& agentHealth() const = 0;
    //! What waits in the chosen scope, replays included: the notices count against it.
    virtual const std::vector<TimeEntry>& entriesInScope() const = 0;

    // ---- the recommended batch -----------------------------------------------------------------
    virtual const TimeRecommendedBatch& recommended() const = 0;
    //! The recommended batch handled `processed`: they leave, and after a whole run the notice
    //! counts what waits for a manual decision instead.
    void removeRecommended(const TimeEntryIDSet& processed, bool wholeRun);

signals:
    void changed();
    //! The sheet handled segments through a group action (its presenter refreshes).
    void handled();

protected:
    TimeReviewHost(Kind kind, QObject* parent);
    void setBatchNotice(std::optional<QString> notice) { m_batchNotice = std::move(notice); }

private:
    Kind m_kind;
    std::optional<QString> m_armedKey;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_batchNotice;
    TimeReviewNotes m_notes;
    std::optional<OffscreenGroupLabelTarget> m_customGroup;
};

} // namespace kovalt
