// SPDX-License-Identifier: MIT
// The pending-time prompt sheet: its diagnostic records as JSON, its texts and lines as tables of
// named cases, its batch row, recommended batch, categories and health against a scripted server,
// and the sheet the time shell's banner opens over the stand-in's demo owner, with light and dark
// grabs of its states.
// Waits are bounded for a shard under the sanitizers beside others on two busy cores, where work
// takes many times what it takes on a quiet machine.
#include "app/time/capture/TimeCaptureHealthPoll.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Motion.h"
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/review/prompt/TimePendingPromptSheet.h"
#include "app/time/review/prompt/TimePendingPromptSnapshots.h"
#include "core/appstate/AppState.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimePendingPromptMemoryStore.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kovalt::test {
namespace {

using PromptScope = TimePendingPromptSheetPageModel::PromptScope;

// Text that is no JSON object gives an empty list, so a broken record fails the key comparison
// instead of stopping the test.
QStringList sheetJsonKeys(const QByteArray& json)
{
    QStringList keys = QJsonDocument::fromJson(json).object().keys();
    keys.sort();
    return keys;
}

// Sorted the same way as the keys read from a record, so the two lists can be compared whole and a
// missing key and an extra one both show.
QStringList sortedKeys(std::initializer_list<const char*> names)
{
    QStringList keys;
    for (const char* n : names)
        keys << QString::fromLatin1(n);
    keys.sort();
    return keys;
}

// Written on every refresh, whatever its outcome. At namespace scope the array behind the list
// lives as long as the list itself, so it can be used in any test.
const std::initializer_list<const char*> kWatcherRequired = {
    "checkedAt", "pendingCount", "pendingIDs", "attentionCount", "visibleAttentionCount",
    "duplicateCount", "newIDs", "action", "canPresentPromptSheet", "isShowingPrompt"};
// The thirteen keys each sheet record has, even with no health reading and no batch. Counts and id
// lists left at their defaults are written too.
const std::initializer_list<const char*> kSheetRequired = {
    "checkedAt", "scope", "totalEntries", "todayEntries", "historicalEntries", "visibleTodayItems",
    "visibleHistoricalItems", "batchConfirmIDs", "recommendedDeleteIDs", "remainingAfterRecommendedIDs",
    "remainingAfterRecommendedMinutes", "likelyLeisureMistakeIDs", "hasRecommendedBatch"};

// Sorted once more after joining, because two sorted lists put end to end are not one sorted list.
QStringList requiredPlus(std::initializer_list<const char*> required, std::initializer_list<const char*> extra)
{
    QStringList keys = sortedKeys(required) + sortedKeys(extra);
    keys.sort();
    return keys;
}

// ---- the two records as JSON -------------------------------------------------------------------

TEST(TimePromptSheetSnapshots, EachRecordWritesExactlyItsKeys)
{
    // Two texts are set and the rest keeps its defaults, so the eight other keys appear because
    // they are required, not because they were filled in.
    TimePendingPromptDebugSnapshot refresh;
    refresh.checkedAt = QStringLiteral("2026-03-04T05:06:07Z");
    refresh.action = QStringLiteral("none");
    TimePendingPromptDebugSnapshot failed = refresh;
    failed.action = QStringLiteral("error");
    failed.error = QStringLiteral("transport(timedOut)");
    failed.windowState = QStringLiteral("hidden");
    // Both flags are set to false on purpose: a flag that holds false has to be written, while a
    // flag that was never set leaves no key.
    TimePendingPromptDebugSnapshot presented = refresh;
    presented.windowPresented = false;
    presented.windowRefocused = false;

    TimePendingPromptSheetDebugSnapshot bare;
    bare.checkedAt = QStringLiteral("2026-03-04T05:06:07Z");
    bare.scope = QStringLiteral("today");
    // Starts from the bare record and fills the six optional fields, among them an idle time of 0
    // and a permission of false, the values easiest to mistake for absent ones.
    TimePendingPromptSheetDebugSnapshot full = bare;
    full.recommendedTitle = u8("推荐：确认 5 + 删重复 2");
    full.healthAppName = QStringLiteral("Xcode");
    full.healthIdleSec = 0;
    full.healthAccessibilityTrusted = false;
    full.offscreenContextAppName = QStringLiteral("Safari");
    full.offscreenContextStart = QStringLiteral("2026-03-04T04:36:07Z");

    struct Case {
        const char* name;
        QByteArray json;
        QStringList keys;
    };
    const Case cases[] = {
        {"watcher refresh: the ten required keys alone", encode(refresh), sortedKeys(kWatcherRequired)},
        {"watcher error with its text and window state", encode(failed),
         requiredPlus(kWatcherRequired, {"error", "windowState"})},
        {"watcher presentation whose window stayed down", encode(presented),
         requiredPlus(kWatcherRequired, {"windowPresented", "windowRefocused"})},
        {"sheet without health, context or batch", encode(bare), sortedKeys(kSheetRequired)},
        {"sheet with every optional key", encode(full),
         requiredPlus(kSheetRequired, {"recommendedTitle", "healthAppName", "healthIdleSec", "healthAccessibilityTrusted",
                                       "offscreenContextAppName", "offscreenContextStart"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sheetJsonKeys(c.json), c.keys) << c.name;
        EXPECT_FALSE(c.json.contains("null")) << c.name << ": absent values are left out, never null";
    }
    // Zero and false are values, not absences.
    const QJsonObject written = QJsonDocument::fromJson(encode(full)).object();
    // The fallback of -1 would show for a missing key or a value that is no number, so 0 here is a
    // zero that was really written.
    EXPECT_EQ(written.value(QStringLiteral("healthIdleSec")).toInt(-1), 0);
    EXPECT_TRUE(written.value(QStringLiteral("healthAccessibilityTrusted")).isBool());
    EXPECT_TRUE(QJsonDocument::fromJson(encode(presented)).object().value(QStringLiteral("windowPresented")).isBool());
}

// Counts must come out as whole numbers, minutes with their fraction and ids as an array. A list
// with no ids is still an array and is not left out.
TEST(TimePromptSheetSnapshots, NumbersAndListsKeepTheirJsonTypes)
{
    TimePendingPromptSheetDebugSnapshot snap;
    snap.checkedAt = QStringLiteral("2026-03-04T05:06:07Z");
    snap.scope = QStringLiteral("history");
    snap.totalEntries = 7;
    snap.batchConfirmIDs = {3, 9, 12};
    snap.remainingAfterRecommendedMinutes = 42.5;
    const QJsonObject o = QJsonDocument::fromJson(encode(snap)).object();
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("remainingAfterRecommendedMinutes")).toDouble(), 42.5);
    EXPECT_EQ(o.value(QStringLiteral("totalEntries")).toInt(), 7);
    EXPECT_EQ(o.value(QStringLiteral("batchConfirmIDs")).toVariant().toList(), (QVariantList{3, 9, 12}));
    EXPECT_TRUE(o.value(QStringLiteral("recommendedDeleteIDs")).isArray());
    EXPECT_EQ(decode<TimePendingPromptSheetDebugSnapshot>(encode(snap)), snap) << "a record reads back as written";
}

TEST(TimePromptSheetSnapshots, DecodingIsStrictAboutRequiredKeys)
{
    // Left without its closing brace, so that a case can append further keys before closing the
    // object.
    const QByteArray watcher = R"({"checkedAt":"2026-03-04T05:06:07Z","pendingCount":2,"pendingIDs":[4,1],)"
                               R"("attentionCount":1,"visibleAttentionCount":1,"duplicateCount":0,"newIDs":[4],)"
                               R"("action":"none","canPresentPromptSheet":true,"isShowingPrompt":false)";
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // QByteArray::replace changes the array it is called on, so the cases that alter a key work on
    // a copy and leave the shared text whole.
    const Case cases[] = {
        {"the required keys alone", watcher + "}", true},
        {"missing checkedAt",
         QByteArray(watcher).replace(R"("checkedAt":"2026-03-04T05:06:07Z",)", "") + "}", false},
        {"null error reads as none", watcher + R"(,"error":null})", true},
        {"an unknown key is ignored", watcher + R"(,"build":"1.2"})", true},
        {"a count as text", QByteArray(watcher).replace(R"("pendingCount":2)", R"("pendingCount":"2")") + "}", false},
        {"a fractional count", QByteArray(watcher).replace(R"("pendingCount":2)", R"("pendingCount":2.5)") + "}", false},
        {"a required key null", QByteArray(watcher).replace(R"("action":"none")", R"("action":null)") + "}", false},
        {"an optional key of another type", watcher + R"(,"windowPresented":"yes"})", false},
        {"keys matched with their case", QByteArray(watcher).replace("checkedAt", "CheckedAt") + "}", false},
    };
    for (const Case& c : cases) {
        std::optional<TimePendingPromptDebugSnapshot> read;
        // A refused record throws, which leaves the optional empty. Only DecodeError is caught, so
        // a failure of another kind still fails the test.
        try {
            read = decode<TimePendingPromptDebugSnapshot>(c.json);
        } catch (const DecodeError&) {
        }
        EXPECT_EQ(read.has_value(), c.decodes) << c.name;
        if (read) {
            EXPECT_FALSE(read->error) << c.name;
            EXPECT_EQ(read->pendingIDs, (std::vector<std::int64_t>{4, 1})) << c.name << ": ids keep their order";
        }
    }
}

// Melbourne is eleven hours ahead in March, so 16:06:07 becomes 05:06:07. The 845 milliseconds are
// cut off; rounding would give 05:06:08.
TEST(TimePromptSheetSnapshots, TimesAreUtcWholeSecondsWithZ)
{
    const QDateTime melbourneMorning = melbourne("2026-03-04", "16:06:07").addMSecs(845);
    EXPECT_EQ(promptSnapshotTime(melbourneMorning), QStringLiteral("2026-03-04T05:06:07Z"));
}

// ---- the sheet over a scripted server -----------------------------------------------------------

constexpr const char* kSheetToday = "2025-03-12";
// Any date other than today's belongs to the history scope, so one day back is enough.
constexpr const char* kSheetYesterday = "2025-03-11";

// The length is handed over beside the two times, so a fixture has to keep them in step: 10:00 to
// 11:05 goes with 65.
TimeEntry sheetSeg(std::int64_t id, const char* date, const char* start, const char* end, const char* name,
                   double minutes)
{
    return withSource(seg(id, date, start, end, name, minutes), "tarnix");
}

//! Segment 5 of today sent four times (12, 15 and 40 are its replays) and one more of 30 minutes.
std::vector<TimeEntry> duplicateFixture()
{
    // The replays are listed as 40, 12, 15, out of id order, so a key or a request list that comes
    // out sorted was sorted by the code. Segment 5 has the lowest id and is the one kept. Once the
    // replays are gone, 65 and 30 minutes remain, shown as 1h35m.
    return {sheetSeg(5, kSheetToday, "10:00", "11:05", "Xcode", 65), sheetSeg(40, kSheetToday, "10:00", "11:05", "Xcode", 65),
            sheetSeg(12, kSheetToday, "10:00", "11:05", "Xcode", 65), sheetSeg(15, kSheetToday, "10:00", "11:05", "Xcode", 65),
            sheetSeg(7, kSheetToday, "12:00", "12:30", "Notes", 30)};
}

//! Eight segments of a learned habit, three replays of the first, and four nobody can guess.
std::vector<TimeEntry> recommendedFixture()
{
    std::vector<TimeEntry> entries;
    for (int i = 0; i < 8; ++i) {
        // Starts lie 20 minutes apart and each segment lasts 15, so none of the eight overlap; the
        // last runs from 10:20 to 10:35. The byte arrays are locals because the pointers taken
        // from them must stay valid during the call.
        const QByteArray start = QTime(8, 0).addSecs(i * 20 * 60).toString(QStringLiteral("HH:mm")).toUtf8();
        const QByteArray end = QTime(8, 15).addSecs(i * 20 * 60).toString(QStringLiteral("HH:mm")).toUtf8();
        entries.push_back(withCategory(sheetSeg(1 + i, kSheetToday, start.constData(), end.constData(), "Obsidian", 15), 2));
    }
    // Same times and name as segment 1 but with higher ids, so segment 1 is kept and 50, 51 and 52
    // are the ones to delete.
    for (int i = 0; i < 3; ++i)
        entries.push_back(withCategory(sheetSeg(50 + i, kSheetToday, "08:00", "08:15", "Obsidian", 15), 2));
    // These four have no category and stay for a person to judge. Their lengths of 10, 10, 10 and
    // 5 minutes are the 35m in the notice after the batch.
    entries.push_back(sheetSeg(60, kSheetToday, "11:00", "11:10", "Qorvex", 10));
    entries.push_back(sheetSeg(61, kSheetToday, "11:30", "11:40", "Tandrel", 10));
    entries.push_back(sheetSeg(62, kSheetToday, "12:00", "12:10", "Mirelo", 10));
    entries.push_back(sheetSeg(63, kSheetToday, "12:30", "12:35", "Zubique", 5));
    return entries;
}

//! Clicks the pending banner and waits for the sheet it opens.
QDialog* openPromptDialog(TimeSectionShell& shell)
{
    // The banner must be there already, so the callers first wait until the shell has pending
    // entries.
    QTest::mouseClick(shell.findChild<QWidget*>(QStringLiteral("timePendingPromptBanner")), Qt::LeftButton);
    QDialog* dialog = nullptr;
    // Looked up again on each pass, because the dialog may be made some time after the click.
    const bool shown = waitUntil([&] {
        dialog = shell.findChild<QDialog*>(QStringLiteral("timePendingPromptDialog"));
        return dialog && dialog->isVisible();
    }, std::chrono::milliseconds(5000));
    EXPECT_TRUE(shown) << "the banner opens the sheet";
    // Null after a timeout, which lets the caller's ASSERT end the test before anything is read
    // from a dialog that did not open.
    return shown ? dialog : nullptr;
}

// Puts the page model over a scripted server. A test builds its page from a list of segments,
// presses through the model or the widgets, and then reads the requests, the page's texts and the
// snapshot on disk.
class TimePromptSheetFake : public TimeShellFakeTest {
protected:
    TimePromptSheetFake()
    {
        // Answers whatever a test has not scripted, so confirmations and deletions succeed unless
        // a test names one that fails.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
    }

