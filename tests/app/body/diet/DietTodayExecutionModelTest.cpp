// SPDX-License-Identifier: MIT
// The today workspace's model, its pure parts: the deck's tiles and advice by the hour, the
// missing-fields line, the quotation, the baseline's facts and the step numbers.
#include "app/body/diet/DietTodayExecutionModel.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace kovalt::test::diettodaymodel {
namespace {

using DietToday::Accent;

// Runs the pure functions of DietToday on hand-made totals, targets and profiles and compares the
// resulting texts and accents. Two builders make the inputs, so a case spells out just the figures
// that matter to it. The tile tests run under a fixture that fixes the default locale, because
// their numbers are grouped by it; the advice and line tests need no such setup. Where a table
// drives a test, each expectation carries the case's name, which is what identifies the failing
// row.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The arguments left out become an explicit zero, so a case about energy does not depend on
// protein, fibre or sodium.
NutritionTotals intake(double kcal, double protein = 0, double fiber = 0, double sodium = 0)
{
    NutritionTotals t;
    t.calories_kcal = kcal;
    t.protein_g = protein;
    t.fiber_g = fiber;
    t.sodium_mg = sodium;
    return t;
}

// Starts from the defaults and replaces two figures, so the other targets hold ordinary values.
BodyTargets targets(double kcal, double protein = 130)
{
    BodyTargets t = BodyTargets::defaults();
    t.calorie_target_kcal = kcal;
    t.protein_target_g = protein;
    return t;
}

// ---- tiles ----------------------------------------------------------------------------------------

class DietTodayExecutionModelTiles : public ::testing::Test {
protected:
    // The expected "2,000" and "12,345" use the comma grouping of US English. The default locale
    // belongs to the whole process, so TearDown() sets it back to C for the tests that follow.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// The number carries no sign; the detail and accent tell the side. 1500 of 2000 gives 500 left,
// 2300 of 2000 gives 300 over, and an exact hit still counts as left.
TEST_F(DietTodayExecutionModelTiles, EnergyLeftIsTheSizeOfTheDifferenceAndOverTheTargetSaysSo)
{
    struct Case {
        const char* name;
        double eaten;
        double target;
        const char* value;
        const char* detail;
        Accent accent;
    };
    const std::vector<Case> cases = {
        {"under the target", 1500, 2000, "500", "今天还能吃", Accent::Intake},
        {"over the target", 2300, 2000, "300", "今天已超出", Accent::Move},
        {"exactly the target", 2000, 2000, "0", "今天还能吃", Accent::Intake},
        {"no target: the whole intake is over", 820, 0, "820", "今天已超出", Accent::Move},
        {"nothing eaten", 0, 2000, "2,000", "今天还能吃", Accent::Intake},
        {"grouped above a thousand", 0, 12345.4, "12,345", "今天还能吃", Accent::Intake},
        {"an intake that is not a number counts as over", kNaN, 2000, "NaN", "今天已超出", Accent::Move},
    };
    for (const Case& c : cases) {
        const DietToday::SignalTile tile = DietToday::signalTiles(intake(c.eaten), targets(c.target))[0];
        EXPECT_EQ(tile.label, QStringLiteral("剩余热量")) << c.name;
        // For NaN the printed number is not pinned; label, unit, detail and accent are still
        // compared, so the case checks that such an intake lands on the "over" side.
        if (std::string_view(c.value) != "NaN") {
            EXPECT_EQ(tile.value, QString::fromUtf8(c.value)) << c.name;
        }
        EXPECT_EQ(tile.unit, QStringLiteral("kcal")) << c.name;
        EXPECT_EQ(tile.detail, QString::fromUtf8(c.detail)) << c.name;
        EXPECT_EQ(tile.accent, c.accent) << c.name;
    }
}

TEST_F(DietTodayExecutionModelTiles, ProteinFibreAndSodiumAreWholeGroupedNumbersWithFixedDetails)
{
    const auto tiles = DietToday::signalTiles(intake(900, 52.6, 12.5, 2450), targets(2000, 120));
    // Puts the four texts of a tile into one list, so a mismatch prints the whole tile; the
    // accents are compared separately below.
    const auto row = [](const DietToday::SignalTile& t) {
        return QStringList{t.label, t.value, t.unit, t.detail};
    };
    EXPECT_EQ(row(tiles[1]), (QStringList{"蛋白质", "53", "/ 120g", "高频餐先精确"}));
    EXPECT_EQ(row(tiles[2]), (QStringList{"纤维", "12", "g", "外食日容易缺"})) << "a half rounds to even";
    EXPECT_EQ(row(tiles[3]), (QStringList{"钠", "2,450", "mg", "外卖/方便面重点看"}));
    EXPECT_EQ(tiles[1].accent, Accent::Protein);
    EXPECT_EQ(tiles[2].accent, Accent::Success);
    EXPECT_EQ(tiles[3].accent, Accent::Warning);
    // The target inside the unit is rounded and grouped as well: 1500.2 becomes "/ 1,500g".
    EXPECT_EQ(DietToday::signalTiles(intake(0), targets(2000, 1500.2))[1].unit, QStringLiteral("/ 1,500g"));
}

// Night covers the hours 21 to 23 and 0 to 2 and wins over the intake: 23:00 with 900 kcal still
// gives the night advice. By day an intake above zero moves on to the eating-out advice, while 0,
// -5 and NaN all ask for the first record.
TEST(DietTodayExecutionModelAdvice, DaytimeRunsFromThreeToTwentyAndAsksForTheFirstRecordUntilSomethingIsEaten)
{
    struct Case {
        const char* name;
        int hour;
        double kcal;
        QString expected;
    };
    const QString first = DietToday::firstRecordAdvice();
    const QString out = DietToday::eatingOutAdvice();
    const QString night = DietToday::nightAdvice();
    const std::vector<Case> cases = {
        {"20:59 is still day", 20, 0, first},  {"21:00 is night", 21, 0, night},
        {"23:00 is night", 23, 900, night},    {"midnight is night", 0, 900, night},
        {"2:59 is still night", 2, 0, night},  {"3:00 is day again", 3, 0, first},
        {"noon after an entry", 12, 450, out}, {"a negative intake asks", 12, -5, first},
        {"an intake that is not a number asks", 12, kNaN, first},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DietToday::nextActionText(c.hour, intake(c.kcal)), c.expected) << c.name;
    // Pins just the opening of the night text; the table above compares it with itself.
    EXPECT_TRUE(night.startsWith(QStringLiteral("如果现在饿，先走夜宵救场：")));
}

TEST(DietTodayExecutionModelLines, MissingFieldsQuotesHabitsAndStepNumbers)
{
    EXPECT_EQ(DietToday::missingFieldsLine({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("缺：A、B"));
    EXPECT_EQ(DietToday::missingFieldsLine({QStringLiteral("份量")}), QStringLiteral("缺：份量"));
    // An empty list yields a result that tests false instead of a bare "缺：", so a caller can leave
    // the line out.
    EXPECT_FALSE(DietToday::missingFieldsLine({}));
    EXPECT_EQ(DietToday::quotedSentence(QStringLiteral("一碗饭")), QStringLiteral("“一碗饭”"));
    // The index counts from zero and the shown number from one.
    EXPECT_EQ(DietToday::stepNumber(0), QStringLiteral("1"));
    EXPECT_EQ(DietToday::stepNumber(11), QStringLiteral("12"));

    struct Case {
        const char* name;
        std::vector<QString> staples;
        QString shown;
    };
    // The five labels keep their order even though the profile sets just the goal and the staples.
    // The staples are the fourth fact, index 3: three of them join with " / ", and a single one
    // gets no separator.
    for (const Case& c : std::vector<Case>{{"three", {"A", "B", "C"}, "A / B / C"}, {"one", {"A"}, "A"}, {"none", {}, ""}}) {
        DietHabitProfile profile;
        profile.goal_function = QStringLiteral("减脂");
        profile.staples = c.staples;
        const auto facts = DietToday::habitFacts(profile);
        QStringList labels;
        for (const auto& fact : facts)
            labels << fact.label;
        EXPECT_EQ(labels, (QStringList{"目标函数", "早餐", "午晚餐", "常备", "补给点"})) << c.name;
        EXPECT_EQ(facts[3].value, c.shown) << c.name;
        EXPECT_EQ(facts[3].icon, QStringLiteral("refrigerator")) << c.name;
        EXPECT_EQ(facts[0].value, QStringLiteral("减脂")) << c.name;
    }
}

} // namespace
} // namespace kovalt::test::diettodaymodel
