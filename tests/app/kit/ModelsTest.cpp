// SPDX-License-Identifier: MIT
// The kit's pure rules: analysis ranges and dates, editors, the CSV file and chart scales.
#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/charts/ChartScale.h"
#include "app/kit/editors/CsvExport.h"
#include "app/kit/editors/EditorModels.h"
#include "tests/support/DeviceZone.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kovalt {
namespace {

using test::DeviceZone;

// Runs the rules without building a widget, mostly from tables that pair inputs with expected
// results. Tests that rely on a zone's offsets pin the device zone before they make local times,
// and today's date is read from a clock passed in. The editor models are filled through their
// setters and then read back, while the CSV tests write real files below a temporary home.
TEST(AnalysisDates, WeeksStartOnMondayAndMonthsOnTheFirst)
{
    struct Case {
        QDate day;
        QDate week;
        QDate month;
    };
    // 1 March 2026 is a Sunday, so its week began six days earlier, on 23 February, while its
    // month starts on the day itself.
    const Case cases[] = {
        {QDate(2026, 3, 9), QDate(2026, 3, 9), QDate(2026, 3, 1)},     // a Monday
        {QDate(2026, 3, 15), QDate(2026, 3, 9), QDate(2026, 3, 1)},    // a Sunday: the Monday before
        {QDate(2026, 3, 1), QDate(2026, 2, 23), QDate(2026, 3, 1)},    // week across a month end
        {QDate(2027, 1, 2), QDate(2026, 12, 28), QDate(2027, 1, 1)},   // and a year end
        {QDate(2024, 2, 29), QDate(2024, 2, 26), QDate(2024, 2, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnalysisDate::startOfWeek(c.day), c.week) << c.day.toString().toStdString();
        EXPECT_EQ(AnalysisDate::startOfMonth(c.day), c.month);
    }
}

TEST(AnalysisDates, PresetsForToday)
{
    struct Case {
        QDate today;
        AnalysisRange::Preset preset;
        QDate from;
    };
    using P = AnalysisRange::Preset;
    // Each preset ends today, today included. Last30 therefore goes back 29 days: from 10 March
    // 2026 to 9 February. ThisWeek on a Monday is a single day.
    const Case cases[] = {
        {QDate(2026, 3, 9), P::ThisWeek, QDate(2026, 3, 9)},
        {QDate(2026, 3, 15), P::ThisWeek, QDate(2026, 3, 9)},
        {QDate(2026, 3, 1), P::ThisMonth, QDate(2026, 3, 1)},
        {QDate(2026, 1, 20), P::ThisMonth, QDate(2026, 1, 1)},
        {QDate(2026, 3, 10), P::Last30, QDate(2026, 2, 9)},
        {QDate(2026, 1, 15), P::Last30, QDate(2025, 12, 17)},
        {QDate(2024, 3, 1), P::Last30, QDate(2024, 2, 1)}, // leap February
    };
    for (const Case& c : cases) {
        const AnalysisRange r = AnalysisRange::preset(c.preset, c.today);
        EXPECT_EQ(r.from, c.from) << c.today.toString().toStdString();
        EXPECT_EQ(r.to, c.today);
        // The label is the preset's raw text, and presetFromRaw must turn it back into the same
        // preset, so the two mappings have to change together.
        EXPECT_EQ(r.label, AnalysisRange::rawValue(c.preset));
        EXPECT_EQ(AnalysisRange::presetFromRaw(r.label), c.preset);
        EXPECT_FALSE(r.isCustom());
        if (c.preset == P::Last30) {
            EXPECT_EQ(r.from.daysTo(r.to) + 1, 30);
        }
    }
    EXPECT_EQ(AnalysisRange::rawValue(P::Last30), "近 30 天");
    // The raw text is matched exactly: without its spaces it names no preset.
    EXPECT_EQ(AnalysisRange::presetFromRaw("近30天"), std::nullopt);
}

TEST(AnalysisDates, TodayIsTheDeviceZonesDay)
{
    DeviceZone zone("Australia/Melbourne");
    // 13:30 UTC on 9 March is 00:30 on 10 March in Melbourne (daylight time, +11).
    test::TestClock clock(QDateTime(QDate(2026, 3, 9), QTime(13, 30), Qt::UTC));
    EXPECT_EQ(AnalysisDate::today(clock), QDate(2026, 3, 10));
    // Across the end of daylight saving (5 April 2026) the last 30 days are still 30 calendar days.
    clock.set(QDateTime(QDate(2026, 4, 20), QTime(2, 0), Qt::UTC));
    // 02:00 UTC on 20 April is noon in Melbourne, by then at +10. Going back 29 days gives 22
    // March, when the offset was still +11.
    const AnalysisRange r = AnalysisRange::preset(AnalysisRange::Preset::Last30, AnalysisDate::today(clock));
    EXPECT_EQ(r.from, QDate(2026, 3, 22));
    EXPECT_EQ(r.to, QDate(2026, 4, 20));
}

TEST(AnalysisDates, HandedOverAndCustomRanges)
{
    // Builds a range as another part of the app hands it over, with its days still as text; the
    // last field is the same for all cases here.
    const auto payload = [](QString from, QString to, QString label) {
        return appstate::AnalysisRange{from, to, label, QStringLiteral("time")};
    };
    auto r = AnalysisRange::fromPayload(payload("2024-03-01", "2024-03-31", "本月"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isLit(AnalysisRange::Preset::ThisMonth)) << "the label lights the pill, whatever the days";
    // With a preset's label the custom pill keeps its general caption; with a label of its own, as
    // below, it shows the days without year or leading zeros.
    EXPECT_EQ(r->customPillText(), "自定义");
    r = AnalysisRange::fromPayload(payload("2024-03-15", "2024-03-01", "周报 3/1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, QDate(2024, 3, 15)) << "not reordered";
    EXPECT_TRUE(r->isCustom());
    EXPECT_EQ(r->customPillText(), "3/15–3/1");
    // One unusable day refuses the whole range: an empty one, one with slashes, and 30 February,
    // which is well formed but not a date.
    for (const auto& bad : {payload("", "2024-03-01", "x"), payload("2024-03-01", "2024/03/02", "x"),
                            payload("2024-02-30", "2024-03-01", "x")})
        EXPECT_EQ(AnalysisRange::fromPayload(bad), std::nullopt);

    // Unlike fromPayload, custom puts the two days in order and writes the label from the ordered
    // days.
    const AnalysisRange custom = AnalysisRange::custom(QDate(2024, 3, 15), QDate(2024, 3, 1));
    EXPECT_EQ(custom, (AnalysisRange{QDate(2024, 3, 1), QDate(2024, 3, 15), "2024-03-01 → 2024-03-15"}));
    EXPECT_EQ(custom.customPillText(), "3/1–3/15");
    const AnalysisRange oneDay = AnalysisRange::custom(QDate(2025, 12, 31), QDate(2025, 12, 31));
    EXPECT_EQ(oneDay.label, "2025-12-31 → 2025-12-31");
    EXPECT_EQ(oneDay.from, oneDay.to);
}

TEST(AnalysisDates, CompactDurations)
{
    // A part that is zero is left out, except that 0 itself gives 0m. Hours are not turned into
    // days, so 1440 is 24h, and -90 carries one sign in front of 1h30m.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0m"}, {59, "59m"}, {60, "1h"}, {61, "1h1m"}, {150, "2h30m"}, {1440, "24h"}, {-90, "-1h30m"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(AnalysisFmt::hm(minutes), text) << minutes;
}

TEST(EditorRules, ColourPresets)
{
    const QStringList& presets = ColorPresets::presets();
    ASSERT_EQ(presets.size(), 12);
    // The first preset is also the colour a new category starts with, so reordering the list
    // changes that default.
    EXPECT_EQ(presets.front(), "#4F46E5");
    EXPECT_EQ(presets.back(), "#6B7280");
    // Letter case is ignored in the comparison, but blanks are not trimmed.
    EXPECT_TRUE(ColorPresets::isSelected("#4f46e5", "#4F46E5"));
    EXPECT_FALSE(ColorPresets::isSelected(" #4F46E5", "#4F46E5"));
    // Each match adds one, so a sum of 1 means that a lower-case colour lights a single swatch,
    // not none or two.
    int selected = 0;
    for (const QString& p : presets)
        selected += ColorPresets::isSelected("#ec4899", p);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(ColorPresets::previewShowsColor("#123abc"));
    EXPECT_FALSE(ColorPresets::previewShowsColor("#12"));
    EXPECT_FALSE(ColorPresets::previewShowsColor(""));
}

TEST(EditorRules, CategoryEditorStartsFromTheMode)
{
    // No Edit value means a new category: the name is empty, so the preview shows its placeholder
    // and saving is off.
    const CategoryEditorModel create(std::nullopt);
    EXPECT_EQ(create.title(), "新增分类");
    EXPECT_EQ(create.confirmLabel(), "创建");
    EXPECT_EQ(create.color(), "#4F46E5");
    EXPECT_FALSE(create.canSave());
    EXPECT_EQ(create.previewText(), "分类名称预览");
    EXPECT_TRUE(create.previewIsPlaceholder());
    EXPECT_FALSE(create.showsDelete());

    // A stored colour that is not # and six hex digits opens as the first preset, and a trailing
    // line break does not survive either. The second constructor argument turns the delete section
    // on.
    for (const char* stored : {"", "red", "#12345", "#4F46E5\n"}) {
        const CategoryEditorModel edit(CategoryEditorModel::Edit{QStringLiteral("  餐饮 "), QString::fromLatin1(stored)}, true);
        EXPECT_EQ(edit.color(), "#4F46E5") << stored;
        EXPECT_EQ(edit.name(), "  餐饮 ") << "opens with the stored name unchanged";
        EXPECT_EQ(edit.title(), "编辑分类");
        EXPECT_EQ(edit.confirmLabel(), "保存");
        EXPECT_TRUE(edit.showsDelete());
    }
    const CategoryEditorModel keeps(CategoryEditorModel::Edit{QStringLiteral("交通"), QStringLiteral("#0ea5e9")});
    EXPECT_EQ(keeps.color(), "#0ea5e9");
    EXPECT_FALSE(keeps.showsDelete()) << "no delete action, no delete section";
}

TEST(EditorRules, CategoryEditorSaveRules)
{
    struct Case {
        const char16_t* name;
        const char16_t* color;
        bool canSave;
        bool warning;
        const char16_t* savedName;
        const char16_t* savedColor;
    };
    // Saving needs a name that is not blank and a valid colour, but the warning is about the
    // colour alone. An empty colour blocks saving without a warning; #12345 blocks it with one.
    const Case cases[] = {
        {u"餐饮", u"#4F46E5", true, false, u"餐饮", u"#4F46E5"},
        {u" \t餐饮\t ", u"#4F46E5", true, false, u"餐饮", u"#4F46E5"},
        {u" \t ", u"#4F46E5", false, false, u"", u"#4F46E5"},
        {u"餐饮", u"", false, false, u"餐饮", u""},
        {u"餐饮", u"#12345", false, true, u"餐饮", u"#12345"},
        {u"餐饮", u"123456", false, true, u"餐饮", u"123456"},
        {u"餐饮", u"#12345G", false, true, u"餐饮", u"#12345G"},
        {u"餐饮", u"#abcdef", true, false, u"餐饮", u"#abcdef"},       // lower case saved as typed
        {u"餐饮", u" #ABCDEF ", true, false, u"餐饮", u"#ABCDEF"},     // blanks trimmed, so it draws
        {u"餐饮", u"#４Ｆ46E5", false, true, u"餐饮", u"#４Ｆ46E5"},     // fullwidth digits never draw
        {u"餐饮\n", u"#4F46E5", true, false, u"餐饮\n", u"#4F46E5"},   // line breaks are not blanks
    };
    for (const Case& c : cases) {
        CategoryEditorModel m(std::nullopt);
        m.setName(QString::fromUtf16(c.name));
        m.setColor(QString::fromUtf16(c.color));
        EXPECT_EQ(m.canSave(), c.canSave) << QString::fromUtf16(c.color).toStdString();
        EXPECT_EQ(m.showsColorWarning(), c.warning) << QString::fromUtf16(c.color).toStdString();
        // The trimmed values are checked even where saving is off, so they must not depend on
        // canSave.
        EXPECT_EQ(m.savedName(), QString::fromUtf16(c.savedName));
        EXPECT_EQ(m.savedColor(), QString::fromUtf16(c.savedColor));
    }
    EXPECT_EQ(CategoryEditorModel::warningText(), "须为 #RRGGBB 格式，例如 #4F46E5");
}

TEST(EditorRules, HourMinutePickerChangesOnlyItsField)
{
    DeviceZone zone("Australia/Melbourne");
    // The odd seconds and milliseconds are there to show that an edit sets both to zero:
    // 09:05:42.250 with hour 14 becomes 14:05:00.
    const QDateTime start(QDate(2026, 3, 10), QTime(9, 5, 42, 250), Qt::LocalTime);
    const auto afterHour = HourMinute::withHour(start, 14);
    ASSERT_TRUE(afterHour);
    EXPECT_EQ(*afterHour, QDateTime(QDate(2026, 3, 10), QTime(14, 5, 0), Qt::LocalTime));
    const auto afterMinute = HourMinute::withMinute(*afterHour, 30);
    ASSERT_TRUE(afterMinute);
    EXPECT_EQ(afterMinute->time(), QTime(14, 30, 0));
    EXPECT_EQ(afterMinute->date(), QDate(2026, 3, 10));
    // The bounds of the menus.
    EXPECT_TRUE(HourMinute::withHour(start, 0));
    EXPECT_TRUE(HourMinute::withHour(start, 23));
    EXPECT_TRUE(HourMinute::withMinute(start, 59));
    // An hour or minute outside the menu gives no result; 24 does not roll over to midnight of the
    // next day.
    EXPECT_EQ(HourMinute::withHour(start, 24), std::nullopt);
    EXPECT_EQ(HourMinute::withHour(start, -1), std::nullopt);
    EXPECT_EQ(HourMinute::withMinute(start, 60), std::nullopt);
    // A date built in another zone is edited in the device's zone: 22:05 UTC is 09:05 next day here.
    const QDateTime utc(QDate(2026, 3, 9), QTime(22, 5), Qt::UTC);
    // The hour replaced is the local 09, not the 22 of the UTC value, and the date stays the local
    // 10 March.
    const auto moved = HourMinute::withHour(utc, 10);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->toLocalTime(), QDateTime(QDate(2026, 3, 10), QTime(10, 5), Qt::LocalTime));
    // 02:30 does not exist on 4 October 2026 (clocks jump from 02:00 to 03:00): nothing is written.
    const QDateTime springDay(QDate(2026, 10, 4), QTime(1, 30), Qt::LocalTime);
    EXPECT_EQ(HourMinute::withHour(springDay, 2), std::nullopt);
    EXPECT_EQ(HourMinute::twoDigits(5), "05");
    EXPECT_EQ(HourMinute::twoDigits(23), "23");
}

// Permission bits of the path, or -1 if it cannot be read, which no real mode equals. lstat does
// not follow links, so a link in place of the file or folder would show its own mode.
int unixMode(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Takes the temporary home from its base; the tests build their paths from its home member.
class CsvFile : public test::TempHomeTest {};

TEST_F(CsvFile, WritesOncePrivatelyWithTheMinuteInTheName)
{
    // The name stops at the minute: 09:15:59 gives 0915, and so does 09:15:29, the time of the
    // second export below.
    const QDateTime at(QDate(2025, 3, 7), QTime(9, 15, 59), Qt::LocalTime);
    EXPECT_EQ(CsvExport::fileName(at), "k-agent-finance-2025-03-07-0915.csv");
    const QString folder = CsvExport::defaultFolder();
    EXPECT_TRUE(folder.startsWith(home.path())) << "under the test's cache home";

    const QString csv = QStringLiteral("日期,金额,备注\n2025-03-07,-12.50,午餐 😋\n");
    const CsvExport::Result first = CsvExport::write(csv, folder, at);
    // The path is used only after the error is ruled out.
    ASSERT_FALSE(first.error) << first.error->toStdString();
    QFile file(first.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Comparing bytes catches changed line ends or a damaged emoji, which reading the file back as
    // text might hide.
    EXPECT_EQ(bytes, csv.toUtf8());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    // The export holds personal finances, so only the owner may read or write the file, and only
    // the owner may enter its folder.
    EXPECT_EQ(unixMode(first.path), 0600);
    EXPECT_EQ(unixMode(folder), 0700);

    // A second export in the same minute replaces the first whole; an empty text gives an empty file.
    const CsvExport::Result second = CsvExport::write(QString(), folder, at.addSecs(-30));
    ASSERT_FALSE(second.error);
    EXPECT_EQ(second.path, first.path);
    // A size of 0 shows that nothing of the longer first export is left behind.
    EXPECT_EQ(QFileInfo(second.path).size(), 0);
}

TEST_F(CsvFile, RefusesAFolderItCannotTrust)
{
    const QDateTime at(QDate(2025, 3, 7), QTime(9, 15), Qt::LocalTime);
    // A symbolic link planted where the folder should be.
    const QString target = home.path() + QStringLiteral("/elsewhere");
    // The target has to exist, or the write could fail merely because the link leads nowhere.
    ASSERT_TRUE(QDir().mkpath(target));
    const QString link = home.path() + QStringLiteral("/exports");
    ASSERT_TRUE(QFile::link(target, link));
    const CsvExport::Result linked = CsvExport::write(QStringLiteral("a,b\n"), link, at);
    ASSERT_TRUE(linked.error);
    // The error alone is not enough: nothing may have been written through the link before it was
    // reported.
    EXPECT_FALSE(QFile::exists(target + u'/' + CsvExport::fileName(at)));
    // A path below a plain file cannot be created.
    QFile blocker(home.path() + QStringLiteral("/file"));
    // Opening for writing creates the file on disk, so the folder asked for below would have to
    // lie inside a plain file.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(CsvExport::write(QStringLiteral("a\n"), blocker.fileName() + QStringLiteral("/sub"), at).error);
}

TEST(ChartScales, NiceTicks)
{
    struct Case {
        double low, high;
        int maxTicks;
        double min, max, step;
    };
    // The step is a round number no smaller than the span divided by maxTicks, and both ends move
    // outward to multiples of it. For -35 to 80 the span is 115, 115 / 5 = 23 gives 25, and the
    // axis runs from -50 to 100. That takes six steps, so maxTicks guides the step and does not
    // cap the count.
    const Case cases[] = {
        {0, 87, 5, 0, 100, 20},
        {0, 100, 5, 0, 100, 20},
        {0, 7.3, 4, 0, 8, 2},
        {12, 97, 5, 0, 100, 20},
        {-35, 80, 5, -50, 100, 25},
        {0, 0.3, 3, 0, 0.3, 0.1},
        {0, 0, 5, 0, 1, 0.2},               // empty data still has an axis
        {5, 5, 5, 0, 5, 1},                 // flat series
        {0, 1234567, 5, 0, 1250000, 250000},
        {0, 1e-3, 4, 0, 1e-3, 2.5e-4},
    };
    for (const Case& c : cases) {
        const charts::Scale s = charts::niceScale(c.low, c.high, c.maxTicks);
        EXPECT_DOUBLE_EQ(s.min, c.min) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(s.max, c.max) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.low << ".." << c.high;
        // Must stop the test here, since front and back of an empty list are undefined.
        ASSERT_FALSE(s.ticks.empty());
        EXPECT_DOUBLE_EQ(s.ticks.front(), s.min);
        // Fractional steps such as 0.1 have no exact binary form, so the last tick may miss the
        // maximum by rounding; the tolerance grows with the step.
        EXPECT_NEAR(s.ticks.back(), s.max, s.step * 1e-9);
        EXPECT_LE(s.min, std::min(c.low, 0.0));
        EXPECT_GE(s.max, c.high);
    }
    // A bound that is not a number gets the same top of 1 as empty data, so NaN does not spread
    // into the axis.
    const charts::Scale nan = charts::niceScale(std::nan(""), 5);
    EXPECT_DOUBLE_EQ(nan.max, 1);
    // The last argument keeps zero out of the range. 62 to 71 spans 9, 9 / 5 = 1.8 gives a step of
    // 2, and the top moves up to 72.
    const charts::Scale noZero = charts::niceScale(62, 71, 5, false);
    EXPECT_DOUBLE_EQ(noZero.min, 62);
    EXPECT_DOUBLE_EQ(noZero.max, 72);
}

TEST(ChartScales, AxisTexts)
{
    // Whole values carry no decimals and others only the digits they need; the hour and minute
    // forms add their unit.
    EXPECT_EQ(charts::plainAxisText(20), "20");
    EXPECT_EQ(charts::plainAxisText(0.25), "0.25");
    EXPECT_EQ(charts::plainAxisText(-2.5), "-2.5");
    EXPECT_EQ(charts::hoursAxisText(6), "6h");
    EXPECT_EQ(charts::hoursAxisText(1.5), "1.5h");
    EXPECT_EQ(charts::minutesAxisText(30), "30m");
}

} // namespace
} // namespace kovalt