    // Builds a page and puts it in the place of the last one, which is destroyed. A reference from
    // an earlier call must not be used afterwards. The page has not appeared yet, so it has no
    // health reading and its poll is idle.
    TimePendingPromptSheetPageModel& page(std::vector<TimeEntry> entries,
                                          std::vector<TimeCategory> categories = {cat(2, "学习", "推进")})
    {
        model = std::make_unique<TimePendingPromptSheetPageModel>(app->time(), std::move(entries), std::move(categories),
                                                                  TimePromptSheetOptions{&clock, healthFile()});
        return *model;
    }
    // The paths in the order the requests arrived, counted from the last clearing, so a test can
    // check order and number together.
    std::vector<QByteArray> paths(const QByteArray& method) const
    {
        std::vector<QByteArray> out;
        for (const ReceivedRequest& r : server.requests())
            if (r.method == method)
                out.push_back(r.path);
        return out;
    }
    // Reads back what the page wrote for this account on disk, and gives nothing when no snapshot
    // exists.
    std::optional<TimePendingPromptSheetDebugSnapshot> snapshot() const
    {
        return WidgetCache::loadSync<TimePendingPromptSheetDebugSnapshot>(
            app->time().user().account, QString::fromLatin1(TimePendingPromptSheetDebugSnapshot::kCacheKey));
    }
    // The file is written before the page appears, so the first reading finds it. The wait is
    // needed because the suggestions to confirm depend on that reading.
    void freshReading(TimePendingPromptSheetPageModel& p)
    {
        writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
        p.appear();
        WAIT_TRUE(p.sheet().agentHealth().has_value(), 30000);
    }

