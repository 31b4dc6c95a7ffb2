// SPDX-License-Identifier: MIT
// Sends one write per captured segment for a whole batch, in waves: every request of a wave starts
// at once and the next wave starts only when the whole wave has ended. A failure ends the batch
// after its wave; nothing is cancelled and nothing is thrown.
#pragma once

#include "core/records/Models.h"
#include "core/time/TimeEntryWrites.h"
#include "core/time/TimeReviewGroups.h"

#include <QCoroTask>

#include <exception>
#include <vector>

namespace kovalt {

//! One segment to confirm.
struct TimeBatchConfirmRequest {
    std::int64_t id = 0;
    std::optional<std::int64_t> categoryId; //!< none sends no category
    std::optional<QString> activity;        //!< none sends no activity

    bool operator==(const TimeBatchConfirmRequest&) const = default;
};

//! One segment to rewrite with a partial update.
struct TimeBatchUpdateRequest {
    std::int64_t id = 0;
    TimeEntryUpdateRequest request;
};

//! What a batch did.
struct TimeBatchMutationResult {
    //! The ids whose request succeeded; an id given twice is listed once.
    TimeEntryIDSet completedIDs;
    //! The first failure to finish, or null when none failed.
    std::exception_ptr firstError;
};

class TimeBatchMutation {
public:
    TimeBatchMutation() = delete;

    //! Waves of max(maxConcurrent, 1) requests.
    static QCoro::Task<TimeBatchMutationResult> confirm(TimeEntryWrites& writes,
                                                        std::vector<TimeBatchConfirmRequest> requests,
                                                        int maxConcurrent);
    static QCoro::Task<TimeBatchMutationResult> update(TimeEntryWrites& writes,
                                                       std::vector<TimeBatchUpdateRequest> requests,
                                                       int maxConcurrent);
    static QCoro::Task<TimeBatchMutationResult> remove(TimeEntryWrites& writes, std::vector<TimeEntry> entries,
                                                       int maxConcurrent);
    //! The recommended batch's run: the confirmations, then, only when none failed, the deletions.
    //! Both batches' successes are listed.
    static QCoro::Task<TimeBatchMutationResult> confirmThenRemove(TimeEntryWrites& writes,
                                                                  std::vector<TimeBatchConfirmRequest> confirmations,
                                                                  std::vector<TimeEntry> deletions, int maxConcurrent);
};

} // namespace kovalt
