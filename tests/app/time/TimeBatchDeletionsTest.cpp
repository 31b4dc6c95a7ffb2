// SPDX-License-Identifier: MIT
// The two-click deletions the queue's header and the prompt sheet's batch row share: which show,
// their faces and their arming, over sets the test chooses.
#include "app/time/review/TimeBatchDeletions.h"
#include "app/time/review/TimeConfirmQueueModel.h"
#include "app/time/review/TimeReviewGroupActions.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ReviewModelFixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace kovalt::test {
namespace {

using Kind = TimeBatchDeletion;

class TimeBatchDeletionsTest : public ::testing::Test {
protected:
    TimeBatchDeletionsTest() { clock.set(reviewMorning()); }

    TimeBatchDeletions deletions(std::vector<Kind> kinds)
    {
        return TimeBatchDeletions(std::move(kinds), [this](Kind kind) -> const std::vector<TimeEntry>& {
            return sets[kind];
        }, actions);
    }
    void give(Kind kind, std::vector<std::int64_t> ids)
    {
        sets[kind].clear();
        for (const std::int64_t id : ids)
            sets[kind].push_back(seg(id, "2026-03-09", "09:00", "09:05", "loginwindow", 5));
    }

    TestClock clock;
    TimeStore store;
    TimeConfirmQueueModel host{&clock};
    TimeReviewGroupActions actions{host, store};
    std::map<Kind, std::vector<TimeEntry>> sets{{Kind::Duplicates, {}},     {Kind::OffscreenNoise, {}},
                                                {Kind::ShortOffscreen, {}}, {Kind::System, {}},
                                                {Kind::LongOffscreen, {}}};
};

TEST_F(TimeBatchDeletionsTest, EachKindShowsItsFaceAndArmsOnItsFirstPress)
{
    struct Case {
        Kind kind;
        const char* key;
        const char* text;
        const char* symbol;
        const char* help;
        const char* armedHelp;
    };
    const Case cases[] = {
        {Kind::Duplicates, "duplicate-9-10", "删除重复 2 段", "doc.on.doc", "准备批量删除重复采集段",
         "再次点击会删除这些重复采集段"},
        {Kind::OffscreenNoise, "offscreen-noise-9-10", "删除离屏噪声 2 段", "moon.zzz",
         "准备批量删除旧采集器留下的离屏噪声", "再次点击会删除这些离屏噪声"},
        {Kind::ShortOffscreen, "short-offscreen-9-10", "删除短离屏 2 段", "timer",
         "准备批量删除 15 分钟以内的单独离屏样本", "再次点击会删除这些短离屏样本"},
        {Kind::System, "system-9-10", "删除系统 2 段", "trash", "准备批量删除系统样本", "再次点击会删除这些系统样本"},
        {Kind::LongOffscreen, "long-offscreen-9-10", "删除长离屏 2 段", "moon.zzz", "准备批量删除长离屏样本",
         "再次点击会删除这些长离屏样本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.text).toStdString());
        for (auto& [kind, set] : sets)
            set.clear();
        give(c.kind, {10, 9});
        TimeBatchDeletions row = deletions({c.kind});
        std::vector<TimeBatchDeletionButton> shown = row.buttons();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], (TimeBatchDeletionButton{c.kind, u8(c.key), u8(c.text), u8(c.symbol), u8(c.help), false}));

        row.press(c.kind);
        shown = row.buttons();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].armed);
        EXPECT_EQ(shown[0].text, u8("确认删除 2 段"));
        EXPECT_EQ(shown[0].tooltip, u8(c.armedHelp));
        EXPECT_TRUE(host.isArmed(u8(c.key)));
    }
}

TEST_F(TimeBatchDeletionsTest, EmptySetsHideAndOffscreenSamplesWaitForTheOldNoise)
{
    const std::vector<Kind> all{Kind::Duplicates, Kind::OffscreenNoise, Kind::ShortOffscreen, Kind::System,
                                Kind::LongOffscreen};
    const auto kindsShown = [&](const std::vector<Kind>& offered) {
        std::vector<Kind> out;
        TimeBatchDeletions row = deletions(offered);
        for (const TimeBatchDeletionButton& b : row.buttons())
            out.push_back(b.kind);
        return out;
    };
    give(Kind::ShortOffscreen, {1});
    give(Kind::System, {2});
    give(Kind::LongOffscreen, {3});
    EXPECT_EQ(kindsShown(all), (std::vector<Kind>{Kind::ShortOffscreen, Kind::System, Kind::LongOffscreen}));
    give(Kind::OffscreenNoise, {4});
    EXPECT_EQ(kindsShown(all), (std::vector<Kind>{Kind::OffscreenNoise, Kind::System}));
    give(Kind::Duplicates, {5});
    EXPECT_EQ(kindsShown({Kind::OffscreenNoise, Kind::System}), (std::vector<Kind>{Kind::OffscreenNoise, Kind::System}))
        << "a host shows only the kinds it offers";
}

TEST_F(TimeBatchDeletionsTest, AChangedSetDisarmsAndABusyHostIgnoresPresses)
{
    give(Kind::System, {1, 2});
    TimeBatchDeletions row = deletions({Kind::System});
    row.press(Kind::System);
    ASSERT_TRUE(row.buttons().at(0).armed);
    give(Kind::System, {1, 2, 3});
    EXPECT_FALSE(row.buttons().at(0).armed) << "another set, another key";
    EXPECT_EQ(row.buttons().at(0).text, u8("删除系统 3 段"));

    ASSERT_TRUE(host.beginGroupAction());
    row.press(Kind::System);
    EXPECT_FALSE(row.buttons().at(0).armed);
    host.endGroupAction();
}

} // namespace
} // namespace kovalt::test