    // Destroyed before the members of the base fixture, so the page is gone before the application
    // whose store it uses.
    std::unique_ptr<TimePendingPromptSheetPageModel> model;
};

// The first press arms the button for exactly the ids it shows, the second deletes them one after
// another. Arming is tied to a key made of those ids, so it lapses when the set changes and holds
// again when the set comes back.
TEST_F(TimePromptSheetFake, DuplicateButtonArmsThenDeletesOneAfterAnother)
{
    TimePendingPromptSheetPageModel& p = page(duplicateFixture());
    QSignalSpy changed(&p.sheet(), &TimeReviewHost::handled);
    // The list is handed over twice more further down, yet one signal is expected at the end:
    // setEntries does not count as an edit, the removal after the run does.
    QSignalSpy edited(&p.sheet(), &TimePendingPromptSheetModel::entriesEdited);
    std::vector<TimeBatchDeletionButton> row = p.deletions().buttons();
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].key, QStringLiteral("duplicate-12-15-40"));
    EXPECT_EQ(row[0].text, u8("删除重复 3 段"));
    EXPECT_EQ(row[0].tooltip, u8("准备批量删除重复采集段"));
    EXPECT_TRUE(p.showsBatchRow());

    // An error from before, put there so that its disappearance on arming can be seen.
    p.sheet().setActionError(u8("旧的错误"));
    p.deletions().press(TimeBatchDeletion::Duplicates);
    row = p.deletions().buttons();
    EXPECT_EQ(row[0].text, u8("确认删除 3 段"));
    EXPECT_EQ(row[0].tooltip, u8("再次点击会删除这些重复采集段"));
    EXPECT_FALSE(p.statusError()) << "arming clears the error line";
    EXPECT_TRUE(paths("DELETE").empty()) << "the first click sends nothing";

    // A fourth replay arrives: the button counts it and is no longer armed.
    std::vector<TimeEntry> more = duplicateFixture();
    more.push_back(sheetSeg(41, kSheetToday, "10:00", "11:05", "Xcode", 65));
    // The ids are now 12, 15, 40 and 41, so the key of the armed set no longer matches. A second
    // click could otherwise delete a segment the person was not asked about.
    p.sheet().setEntries(more);
    EXPECT_EQ(p.deletions().buttons().at(0).text, u8("删除重复 4 段"));
    EXPECT_FALSE(p.deletions().buttons().at(0).armed);
    p.sheet().setEntries(duplicateFixture());
    EXPECT_TRUE(p.deletions().buttons().at(0).armed) << "the same ids again match the stored key";

    // Taken before the run, since the list is empty after it. The requests must follow this order
    // one by one.
    std::vector<QByteArray> expected;
    for (const TimeEntry& e : p.sheet().batchSkippableDuplicateSensorReplays())
        expected.push_back("/time/" + QByteArray::number(e.id));
    // Remembered to show below that a run of three deletions raises the version once and not once
    // per segment.
    const std::int64_t version = app->time().directTimeChangeVersion();
    p.deletions().press(TimeBatchDeletion::Duplicates);
    p.deletions().press(TimeBatchDeletion::Duplicates); // ignored while the run goes on
    WAIT_TRUE(!p.sheet().isBatchConfirming(), 30000);
    EXPECT_EQ(paths("DELETE"), expected);
    EXPECT_EQ(idsOf(p.sheet().entries()), (std::vector<std::int64_t>{5, 7}));
    EXPECT_EQ(p.statusNotice(), u8("已删除 3 段；还剩 2 段待判断 · 1h35m"));
    EXPECT_EQ(app->time().directTimeChangeVersion(), version + 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_TRUE(p.deletions().buttons().empty());
}

TEST_F(TimePromptSheetFake, DuplicateDeletionFailures)
{
    struct Case {
        const char* name;
        QByteArray failing;
        std::size_t sent;
        std::size_t left;
        bool notice;
        int versionRise;
    };
    // With the second request failing, two are sent and one segment is gone, so four of five
    // remain. With the first failing, one is sent and all five remain; nothing has changed, so
    // there is neither a notice nor a new version.
    const Case cases[] = {
        {"the second request fails", "second", 2, 4, true, 1},
        {"the first request fails", "first", 1, 5, false, 0},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        TimePendingPromptSheetPageModel& p = page(duplicateFixture());
        // The failing segment is chosen by its place in the model's own order, so the cases hold
        // whichever replay comes first.
        const std::vector<TimeEntry> order = p.sheet().batchSkippableDuplicateSensorReplays();
        const TimeEntry& failing = order.at(c.failing == "first" ? 0 : 1);
        server.on("DELETE", "/time/" + QByteArray::number(failing.id), FakeReply::json(R"({"detail":"locked"})", 500));
        QSignalSpy changed(&p.sheet(), &TimeReviewHost::handled);
        const std::int64_t version = app->time().directTimeChangeVersion();
        p.deletions().press(TimeBatchDeletion::Duplicates);
        p.deletions().press(TimeBatchDeletion::Duplicates);
        WAIT_TRUE(!p.sheet().isBatchConfirming(), 30000);
        EXPECT_EQ(paths("DELETE").size(), c.sent) << c.name << ": nothing after the failure";
        EXPECT_EQ(p.sheet().entries().size(), c.left) << c.name;
        ASSERT_TRUE(p.statusError()) << c.name;
        EXPECT_TRUE(p.statusError()->startsWith(u8("批量删除重复失败："))) << c.name;
        // The model still has the notice for the deletion that succeeded. The page holds it back
        // while there is an error, as the next check shows.
        EXPECT_EQ(p.sheet().batchNotice().has_value(), c.notice) << c.name;
        EXPECT_FALSE(p.statusNotice()) << c.name << ": the error hides the notice";
        EXPECT_EQ(app->time().directTimeChangeVersion(), version + c.versionRise) << c.name;
        EXPECT_EQ(changed.count(), 1) << c.name << ": the host hears of it either way";
        // The run used up the arming, so a retry takes two presses again. The label counts the
        // replays that are left: two after one success, three after none.
        const TimeBatchDeletionButton left = p.deletions().buttons().at(0);
        EXPECT_FALSE(left.armed) << c.name;
        EXPECT_EQ(left.text, u8(c.failing == "first" ? "删除重复 3 段" : "删除重复 2 段")) << c.name;
        // The scripted failure would outlive this turn of the loop, so the route is set back to
        // success for the next case.
        server.on("DELETE", "/time/" + QByteArray::number(failing.id), FakeReply::json(R"({"ok":true})"));
    }
}

