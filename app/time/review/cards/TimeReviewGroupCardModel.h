// SPDX-License-Identifier: MIT
// What the five review group cards show and which buttons they offer: titles, the time line, the
// note and two-click keys, the fixed choice tables, the suggestion texts and the leisure card's
// likely mistakes with their hint and delete button. QtCore only; views colour the dimensions.
#pragma once

#include "app/time/review/TimeReviewHost.h"
#include "core/time/TimeReviewGroups.h"

#include <optional>
#include <vector>

namespace kovalt {

//! One fixed choice of a group card. The category ids are the backend's, sent without a look-up.
struct TimeReviewGroupChoice {
    QString label;
    std::optional<std::int64_t> categoryId; //!< none on the leisure card: it keeps the group's category
    QString dim;                            //!< the value dimension that colours the button
    std::optional<QString> restQuality;     //!< none sends no rest quality

    //! 工作 学习 学校 家庭 杂务 社交.
    static const std::vector<TimeReviewGroupChoice>& messaging();
    //! 工作 学习 学校 杂务 社交 主动休息 没忍住.
    static const std::vector<TimeReviewGroupChoice>& activity();
    //! 没忍住 主动休息 只确认.
    static const std::vector<TimeReviewGroupChoice>& leisure();
};

//! "2026-03-02 · 00:10 – 07:15 · 7h5m" with the date, "12:05 – 12:50 · 45m" without; "?" stands
//! for a missing date, start and end; the end is the last segment's end, else its start.
QString reviewGroupTimeLine(const std::vector<TimeEntry>& entries, bool showsDate);

// Titles: "相邻离屏 3 段", "微信 待判断 3 段", "Safari 连续活动 4 段", "抖音 消遣待判断 3 段", "混合 零碎记录 5 段".
QString offscreenGroupTitle(const std::vector<TimeEntry>& entries);
QString messagingGroupTitle(const TimeAmbiguousMessagingGroup& group);
QString activityGroupTitle(const TimeActivityReviewGroup& group);
QString leisureGroupTitle(const TimeLeisureReviewGroup& group);
QString shortGroupTitle(const TimeShortReviewGroup& group);

// Keys: notes and two-click deletions.
QString offscreenNoteKey(const std::vector<TimeEntry>& entries);
QString offscreenDeleteKey(const std::vector<TimeEntry>& entries);
inline QString messagingNoteKey(const TimeAmbiguousMessagingGroup& g) { return QStringLiteral("messaging-") + g.id; }
QString messagingDeleteKey(const TimeAmbiguousMessagingGroup& group);
inline QString activityNoteKey(const TimeActivityReviewGroup& g) { return QStringLiteral("activity-") + g.id; }
QString activityDeleteKey(const TimeActivityReviewGroup& group);
inline QString leisureNoteKey(const TimeLeisureReviewGroup& g) { return QStringLiteral("leisure-") + g.id; }
inline QString shortNoteKey(const TimeShortReviewGroup& g) { return QStringLiteral("short-") + g.id; }

//! The continuous-activity card's suggestion: the group's category unless its dimension is "消遣".
std::optional<TimeCategory> activitySuggestion(const TimeActivityReviewGroup& group);
//! The dimension that colours the suggestion: its own, or "应付" without one.
QString activitySuggestionDim(const TimeCategory& category);

//! "每段小于 5 分钟，合并成一项处理。" and "学习 · 推进" ("学习 · 待确认" without a dimension), or
//! "只合并，不改分类" without a suggestion.
QString shortExplanation(const TimeShortReviewGroup& group);
//! "确认建议" with a suggestion, "确认合并" without.
QString shortMainTitle(const TimeShortReviewGroup& group);

//! The group's segments recorded while the user is away with its application in front.
std::vector<TimeEntry> leisureMistakeEntries(const TimeReviewHost& host, const TimeLeisureReviewGroup& group);
//! The hint over `mistakes` of `entries` segments after `idleSec` away. The sheet drops the away
//! time when it has none; the queue counts it as 0.
std::optional<QString> leisureMistakeHint(TimeReviewHost::Kind kind, std::size_t mistakes, std::size_t entries,
                                          std::optional<std::int64_t> idleSec);
std::optional<QString> leisureMistakeHint(const TimeReviewHost& host, const TimeLeisureReviewGroup& group);

//! The leisure card's delete button, or none.
struct TimeLeisureDeleteButton {
    QString idleText; //!< "删误采 2" or "误记整组"
    QString key;
    QString tooltip;
    QString armedTooltip;
    std::vector<TimeEntry> entries; //!< what the second click deletes
};
std::optional<TimeLeisureDeleteButton> leisureDeleteButton(const TimeLeisureReviewGroup& group,
                                                           const std::vector<TimeEntry>& mistakes);

} // namespace kovalt
