// SPDX-License-Identifier: MIT
// The two records the pending-time prompt leaves in the widget cache for whoever wants to know
// why it prompted as it did: the watcher's last check and what the prompt sheet derived. Written
// only; each file holds one record as a plain JSON object, optional keys left out when absent,
// times in UTC with whole seconds ("2026-03-04T05:06:07Z"). QtCore only.
#pragma once

#include "core/records/Json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

//! "2026-03-04T05:06:07Z": UTC, whole seconds.
QString promptSnapshotTime(const QDateTime& at);

struct TimePendingPromptDebugSnapshot {
    // Must differ from the sheet record's key: each cache file holds one record, so a shared key
    // would let the two overwrite each other.
    static constexpr const char* kCacheKey = "time-pending-prompt-debug";

    QString checkedAt;
    std::int64_t pendingCount = 0;
    std::vector<std::int64_t> pendingIDs;
    std::int64_t attentionCount = 0;
    std::int64_t visibleAttentionCount = 0;
    std::int64_t duplicateCount = 0;
    std::vector<std::int64_t> newIDs;
    QString action; //!< "presentSheet", "notifyBackground", "none" or "error"
    bool canPresentPromptSheet = false;
    bool isShowingPrompt = false;
    std::optional<QString> windowState;
    // Optional rather than plain bool, so that a recorded false stays apart from no value at all.
    std::optional<bool> windowPresented;
    std::optional<bool> windowRefocused;
    std::optional<QString> error;

    // A new member needs its own line here. Without one it would still take part in operator== but
    // never reach the file.
    static auto jsonFields()
    {
        using T = TimePendingPromptDebugSnapshot;
        // The strings are the keys in the file and the member pointers tie them to the fields, so
        // a member can be renamed without changing the format as long as its string stays.
        return json::fields(json::field("checkedAt", &T::checkedAt),
                          json::field("pendingCount", &T::pendingCount),
                          json::field("pendingIDs", &T::pendingIDs),
                          json::field("attentionCount", &T::attentionCount),
                          json::field("visibleAttentionCount", &T::visibleAttentionCount),
                          json::field("duplicateCount", &T::duplicateCount),
                          json::field("newIDs", &T::newIDs),
                          json::field("action", &T::action),
                          json::field("canPresentPromptSheet", &T::canPresentPromptSheet),
                          json::field("isShowingPrompt", &T::isShowingPrompt),
                          json::field("windowState", &T::windowState),
                          json::field("windowPresented", &T::windowPresented),
                          json::field("windowRefocused", &T::windowRefocused),
                          json::field("error", &T::error));
    }
    // Compares checkedAt too, so two checks with the same findings but a second apart are unequal.
    bool operator==(const TimePendingPromptDebugSnapshot&) const = default;
};

// Filled by TimePendingPromptSheetPageModel::debugSnapshot(), which starts from these defaults and
// copies what the sheet derives at that moment.
struct TimePendingPromptSheetDebugSnapshot {
    static constexpr const char* kCacheKey = "time-pending-prompt-sheet-debug";

    // Comes from promptSnapshotTime() and the page model's clock, so a test clock shows up here as
    // well.
    QString checkedAt;
    QString scope; //!< "today" or "history"
    std::int64_t totalEntries = 0;
    std::int64_t todayEntries = 0;
    std::int64_t historicalEntries = 0;
    std::int64_t visibleTodayItems = 0;
    std::int64_t visibleHistoricalItems = 0;
    // The page model sorts the ids in this and the other lists in ascending order, so the same set
    // of entries gives the same list.
    std::vector<std::int64_t> batchConfirmIDs;
    std::vector<std::int64_t> recommendedDeleteIDs;
    std::vector<std::int64_t> remainingAfterRecommendedIDs;
    // Kept as a double, so fractions of a minute survive; operator== compares it exactly.
    double remainingAfterRecommendedMinutes = 0;
    std::vector<std::int64_t> likelyLeisureMistakeIDs;
    bool hasRecommendedBatch = false;
    // Unset whenever hasRecommendedBatch is false, because the page model's recommendedTitle()
    // returns nothing then.
    std::optional<QString> recommendedTitle;
    // This and the next two come from one health reading; without a reading all three stay unset.
    std::optional<QString> healthAppName;
    std::optional<std::int64_t> healthIdleSec;
    std::optional<bool> healthAccessibilityTrusted;
    // Set together with the start below, from the offscreen context that is current when the
    // snapshot is made. The start is text in the same form as checkedAt.
    std::optional<QString> offscreenContextAppName;
    std::optional<QString> offscreenContextStart;

    static auto jsonFields()
    {
        using T = TimePendingPromptSheetDebugSnapshot;
        return json::fields(json::field("checkedAt", &T::checkedAt),
                          json::field("scope", &T::scope),
                          json::field("totalEntries", &T::totalEntries),
                          json::field("todayEntries", &T::todayEntries),
                          json::field("historicalEntries", &T::historicalEntries),
                          json::field("visibleTodayItems", &T::visibleTodayItems),
                          json::field("visibleHistoricalItems", &T::visibleHistoricalItems),
                          json::field("batchConfirmIDs", &T::batchConfirmIDs),
                          json::field("recommendedDeleteIDs", &T::recommendedDeleteIDs),
                          json::field("remainingAfterRecommendedIDs", &T::remainingAfterRecommendedIDs),
                          json::field("remainingAfterRecommendedMinutes", &T::remainingAfterRecommendedMinutes),
                          json::field("likelyLeisureMistakeIDs", &T::likelyLeisureMistakeIDs),
                          json::field("hasRecommendedBatch", &T::hasRecommendedBatch),
                          json::field("recommendedTitle", &T::recommendedTitle),
                          json::field("healthAppName", &T::healthAppName),
                          json::field("healthIdleSec", &T::healthIdleSec),
                          json::field("healthAccessibilityTrusted", &T::healthAccessibilityTrusted),
                          json::field("offscreenContextAppName", &T::offscreenContextAppName),
                          json::field("offscreenContextStart", &T::offscreenContextStart));
    }
    bool operator==(const TimePendingPromptSheetDebugSnapshot&) const = default;
};

// Pairs with the DEFINE lines in the .cpp; a further record needs a line in both places.
KOVALT_JSON_CODEC_EXTERN(TimePendingPromptDebugSnapshot);
KOVALT_JSON_CODEC_EXTERN(TimePendingPromptSheetDebugSnapshot);

} // namespace kovalt