TEST_F(TimePromptSheetFake, OffscreenNoiseIsOfferedOnlyForHistory)
{
    // Three offscreen segments of an earlier day and one of today, all 10 minutes long. The
    // history line has to say three, which leaves today's out.
    TimePendingPromptSheetPageModel& p = page({
        sheetSeg(1, "2025-03-10", "01:00", "01:10", "离屏", 10),
        sheetSeg(2, "2025-03-10", "05:00", "05:10", "离屏", 10),
        sheetSeg(3, "2025-03-10", "09:00", "09:10", "离屏", 10),
        sheetSeg(4, kSheetToday, "08:00", "08:10", "离屏", 10),
        sheetSeg(5, kSheetToday, "09:00", "09:40", "Xcode", 40),
    });
    // The kinds in the order of the buttons, so a test can check both which are offered and which
    // comes first.
    const auto kinds = [&p] {
        std::vector<TimeBatchDeletion> out;
        for (const TimeBatchDeletionButton& b : p.deletions().buttons())
            out.push_back(b.kind);
        return out;
    };
    const std::vector<TimeBatchDeletion> today = kinds();
    EXPECT_EQ(std::count(today.begin(), today.end(), TimeBatchDeletion::OffscreenNoise), 0) << "today scope";
    EXPECT_EQ(p.historyBacklogSubtitle(), u8("可先删除离屏噪声 3 段；历史不会混入今天。")) << "named from the today scope too";
    p.setScope(PromptScope::History);
    const std::vector<TimeBatchDeletion> history = kinds();
    EXPECT_EQ(history.front(), TimeBatchDeletion::OffscreenNoise);
    EXPECT_EQ(std::count(history.begin(), history.end(), TimeBatchDeletion::ShortOffscreen), 0)
        << "the newer offscreen classes wait for the noise";
}

TEST_F(TimePromptSheetFake, StaleReadingRecommendsDeletionsOnly)
{
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("stale"), clock.now()));
    // Segments 12 and 15 repeat 5. Segments 8 and 9 carry a category, but a stale reading keeps
    // them out of the batch, so the two deletions are all that is recommended.
    TimePendingPromptSheetPageModel& p = page({sheetSeg(5, kSheetToday, "10:00", "11:05", "Xcode", 65),
                                               sheetSeg(12, kSheetToday, "10:00", "11:05", "Xcode", 65),
                                               sheetSeg(15, kSheetToday, "10:00", "11:05", "Xcode", 65),
                                               withCategory(sheetSeg(8, kSheetToday, "08:00", "08:30", "Obsidian", 30), 2),
                                               withCategory(sheetSeg(9, kSheetToday, "09:00", "09:30", "Obsidian", 30), 2)});
    // Having no reading counts as a reason to warn, just as an old one does, so the warning stands
    // from the moment the page is built.
    EXPECT_TRUE(p.showsHealthWarning()) << "before the first reading";
    p.appear();
    WAIT_TRUE(p.sheet().agentHealth().has_value(), 30000);
    EXPECT_TRUE(p.showsHealthWarning()) << "a stale reading";
    EXPECT_TRUE(p.sheet().batchConfirmableRecent().empty());
    ASSERT_TRUE(p.showsRecommendedCard());
    EXPECT_EQ(p.sheet().recommended().summaryTitle(), u8("推荐先处理 2 段：删重复 2"));
    EXPECT_EQ(p.sheet().recommended().buttonText(false), u8("推荐：删重复 2"));
}

TEST_F(TimePromptSheetFake, RecommendedBatchConfirmsInWavesThenDeletes)
{
    TimePendingPromptSheetPageModel& p = page(recommendedFixture());
    // Without a fresh reading the batch would hold the three deletions alone and there would be no
    // confirmation to put in order.
    freshReading(p);
    ASSERT_EQ(p.sheet().batchConfirmableRecent().size(), 8u);
    ASSERT_EQ(p.sheet().recommended().deletions.size(), 3u);
    QSignalSpy changed(&p.sheet(), &TimeReviewHost::handled);
    const std::int64_t version = app->time().directTimeChangeVersion();

    p.pressRecommended();
    EXPECT_TRUE(p.isRecommendedArmed());
    EXPECT_TRUE(paths("PATCH").empty()) << "the first click only arms";
    p.pressRecommended();
    WAIT_TRUE(!p.sheet().isBatchConfirming(), 30000);

    // Walks the requests in order of arrival and counts confirmations. A deletion seen while fewer
    // than eight have passed would mean that the two steps overlapped.
    std::size_t patches = 0;
    bool deleteBeforeLastPatch = false;
    for (const ReceivedRequest& r : server.requests()) {
        patches += r.method == "PATCH" ? 1 : 0;
        deleteBeforeLastPatch = deleteBeforeLastPatch || (r.method == "DELETE" && patches < 8);
    }
    EXPECT_EQ(patches, 8u);
    EXPECT_EQ(paths("DELETE").size(), 3u);
    EXPECT_FALSE(deleteBeforeLastPatch) << "deletions follow every confirmation";
    // Eight confirmed and three deleted make 11. The four segments without a category remain.
    EXPECT_EQ(p.statusNotice(), u8("已处理推荐 11 段；还剩 4 段人工判断 · 35m"));
    EXPECT_EQ(app->time().directTimeChangeVersion(), version + 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(p.showsRecommendedCard());
}

TEST_F(TimePromptSheetFake, RecommendedConfirmationErrorSendsNoDeletion)
{
    // One confirmation out of the eight is refused, and it falls within the first group sent.
    server.on("PATCH", "/time/3", FakeReply::json(R"({"detail":"conflict"})", 409));
    TimePendingPromptSheetPageModel& p = page(recommendedFixture());
    freshReading(p);
    QSignalSpy changed(&p.sheet(), &TimeReviewHost::handled);
    p.pressRecommended();
    p.pressRecommended();
    WAIT_TRUE(!p.sheet().isBatchConfirming(), 30000);
    // Confirmations go out six at a time. The whole group is sent in spite of the refusal, but the
    // remaining two are not, and neither are the three deletions.
    EXPECT_EQ(paths("PATCH").size(), 6u) << "the first wave alone";
    EXPECT_TRUE(paths("DELETE").empty());
    ASSERT_TRUE(p.statusError());
    EXPECT_TRUE(p.statusError()->startsWith(u8("处理推荐失败："))) << p.statusError()->toStdString();
    // Of 15 segments the five that the server accepted are gone, so ten stay. The refused one is
    // among them and can be tried again.
    EXPECT_EQ(p.sheet().entries().size(), recommendedFixture().size() - 5) << "the five confirmed leave";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TimePromptSheetFake, CategoriesAreLoadedOnlyWhenTheHostGaveNone)
{
    // Fails in both cases, so in the first one the lack of an error could not hide a request: the
    // count below tells them apart.
    server.on("GET", "/time/categories", FakeReply::json(R"({"detail":"boom"})", 500));
    struct Case {
        const char* name;
        std::vector<TimeCategory> given;
        std::size_t requests;
    };
    const Case cases[] = {
        {"given by the host", {cat(2, "学习", "推进")}, 0},
        {"none given, the server fails", {}, 1},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        // Removes the snapshot of the case before, so that finding one after the failed load
        // proves this load wrote it.
        QFile::remove(*WidgetCache::snapshotFile(app->time().user().account,
                                                 QString::fromLatin1(TimePendingPromptSheetDebugSnapshot::kCacheKey)));
        TimePendingPromptSheetPageModel& p = page({sheetSeg(5, kSheetToday, "10:00", "11:05", "Xcode", 65)}, c.given);
        await(p.loadCategoriesIfNeeded());
        std::size_t asked = 0;
        for (const ReceivedRequest& r : server.requests())
            asked += r.path == "/time/categories" ? 1 : 0;
        EXPECT_EQ(asked, c.requests) << c.name;
        EXPECT_TRUE(p.sheet().fetchedCategories().empty()) << c.name;
        EXPECT_FALSE(p.statusError()) << c.name << ": nothing is shown";
        if (c.requests > 0) {
            EXPECT_TRUE(snapshot().has_value()) << c.name << ": the snapshot is written after the failed load";
            EXPECT_TRUE(p.sheet().categoryMap().empty()) << c.name;
        }
    }
}

TEST_F(TimePromptSheetFake, CategoriesFetchedAfterTheCardsWereMadeReachThem)
{
    server.on("GET", "/time/categories", FakeReply::json(R"([{"id":2,"name":"学习","value_dim":"推进"}])"));
    // The segment knows its category by id alone. Name and dimension come with the fetched list,
    // so before that there is nothing to suggest.
    TimeEntry learned = sheetSeg(5, kSheetToday, "10:00", "11:05", "Xcode", 65);
    learned.category_id = 2;
    // No categories from the host: the sheet fetches them once it shows, after its cards exist.
    TimePendingPromptSheetPageModel& p = page({learned}, {});
    TimePendingPromptSheet sheet(p);
    // Found before the sheet is shown, since the cards are made along with it. The guarded pointer
    // would turn null if the card were replaced.
    QPointer<TimeConfirmCard> card = sheet.findChild<TimeConfirmCard*>(QStringLiteral("timeConfirmCard"));
    ASSERT_TRUE(card);
    auto* suggested = card->findChild<QAbstractButton*>(QStringLiteral("timeConfirmSuggestedButton"));
    ASSERT_TRUE(suggested);
    // Asked relative to the card, because the sheet is not on screen yet and nothing in it would
    // count as visible otherwise.
    EXPECT_FALSE(suggested->isVisibleTo(card));

    // Showing the sheet is what starts the fetch.
    sheet.show();
    WAIT_TRUE(!p.sheet().fetchedCategories().empty(), 30000);
    // The fetched categories are put into the existing card. A list rebuilt from scratch would
    // show the same texts but fail this comparison.
    ASSERT_EQ(card.data(), sheet.findChild<TimeConfirmCard*>(QStringLiteral("timeConfirmCard"))) << "the card is kept";
    EXPECT_TRUE(suggested->isVisibleTo(card));
    EXPECT_EQ(suggested->text(), u8("按建议确认：学习  推进"));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("timeConfirmCategoryHintLabel"))->text(), u8("建议：学习 · 推进"));
}

