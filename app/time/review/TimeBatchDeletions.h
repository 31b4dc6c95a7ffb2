// SPDX-License-Identifier: MIT
// The two-click deletions of whole classes of capture noise that the queue's header and the prompt
// sheet's batch row offer: which buttons show, their faces and what a click does. Each host says
// which kinds it offers and which entries each deletes. QtCore only.
#pragma once

#include "core/records/Models.h"

#include <QString>

#include <functional>
#include <vector>

namespace kovalt {

class TimeReviewGroupActions;

//! The deletions, in the order a row shows them.
enum class TimeBatchDeletion { Duplicates, OffscreenNoise, ShortOffscreen, System, LongOffscreen };

//! One deletion button as it shows now.
struct TimeBatchDeletionButton {
    TimeBatchDeletion kind = TimeBatchDeletion::System;
    QString key;
    QString text; //!< "删除系统 3 段", armed "确认删除 3 段"
    QString symbol;
    QString tooltip;
    bool armed = false;
    bool operator==(const TimeBatchDeletionButton&) const = default;
};

class TimeBatchDeletions {
public:
    //! The entries a deletion would delete now.
    using SetOf = std::function<const std::vector<TimeEntry>&(TimeBatchDeletion)>;

    //! `kinds` in the order shown; the actions' host holds the armed key and the busy flag.
    TimeBatchDeletions(std::vector<TimeBatchDeletion> kinds, SetOf setOf, TimeReviewGroupActions& actions);

    //! The buttons whose set is not empty; the short and long offscreen ones only once the old
    //! offscreen noise is gone.
    std::vector<TimeBatchDeletionButton> buttons() const;
    //! Arms the deletion, or runs it when armed already. Ignored while a batch runs.
    void press(TimeBatchDeletion kind);
    //! Deletes the deletion's current set one entry after another, stopping at the first failure;
    //! nothing for an empty set.
    void skip(TimeBatchDeletion kind);

private:
    std::vector<TimeBatchDeletion> m_kinds;
    SetOf m_setOf;
    TimeReviewGroupActions& m_actions;
};

} // namespace kovalt
