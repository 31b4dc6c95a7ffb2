// SPDX-License-Identifier: MIT
// The two-click deletions the queue's header and the prompt sheet's batch row share: which show,
// their faces and their arming, over sets the test chooses.
#include "app/time/review/TimeBatchDeletions.h"
#include "app/time/review/TimeReviewGroupActions.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ReviewModelFixtures.h"

#include <gtest/gtest.h>

#include <map>

namespace kovalt::test {
namespace {

using Deletion = TimeBatchDeletion;

// Supplies the deletion row with sets held in a map, so a test decides directly what each kind
// contains. Arming is kept by the host under a key and not in the row. The members are declared in
// the order they depend on each other: the host takes the clock's address, and the actions take
// the host and the store.
class TimeBatchDeletionsTest : public ::testing::Test {
protected:
    TimeBatchDeletionsTest() { clock.set(reviewMorning()); }

    TimeBatchDeletions deletions(std::vector<Deletion> kinds)
    {
        // The explicit return type makes the lambda hand out a reference to the fixture's own
        // vector instead of a copy. The row reads it again on each buttons() call, so a later
        // give() shows up in an existing row.
        return TimeBatchDeletions(std::move(kinds), [this](Deletion kind) -> const std::vector<TimeEntry>& {
            return sets[kind];
        }, actions);
    }
    // Replaces the set rather than adding to it. The entries differ only in their ids, since the
    // map key alone decides the kind.
    void give(Deletion kind, std::vector<std::int64_t> ids)
    {
        sets[kind].clear();
        for (const std::int64_t id : ids)
            sets[kind].push_back(seg(id, "2026-03-09", "09:00", "09:05", "loginwindow", 5));
    }

    TestClock clock;
    TimeStore store;
    TimeConfirmQueueModel host{&clock};
    TimeReviewGroupActions actions{host, store};
    std::map<Deletion, std::vector<TimeEntry>> sets{{Deletion::Duplicates, {}},     {Deletion::OffscreenNoise, {}},
                                                {Deletion::ShortOffscreen, {}}, {Deletion::System, {}},
                                                {Deletion::LongOffscreen, {}}};
};

TEST_F(TimeBatchDeletionsTest, EachKindShowsItsFaceAndArmsOnItsFirstPress)
{
    struct Case {
        Deletion kind;
        const char* key;
        const char* text;
        const char* symbol;
        const char* help;
        const char* armedHelp;
    };
    const Case cases[] = {
        {Deletion::Duplicates, "duplicate-9-10", "删除重复 2 段", "doc.on.doc", "准备批量删除重复采集段",
         "再次点击会删除这些重复采集段"},
        {Deletion::OffscreenNoise, "offscreen-noise-9-10", "删除离屏噪声 2 段", "moon.zzz",
         "准备批量删除旧采集器留下的离屏噪声", "再次点击会删除这些离屏噪声"},
        {Deletion::ShortOffscreen, "short-offscreen-9-10", "删除短离屏 2 段", "timer",
         "准备批量删除 15 分钟以内的单独离屏样本", "再次点击会删除这些短离屏样本"},
        {Deletion::System, "system-9-10", "删除系统 2 段", "trash", "准备批量删除系统样本", "再次点击会删除这些系统样本"},
        {Deletion::LongOffscreen, "long-offscreen-9-10", "删除长离屏 2 段", "moon.zzz", "准备批量删除长离屏样本",
         "再次点击会删除这些长离屏样本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.text).toStdString());
        // Removes what the previous case gave. Leftover noise matters in particular, as it can
        // hide the other off-screen kinds.
        for (auto& [kind, set] : sets)
            set.clear();
        // The ids go in as 10, 9 but the expected keys end in 9-10, so the key must not depend on
        // the order of the entries.
        give(c.kind, {10, 9});
        TimeBatchDeletions row = deletions({c.kind});
        std::vector<TimeBatchDeletionButton> shown = row.buttons();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], (TimeBatchDeletionButton{c.kind, u8(c.key), u8(c.text), u8(c.symbol), u8(c.help), false}));

        // The first press only arms. buttons() returns values, so the list has to be fetched again
        // to see the new face.
        row.press(c.kind);
        shown = row.buttons();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].armed);
        EXPECT_EQ(shown[0].text, u8("确认删除 2 段"));
        EXPECT_EQ(shown[0].tooltip, u8(c.armedHelp));
        EXPECT_TRUE(host.isArmed(u8(c.key)));
    }
}

// While old noise exists, the short and long off-screen deletions are held back; the system
// deletion is not affected.
TEST_F(TimeBatchDeletionsTest, EmptySetsHideAndOffscreenSamplesWaitForTheOldNoise)
{
    const std::vector<Deletion> all{Deletion::Duplicates, Deletion::OffscreenNoise, Deletion::ShortOffscreen, Deletion::System,
                                Deletion::LongOffscreen};
    const auto kindsShown = [&](const std::vector<Deletion>& offered) {
        std::vector<Deletion> out;
        TimeBatchDeletions row = deletions(offered);
        for (const TimeBatchDeletionButton& b : row.buttons())
            out.push_back(b.kind);
        return out;
    };
    give(Deletion::ShortOffscreen, {1});
    give(Deletion::System, {2});
    give(Deletion::LongOffscreen, {3});
    EXPECT_EQ(kindsShown(all), (std::vector<Deletion>{Deletion::ShortOffscreen, Deletion::System, Deletion::LongOffscreen}));
    // One noise entry is enough: ids 1 and 3 are still in their sets, yet their buttons disappear
    // and only noise and system remain.
    give(Deletion::OffscreenNoise, {4});
    EXPECT_EQ(kindsShown(all), (std::vector<Deletion>{Deletion::OffscreenNoise, Deletion::System}));
    // This set is not empty, so its absence below can only come from the kind not being offered.
    give(Deletion::Duplicates, {5});
    EXPECT_EQ(kindsShown({Deletion::OffscreenNoise, Deletion::System}), (std::vector<Deletion>{Deletion::OffscreenNoise, Deletion::System}))
        << "a host shows only the kinds it offers";
}

TEST_F(TimeBatchDeletionsTest, AChangedSetDisarmsAndABusyHostIgnoresPresses)
{
    give(Deletion::System, {1, 2});
    TimeBatchDeletions row = deletions({Deletion::System});
    row.press(Deletion::System);
    ASSERT_TRUE(row.buttons().at(0).armed);
    // The key changes from system-1-2 to system-1-2-3, so the armed key no longer matches and the
    // confirmation cannot carry over to an entry the user had not seen.
    give(Deletion::System, {1, 2, 3});
    EXPECT_FALSE(row.buttons().at(0).armed) << "another set, another key";
    EXPECT_EQ(row.buttons().at(0).text, u8("删除系统 3 段"));

    // Marks the host as busy. The button is unarmed at this point, so a press that got through
    // would arm it and fail the check below.
    ASSERT_TRUE(host.beginGroupAction());
    row.press(Deletion::System);
    EXPECT_FALSE(row.buttons().at(0).armed);
    host.endGroupAction();
}

} // namespace
} // namespace kovalt::test
