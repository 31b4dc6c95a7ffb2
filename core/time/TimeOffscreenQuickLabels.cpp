// SPDX-License-Identifier: MIT
#include "core/time/TimeOffscreenQuickLabels.h"

namespace kovalt {

// Holds the preset labels for away time as shared constants, each pairing a text with a backend
// category id, and lists them for single entries and for runs. Different texts may share a
// category, as rest and sleep both do with 6, so the text identifies a preset.
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::rest{QStringLiteral("休息"), 6};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::meal{QStringLiteral("吃饭"), 3};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::commute{QStringLiteral("通勤"), 9};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::cooking{QStringLiteral("做饭"), 12};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::housework{QStringLiteral("家务"), 4};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::exercise{QStringLiteral("运动"), 8};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::hygiene{QStringLiteral("洗漱"), 13};
const TimeOffscreenQuickLabel TimeOffscreenQuickLabel::sleep{QStringLiteral("睡觉"), 6};

const std::vector<TimeOffscreenQuickLabel>& TimeOffscreenQuickLabel::singleEntryLabels()
{
    static const std::vector<TimeOffscreenQuickLabel> labels{rest, meal, commute, cooking, housework, exercise, hygiene, sleep};
    return labels;
}

const std::vector<TimeOffscreenQuickLabel>& TimeOffscreenQuickLabel::batchLabels()
{
    // Leaves out rest and exercise, which singleEntryLabels() offers.
    static const std::vector<TimeOffscreenQuickLabel> labels{meal, commute, cooking, housework, hygiene, sleep};
    return labels;
}

std::optional<std::int64_t> TimeOffscreenQuickLabel::categoryIdFor(const QString& activity)
{
    // Both sides are brought to NFC, so composed and decomposed spellings of a text compare equal.
    // Spaces are kept: "睡觉" gives 6, "睡觉 " gives none.
    const QString typed = activity.normalized(QString::NormalizationForm_C);
    for (const TimeOffscreenQuickLabel& label : singleEntryLabels())
        if (label.activity.normalized(QString::NormalizationForm_C) == typed)
            return label.categoryId;
    return std::nullopt;
}

} // namespace kovalt