// Cards are made in portions as the list is scrolled down. The test checks that the first portion
// is short, that scrolling brings the rest in the right order, and that cards already made are
// kept throughout.
TEST_F(TimePromptSheetFake, ALongListMakesItsCardsAsItIsScrolledAndKeepsThemInOrder)
{
    constexpr int kEntries = 40;
    std::vector<TimeEntry> many;
    // One segment each half hour from midnight; the last starts at 19:30, so all forty fall on one
    // day. Each has its own name, which keeps them from being grouped or taken for replays.
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray start = QTime(0, 0).addSecs(i * 30 * 60).toString(QStringLiteral("HH:mm")).toUtf8();
        const QByteArray end = QTime(0, 20).addSecs(i * 30 * 60).toString(QStringLiteral("HH:mm")).toUtf8();
        const QByteArray name = "App" + QByteArray::number(i);
        many.push_back(sheetSeg(1 + i, kSheetToday, start.constData(), end.constData(), name.constData(), 20));
    }
    TimePendingPromptSheetPageModel& p = page(many);
    TimePendingPromptSheet sheet(p);
    // A fixed size, so the number of cards that fill the view does not depend on the window's
    // default.
    sheet.resize(TimePendingPromptSheet::kRegularSize);
    sheet.show();
    auto* scroll = sheet.findChild<QScrollArea*>(QStringLiteral("promptQueueScroll"));
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // The cards shown, top to bottom, by the id of their segment.
    const auto shownIDs = [&] {
        // Follows the layout from top to bottom, since findChildren need not give the order on
        // screen. Cards kept but hidden are left out, and so are other widgets in the column.
        std::vector<std::int64_t> ids;
        QLayout* column = scroll->widget()->layout();
        for (int i = 0; i < column->count(); ++i)
            if (auto* card = qobject_cast<TimeConfirmCard*>(column->itemAt(i)->widget()); card && card->isVisibleTo(&sheet))
                ids.push_back(card->model().entry().id);
        return ids;
    };
    // Waits until there is more than one screen to scroll, which shows that the first portion has
    // been laid out.
    WAIT_TRUE(bar->maximum() > scroll->viewport()->height(), 30000);
    const std::vector<std::int64_t> first = shownIDs();
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.size(), std::size_t(kEntries)) << "the sheet opens with what fills it and a screen more";
    EXPECT_LT(int(sheet.findChildren<TimeConfirmCard*>().size()), kEntries) << "the others are not made yet";
    QPointer<TimeConfirmCard> top = sheet.findChildren<TimeConfirmCard*>().front();

    // The comma expression scrolls on every pass of the wait. The maximum grows with each portion
    // of new cards, so a single jump to the end would stop short of the last one.
    WAIT_TRUE((bar->setValue(bar->maximum()), shownIDs().size() == std::size_t(kEntries)), 30000);
    std::vector<std::int64_t> listed;
    for (const TimeEntry& e : p.sheet().visibleTodayEntries())
        listed.push_back(e.id);
    EXPECT_EQ(shownIDs(), listed) << "every segment has its card, in the list's order";
    // The cards of the opening are compared as the start of the full list, so a later portion put
    // in above them would be noticed.
    EXPECT_EQ(std::vector<std::int64_t>(listed.begin(), listed.begin() + first.size()), first) << "the first cards stay first";
    EXPECT_TRUE(top) << "a card made earlier is kept as the list grows";

    // Back to the other scope and again: the list opens short once more, its kept cards hidden.
    p.setScope(PromptScope::History);
    p.setScope(PromptScope::Today);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    // The same short opening as the first time, though all forty cards exist by now; the check for
    // visibility is what leaves the others out.
    EXPECT_EQ(shownIDs(), first);
    EXPECT_TRUE(top);
}

TEST_F(TimePromptSheetFake, HealthReadingsOfThePollsOwnTimerFeedTheRecommendation)
{
    TimePendingPromptSheetPageModel& p = page(recommendedFixture());
    freshReading(p);
    EXPECT_TRUE(p.healthPoll().isRunning());
    EXPECT_FALSE(p.showsHealthWarning());
    EXPECT_EQ(p.sheet().batchConfirmableRecent().size(), 8u);
    ASSERT_TRUE(snapshot());
    EXPECT_EQ(snapshot()->healthAppName, QStringLiteral("Visual Studio Code"));
    // The three replays of segment 1 are not among the ids to confirm; they appear in the title as
    // the part to delete.
    EXPECT_EQ(snapshot()->batchConfirmIDs, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(snapshot()->recommendedTitle, u8("推荐：确认 8 + 删重复 3"));

    // The agent's file goes away: the poll's next pass drops the suggestions, with nobody asking
    // for a reading. The timer is sped up so that the test need not wait its 15 s.
    auto* timer = p.healthPoll().findChild<QTimer*>();
    ASSERT_TRUE(timer && timer->isActive());
    // Setting the interval of an active QTimer restarts it with the new value, so the next pass
    // comes after 20 ms.
    timer->setInterval(20);
    QFile::remove(healthFile());
    WAIT_TRUE(!p.sheet().agentHealth().has_value(), 30000);
    EXPECT_TRUE(p.sheet().batchConfirmableRecent().empty());
    EXPECT_TRUE(p.showsHealthWarning());
    // The snapshot is written again when the reading is lost. If the old one were left, it would
    // go on naming an application nobody has measured.
    const std::optional<TimePendingPromptSheetDebugSnapshot> last = snapshot();
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->healthAppName);
    EXPECT_FALSE(last->healthIdleSec);
    EXPECT_FALSE(last->healthAccessibilityTrusted);
    EXPECT_FALSE(last->offscreenContextStart);

    // The passes go on: the agent writes again and a later pass brings the suggestions back.
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
    WAIT_TRUE(p.sheet().agentHealth().has_value(), 30000);
    EXPECT_EQ(p.sheet().batchConfirmableRecent().size(), 8u);

    // Stops the poll together with its timer. The page still owns both, so the timer can be asked
    // afterwards.
    p.disappear();
    EXPECT_FALSE(p.healthPoll().isRunning());
    EXPECT_FALSE(timer->isActive()) << "no pass once the sheet is gone";
}

