// SPDX-License-Identifier: MIT
#include "core/time/TimeOffscreenQuickLabels.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Checks the fixed quick labels for time away from the screen: their order in the single-entry and
// batch lists, and the lookup from a text to its category id. This helper reduces a label list to
// its activity texts, so that a comparison covers both content and order.
QStringList texts(const std::vector<TimeOffscreenQuickLabel>& labels)
{
    QStringList out;
    for (const auto& l : labels)
        out << l.activity;
    return out;
}

TEST(TimeOffscreenQuickLabels, ListsInButtonOrder)
{
    EXPECT_EQ(texts(TimeOffscreenQuickLabel::singleEntryLabels()),
              (QStringList{"休息", "吃饭", "通勤", "做饭", "家务", "运动", "洗漱", "睡觉"}));
    // The batch list keeps the same order but leaves out "休息" and "运动".
    EXPECT_EQ(texts(TimeOffscreenQuickLabel::batchLabels()), (QStringList{"吃饭", "通勤", "做饭", "家务", "洗漱", "睡觉"}));
    // Sleep has no category of its own; it shares the one of rest, which is why both give 6 below.
    EXPECT_EQ(TimeOffscreenQuickLabel::sleep.categoryId, TimeOffscreenQuickLabel::rest.categoryId);
}

TEST(TimeOffscreenQuickLabels, LookupNeedsTheWholeExactText)
{
    // An empty id means no match. A space before or after the text is enough to miss, as is a
    // longer text that begins with a label.
    const struct {
        QString text;
        std::optional<std::int64_t> id;
    } cases[] = {
        {QStringLiteral("运动"), 8},      {QStringLiteral("休息"), 6},      {QStringLiteral("睡觉"), 6},
        {QStringLiteral("洗漱"), 13},     {QStringLiteral(" 吃饭"), {}},    {QStringLiteral("吃饭 "), {}},
        {QString(), {}},                  {QStringLiteral("吃饭和散步"), {}}, {QStringLiteral("发呆"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeOffscreenQuickLabel::categoryIdFor(c.text), c.id) << c.text.toStdString();
}

} // namespace
} // namespace kovalt::test