TEST_F(TimePromptSheetFake, SnapshotIsTheAccountsOwnPrivateFile)
{
    TimePendingPromptSheetPageModel& p = page(duplicateFixture());
    // Written on request, without the page having appeared, so the record has no health fields and
    // depends on the segments alone.
    p.saveSheetDebugSnapshot();
    const std::optional<QString> file = WidgetCache::snapshotFile(
        app->time().user().account, QString::fromLatin1(TimePendingPromptSheetDebugSnapshot::kCacheKey));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->contains(QStringLiteral("/users/owner/"))) << file->toStdString();
    // Masks out the owner's bits and demands that neither the group nor others may read or write
    // the file.
    EXPECT_EQ(QFileInfo(*file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const std::optional<TimePendingPromptSheetDebugSnapshot> snap = snapshot();
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->scope, QStringLiteral("today"));
    EXPECT_EQ(snap->totalEntries, 5);
    // All five segments count in the total, but the three replays do not count among today's.
    EXPECT_EQ(snap->todayEntries, 2);
    EXPECT_EQ(snap->recommendedDeleteIDs, (std::vector<std::int64_t>{12, 15, 40}));
    EXPECT_EQ(snap->remainingAfterRecommendedIDs, (std::vector<std::int64_t>{5, 7}));
    // Segments 5 and 7 remain, with 65 and 30 minutes.
    EXPECT_DOUBLE_EQ(snap->remainingAfterRecommendedMinutes, 95);
    EXPECT_TRUE(snap->checkedAt.endsWith(QLatin1Char('Z')));
}

TEST_F(TimePromptSheetFake, LinesAndLabels)
{
    // Both segments lie in the past, so today is empty and its title carries no count. History has
    // two segments of 30 and 15 minutes, shown as 45m.
    TimePendingPromptSheetPageModel& p =
        page({sheetSeg(1, kSheetYesterday, "09:00", "09:30", "Keynote", 30),
              sheetSeg(2, kSheetYesterday, "14:00", "14:15", "Pages", 15)});
    EXPECT_EQ(p.scopeTitle(PromptScope::Today), u8("今天"));
    EXPECT_EQ(p.scopeTitle(PromptScope::History), u8("历史 2 段 · 45m"));
    EXPECT_TRUE(p.showsBacklogCard());
    EXPECT_EQ(p.historyBacklogCount(), u8("2 段 · 45m"));
    EXPECT_EQ(p.historyBacklogSubtitle(), u8("来自旧采集逻辑，单独处理，不混入今天。"));
    p.setScope(PromptScope::History);
    EXPECT_FALSE(p.showsBacklogCard()) << "the history scope shows its list alone";

    struct Case {
        const char* name;
        std::optional<QString> error;
        bool removeOne;
        bool showsError;
        bool showsNotice;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, false, false, false},
        {"a notice", std::nullopt, true, false, true},
        {"an error hides the notice", u8("批量删除失败：x"), true, true, false},
    };
    for (const Case& c : cases) {
        // Each page made here replaces the one before, so the reference from the top of the test
        // is not used any more from this point on.
        TimePendingPromptSheetPageModel& q = page({sheetSeg(1, kSheetToday, "09:00", "09:30", "Keynote", 30),
                                                   sheetSeg(2, kSheetToday, "14:00", "14:15", "Pages", 15)});
        if (c.removeOne)
            q.sheet().removeEntries({1}, u8("已删除"));
        // Set after the removal, so the third case has both a notice and an error at once. Passing
        // no error leaves the notice visible.
        q.sheet().setActionError(c.error);
        EXPECT_EQ(q.statusError().has_value(), c.showsError) << c.name;
        EXPECT_EQ(q.statusNotice().has_value(), c.showsNotice) << c.name;
    }

    // An empty list is enough here, as the warning depends on the reading and not on the segments.
    TimePendingPromptSheetPageModel& w = page({});
    const QDateTime now = clock.now();
    struct Warning {
        const char* name;
        std::optional<TimeCaptureHealth> health;
        bool shows;
    };
    // One case passes and the others each lack something: a reading, its freshness at 600 seconds,
    // or the accessibility permission.
    const Warning warnings[] = {
        {"no reading yet", std::nullopt, true},
        {"stale", agentReading(now, 600, true), true},
        {"fresh without accessibility", agentReading(now, 5, false), true},
        {"fresh and trusted", agentReading(now, 5, true), false},
    };
    for (const Warning& c : warnings) {
        w.sheet().setAgentHealth(c.health);
        EXPECT_EQ(w.showsHealthWarning(), c.shows) << c.name;
    }
}

// The two ways out must be told apart by the host, since a snooze marks segments as prompted. The
// same page is presented twice to show that it can be reopened after it was dismissed.
TEST_F(TimePromptSheetFake, SnoozeAndCloseCallTheirCallbackThenDismiss)
{
    TimePendingPromptSheetPageModel& p = page(duplicateFixture());
    QSignalSpy snoozed(&p, &TimePendingPromptSheetPageModel::snoozeRequested);
    QSignalSpy closed(&p, &TimePendingPromptSheetPageModel::closeRequested);
    auto host = std::make_unique<QWidget>();
    host->resize(900, 700);
    host->show();
    // The dialog may delete itself on closing. The guarded pointer covers that, and the waits take
    // a null pointer as closed.
    QPointer<QDialog> dialog = TimePendingPromptSheet::present(p, host.get());
    WAIT_TRUE(dialog && dialog->isVisible(), 30000);
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("promptSnoozeButton")), Qt::LeftButton);
    WAIT_TRUE(!dialog || !dialog->isVisible(), 30000);
    EXPECT_EQ(snoozed.count(), 1);
    EXPECT_EQ(closed.count(), 0) << "the snooze never calls the close callback";
    EXPECT_FALSE(p.isShown());

    dialog = TimePendingPromptSheet::present(p, host.get());
    WAIT_TRUE(dialog && dialog->isVisible(), 30000);
    // Escape goes the way of the close button, not that of the snooze.
    QTest::keyClick(dialog, Qt::Key_Escape);
    WAIT_TRUE(!dialog || !dialog->isVisible(), 30000);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(snoozed.count(), 1);
}

TEST_F(TimePromptSheetFake, ConfirmingTheLastEntryClosesTheSheetAndTheShellReloads)
{
    // Shared with the server's thread: the shell may still list after this test's body has ended.
    const auto lists = std::make_shared<std::atomic<int>>(0);
    const std::vector<TimeEntry> one = {sheetSeg(5, kSheetToday, "10:00", "11:05", "Xcode", 65)};
    // The server goes on listing the segment even after the confirmation. The sheet therefore has
    // to close because its own list ran empty, not because of what a reload brings.
    server.on("GET", "/time/list", [lists, one](const ReceivedRequest&) {
        ++*lists;
        return FakeReply::json(encode(one));
    });
    // Made after the route is set, so the shell's first listing already finds the segment.
    makeTimeShell(parts, *app, clock, healthFile());
    parts.shell->show();
    WAIT_TRUE(!parts.shell->model().pendingPromptEntries().empty(), 30000);
    QPointer<QDialog> dialog = openPromptDialog(*parts.shell);
    ASSERT_TRUE(dialog);
    auto* card = dialog->findChild<QWidget*>(QStringLiteral("timeConfirmCard"));
    ASSERT_NE(card, nullptr);
    // The shell has listed at least once by now. The count is taken just before the click, so a
    // rise is a reload that followed it.
    const int listedBefore = lists->load();
    press(*card, QStringLiteral("timeQuickConfirm_工作"));
    WAIT_TRUE(!dialog || !dialog->isVisible(), 30000);
    EXPECT_EQ(paths("PATCH"), (std::vector<QByteArray>{"/time/5"}));
    WAIT_TRUE(parts.mutations >= 1, 30000);
    WAIT_TRUE(lists->load() > listedBefore, 30000);
    EXPECT_FALSE(parts.shell->model().showingPendingPrompt());
}

TEST_F(TimePromptSheetFake, ALeisureCardKeepsItsRestQuestionThroughTheReloadThenCloses)
{
    // The list holds the segment until it is confirmed, as the backend does.
    // Shared with the server's thread: the shell may still list after this test's body has ended.
    const auto confirmed = std::make_shared<std::atomic<bool>>(false);
    const auto lists = std::make_shared<std::atomic<int>>(0);
    const std::vector<TimeEntry> one = {sheetSeg(5, kSheetToday, "10:00", "10:40", "Bilibili", 40)};
    // Answers with the segment until the confirmation has arrived and with an empty list from then
    // on, so a reload during the question really takes the segment away.
    server.on("GET", "/time/list", [confirmed, lists, one](const ReceivedRequest&) {
        ++*lists;
        return FakeReply::json(*confirmed ? QByteArray("[]") : encode(one));
    });
    server.on("PATCH", "/time/5", [confirmed](const ReceivedRequest&) {
        *confirmed = true;
        return FakeReply::json(R"({"ok":true})");
    });
    makeTimeShell(parts, *app, clock, healthFile());
    parts.shell->show();
    WAIT_TRUE(!parts.shell->model().pendingPromptEntries().empty(), 5000);
    QPointer<QDialog> dialog = openPromptDialog(*parts.shell);
    ASSERT_TRUE(dialog);
    QPointer<QWidget> card = dialog->findChild<QWidget*>(QStringLiteral("timeConfirmCard"));
    ASSERT_TRUE(card);
    const int listedBefore = lists->load();
    press(*card, QStringLiteral("timeQuickConfirm_娱乐"));
    WAIT_TRUE(paths("PATCH").size() == 1, 5000);
    // The shell lists again after the write, without the segment, and hands that to the sheet.
    WAIT_TRUE(lists->load() > listedBefore && parts.shell->model().pendingPromptEntries().empty(), 5000);
    // The segment has left the shell's list. What holds the sheet open is the card, which still
    // has a question to ask.
    ASSERT_TRUE(dialog && dialog->isVisible()) << "the sheet stays while the question waits";
    ASSERT_TRUE(card && card->isVisibleTo(dialog));
    EXPECT_TRUE(shows(*card, QStringLiteral("restQualityRow")));
    // The list is empty by now, but the text for an empty day would contradict the card still
    // standing there.
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("promptTodayEmpty"))->isVisibleTo(dialog));

    press(*card, QStringLiteral("restQuality_lostButton"));
    WAIT_TRUE(paths("PATCH").size() == 2, 5000);
    // Copied once, so that both ends of the search belong to the same container while the server
    // may still record further requests.
    const std::vector<ReceivedRequest> sent = server.requests();
    // Searched from the back, because the first PATCH was the confirmation and a reload may have
    // come after the answer.
    const auto answer = std::find_if(sent.rbegin(), sent.rend(), [](const ReceivedRequest& r) { return r.method == "PATCH"; });
    ASSERT_NE(answer, sent.rend());
    EXPECT_TRUE(answer->body.contains(R"("rest_quality":"lost")")) << answer->body.toStdString();
    WAIT_TRUE(!dialog || !dialog->isVisible(), 5000) << "answering the last question closes the sheet";
}

// Two ways lead to another scope. The backlog card fades from a picture of the old list to the new
// one, if motion is allowed; the picker switches with no fade in either setting.
TEST_F(TimePromptSheetFake, TheBacklogCardCrossfadesToTheHistoryListAndThePickerSwitchesAtOnce)
{
    TimePendingPromptSheetPageModel& p = page({sheetSeg(5, kSheetToday, "10:00", "10:40", "Xcode", 40),
                                               sheetSeg(6, "2025-03-10", "14:00", "14:30", "Notes", 30)});
    TimePendingPromptSheet sheet(p);
    sheet.resize(TimePendingPromptSheet::kRegularSize);
    sheet.show();
    // The fade works on what is on screen, so the window has to be exposed before the first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* heading = sheet.findChild<QLabel*>(QStringLiteral("promptQueueHeading"));
    auto* fade = sheet.findChild<QScrollArea*>(QStringLiteral("promptQueueScroll"))->findChild<Crossfade*>();
    ASSERT_TRUE(heading && fade);
    // Both settings run on the same sheet. Each turn ends back in the today scope, where the
    // backlog card is visible again for the next one.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        auto* backlog = sheet.findChild<QAbstractButton*>(QStringLiteral("promptHistoryBacklog"));
        ASSERT_TRUE(backlog && backlog->isVisible());
        QTest::mouseClick(backlog, Qt::LeftButton);
        EXPECT_EQ(p.sheet().promptScope(), PromptScope::History);
        EXPECT_EQ(heading->text(), u8("历史待确认")) << "the new list is there at once, under the old one's picture";
        EXPECT_FALSE(backlog->isVisible());
        // With reduced motion there is neither a running fade nor a picture right after the click.
        // The wait below then holds at once.
        EXPECT_EQ(fade->running(), animated);
        EXPECT_EQ(fade->picture() != nullptr, animated);
        WAIT_TRUE(!fade->running() && fade->picture() == nullptr, 5000);
        EXPECT_EQ(heading->text(), u8("历史待确认"));

        // The picker is no animated change: today's list comes back at once.
        auto* picker = sheet.findChild<SegmentedPill*>(QStringLiteral("promptScopePicker"));
        // The first segment of the picker is today; the click is aimed at its middle because all
        // segments share one widget.
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(0).center());
        ASSERT_EQ(p.sheet().promptScope(), PromptScope::Today);
        EXPECT_EQ(heading->text(), u8("今天"));
        EXPECT_FALSE(fade->running());
        EXPECT_EQ(fade->picture(), nullptr);
    }
}

TEST_F(TimePromptSheetFake, ScreenshotsOfRunningAndError)
{
    // Holds back the server's answer until it is opened. The batch stays in its running state for
    // as long as the grabs need.
    Gate gate;
    server.on("DELETE", "/time/12", gate.hold(FakeReply::json(R"({"detail":"locked"})", 500)));
    TimePendingPromptSheetPageModel& p = page(duplicateFixture());
    TimePendingPromptSheet sheet(p);
    sheet.show();
    // The row is rebuilt on a change; the buttons it replaced wait hidden for their deletion.
    const auto deletion = [&]() -> DSButton* {
        // Goes through all buttons of that name, since a replaced one may still be a child of the
        // sheet, and returns the one that is shown. It is called anew after each press for the
        // same reason.
        for (DSButton* b : sheet.findChildren<DSButton*>(QStringLiteral("promptDeletionButton")))
            if (b->isVisibleTo(&sheet))
                return b;
        return nullptr;
    };
    ASSERT_NE(deletion(), nullptr);
    EXPECT_FALSE(deletion()->isArmed());
    p.deletions().press(TimeBatchDeletion::Duplicates);
    ASSERT_NE(deletion(), nullptr);
    EXPECT_EQ(deletion()->text(), u8("确认删除 3 段"));
    EXPECT_TRUE(deletion()->isArmed()) << "red once armed, as the queue's button";
    // Grabbed at a roomy size and at the smallest size the sheet is expected to open with, where
    // the texts have the least space.
    for (const QSize size : {QSize(720, 620), QSize(640, 520)})
        timeShots(sheet, QStringLiteral("prompt-sheet-armed-") + QString::number(size.width()), size);
    p.deletions().press(TimeBatchDeletion::Duplicates);
    WAIT_TRUE(p.sheet().isBatchConfirming(), 30000);
    for (const QSize size : {QSize(720, 620), QSize(640, 520)})
        timeShots(sheet, QStringLiteral("prompt-sheet-running-") + QString::number(size.width()), size);
    // Lets the held answer through. It is an error, so the run stops there and the sheet changes
    // from running to failed.
    gate.open();
    WAIT_TRUE(!p.sheet().isBatchConfirming(), 30000);
    ASSERT_TRUE(p.statusError());
    auto* error = sheet.findChild<QLabel*>(QStringLiteral("promptBatchError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(&sheet));
    // The error and the notice are separate labels, and the error leaves the notice hidden.
    EXPECT_FALSE(sheet.findChild<QLabel*>(QStringLiteral("promptBatchNotice"))->isVisibleTo(&sheet));
    for (const QSize size : {QSize(720, 620), QSize(640, 520)})
        timeShots(sheet, QStringLiteral("prompt-sheet-error-") + QString::number(size.width()), size);
}

// ---- the sheet the shell opens, over the stand-in's demo owner ---------------------------------

class TimePromptSheetStandin : public TimeShellStandinTest {};

// Goes the whole way through the shell: banner, sheet, snooze button and the store of prompted
// ids. Snoozing has to mark the replays too, although the sheet does not show them, or they would
// bring the prompt up again.
TEST_F(TimePromptSheetStandin, BannerOpensTheSheetAndSnoozeMarksEveryPendingID)
{
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShell& shell = *parts.shell;
    shell.show();
    WAIT_TRUE(!shell.model().pendingPromptEntries().empty(), 30000);
    QPointer<QDialog> dialog = openPromptDialog(shell);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("promptTitle"))->text(), u8("确认刚捕获的时间"));
    const QString summary = dialog->findChild<QLabel*>(QStringLiteral("promptCountSummary"))->text();
    EXPECT_TRUE(summary.startsWith(u8("今天 "))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(u8("重复"))) << "the shell hands over its list without replays";
    EXPECT_GE(dialog->width(), 640);
    EXPECT_GE(dialog->height(), 520);

    // Collected before the click and from the shell's own list, which still has the replays that
    // the sheet was not given.
    TimeEntryIDSet pending;
    for (const TimeEntry& e : shell.model().pendingPromptEntries())
        pending.insert(e.id);
    QSettings settings; // one file for the whole test program: start from no marks
    settings.remove(QStringLiteral("users/owner/time.pending.prompted.ids.v7"));
    QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("promptSnoozeButton")), Qt::LeftButton);
    WAIT_TRUE(!dialog || !dialog->isVisible(), 30000);
    EXPECT_FALSE(shell.model().showingPendingPrompt());
    // Read through a store of its own over the same settings, so the marks were written there and
    // are not just held in memory by the shell.
    const TimeEntryIDSet prompted =
        TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("owner")).promptedIDs(clock.now());
    EXPECT_EQ(prompted, pending) << "replays included";
}

TEST_F(TimePromptSheetStandin, SheetStatesLightAndDark)
{
    StoreReply<std::vector<TimeEntry>> listed = await(app->time().askUnconfirmed());
    ASSERT_TRUE(listed.value);
    // Declared before the sheet that refers to it, so the sheet is destroyed first.
    TimePendingPromptSheetPageModel p(app->time(), *listed.value, app->time().categories(), {&clock, healthFile()});
    // Watches the poll itself, so the wait below ends with the first finished reading and the
    // grabs do not catch the sheet before it.
    QSignalSpy read(&p.healthPoll(), &TimeCaptureHealthPoll::read);
    TimePendingPromptSheet sheet(p);
    sheet.show();
    WAIT_TRUE(read.count() >= 1, 30000);
    for (const QSize size : {QSize(720, 620), QSize(640, 520)})
        timeShots(sheet, QStringLiteral("prompt-sheet-today-") + QString::number(size.width()), size);
    auto* backlog = sheet.findChild<QAbstractButton*>(QStringLiteral("promptHistoryBacklog"));
    ASSERT_TRUE(backlog && backlog->isVisibleTo(&sheet));
    QTest::mouseClick(backlog, Qt::LeftButton);
    EXPECT_EQ(p.sheet().promptScope(), PromptScope::History);
    EXPECT_TRUE(sheet.findChild<QLabel*>(QStringLiteral("promptQueueHeading"))->text() == u8("历史待确认"));
    // Lets the layout of the new list settle before the scroll position is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.findChild<QScrollArea*>(QStringLiteral("promptQueueScroll"))->verticalScrollBar()->value(), 0)
        << "the history list opens at its top";
    for (const QSize size : {QSize(720, 620), QSize(640, 520)})
        timeShots(sheet, QStringLiteral("prompt-sheet-history-") + QString::number(size.width()), size);

    // A second page and sheet with no segments: the summary says so, the text for an empty day
    // appears, and neither the recommended batch nor the batch row takes up space.
    TimePendingPromptSheetPageModel none(app->time(), {}, app->time().categories(), {&clock, healthFile()});
    TimePendingPromptSheet empty(none);
    empty.show();
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("promptCountSummary"))->text(), u8("暂无待处理"));
    EXPECT_TRUE(empty.findChild<QWidget*>(QStringLiteral("promptTodayEmpty"))->isVisibleTo(&empty));
    EXPECT_FALSE(empty.findChild<QWidget*>(QStringLiteral("recommendedBatchCard"))->isVisibleTo(&empty));
    EXPECT_FALSE(empty.findChild<QWidget*>(QStringLiteral("promptBatchRow"))->isVisibleTo(&empty));
    for (const QSize size : {QSize(720, 620), QSize(640, 520)})
        timeShots(empty, QStringLiteral("prompt-sheet-empty-") + QString::number(size.width()), size);
    // The history scope has its own text for an empty list, separate from that of today.
    none.setScope(PromptScope::History);
    EXPECT_TRUE(empty.findChild<QWidget*>(QStringLiteral("promptHistoryEmpty"))->isVisibleTo(&empty));
}

} // namespace
} // namespace kovalt::test
