// SPDX-License-Identifier: MIT
// The body widgets in both appearances, for people to look at.
#include "app/body/BodyComponents.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "tests/app/Screenshots.h"
#include "tests/app/kit/KitFixture.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kovalt {
namespace {

// Builds the body section's widgets from fixed sample data and hands them over as pictures, in
// light and in dark. A test gives shoot() a name, a builder and a size; shoot() sets the override
// on the shared theme, calls the builder, settles the size and passes the widget to
// test::screenshot. The override has to be in place before the builder runs, since a widget may
// read its colours while it is constructed. No expectation is checked here, so the samples are
// chosen for their edge forms: overfull rings, charts without data, absent figures and very long
// names.
class BodyComponentsScreenshots : public test::KitTest {
protected:
    void TearDown() override
    {
        // shoot() ends on Dark and the theme is shared by the whole process, so the override is
        // put back here. Otherwise it would outlast the test that set it.
        Theme::shared().setOverride(Appearance::Light);
        test::KitTest::TearDown();
    }

    // Each appearance builds its own widgets, so colours taken at construction match it.
    static void shoot(const QString& name, const std::function<QWidget*()>& build, QSize size = {})
    {
        for (const bool dark : {false, true}) {
            Theme::shared().setOverride(dark ? Appearance::Dark : Appearance::Light);
            // The builder must return a widget without a parent: this pointer deletes it, children
            // included, at the end of the pass.
            std::unique_ptr<QWidget> widget(build());
            fillWithWindowBackground(widget.get());
            QSize shot = size;
            // QSize(560, 0) fixes the width and has the height worked out here, while QSize(720,
            // 260) goes through unchanged. The default QSize is -1 by -1, so it skips this branch
            // and reaches the screenshot helper as an invalid size.
            if (shot.width() > 0 && shot.height() <= 0) { // the height the content asks for
                widget->resize(shot.width(), widget->sizeHint().height());
                // The widget already has its final width at this point. One whose height follows
                // its width, as with wrapped text, has to be asked through heightForWidth, because
                // its plain hint is not tied to that width.
                shot.setHeight(widget->hasHeightForWidth() ? widget->heightForWidth(shot.width())
                                                           : widget->sizeHint().height());
            }
            test::screenshot(widget.get(), QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                             {dark, 1.0, shot});
        }
    }
};

// Sets widgets side by side in one parentless holder, so that a single picture shows several
// variants. The layout makes the holder their parent, and deleting the holder deletes them too.
QWidget* shotRow(std::initializer_list<QWidget*> widgets)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setSpacing(ds::spacingColumn);
    // Top alignment leaves each widget at its own height instead of stretching it to the tallest
    // one in the row.
    for (QWidget* w : widgets)
        layout->addWidget(w, 0, Qt::AlignTop);
    // The stretch takes the spare width, so the widgets stay together on the left.
    layout->addStretch(1);
    return holder;
}

TEST_F(BodyComponentsScreenshots, Rings)
{
    shoot(QStringLiteral("ActivityRings"), [] {
        auto* calories = new ActivityRingView({{QUuid::createUuid(), 0.72, BodyPalette::intake(), "fork.knife"}},
                                              QStringLiteral("1,420"), QStringLiteral("剩余 580"), 140, 15, 6);
        // Three rings share one centre text. The middle one is at 1.4, which draws as a full ring
        // just as 1.0 does.
        auto* energy = new ActivityRingView({{QUuid::createUuid(), 0.86, BodyPalette::intake(), "fork.knife"},
                                             {QUuid::createUuid(), 1.4, BodyPalette::move(), "flame.fill"},
                                             {QUuid::createUuid(), 0.35, BodyPalette::exercise(), "figure.run"}},
                                            QStringLiteral("86%"), QStringLiteral("已摄入"), 140, 9, 4);
        // Zero and not-a-number both leave the grey track alone, and without texts the centre
        // stays empty.
        auto* bare = new ActivityRingView({{QUuid::createUuid(), 0, BodyPalette::move(), "flame.fill"},
                                           {QUuid::createUuid(), std::nan(""), BodyPalette::exercise(), "figure.run"}},
                                          std::nullopt, std::nullopt, 80, 10, 4);
        // Six equal rings are asked of a view 60 across with lines of 10 and gaps of 4. The radii
        // go 25, 11, -3, so the third and later ones have no room. The long figure has to shrink
        // into what remains in the middle.
        auto* tooMany = new ActivityRingView(std::vector<RingSpec>(6, RingSpec{QUuid(), 0.6, BodyPalette::sleep(), {}}),
                                             QStringLiteral("12,345,678"), std::nullopt, 60, 10, 4);
        return shotRow({calories, energy, bare, tooMany});
    });
}

TEST_F(BodyComponentsScreenshots, Tiles)
{
    shoot(QStringLiteral("MetricTiles"), [] {
        auto* holder = new QWidget;
        auto* grid = new TimeActionGrid(130, ds::spacing, holder);
        // The cap keeps the tiles from spreading over the full 720 of the picture's width.
        grid->setMaximumColumnWidth(220);
        // The predicate says which changes are good. For weight a fall is, so -0.4 gets a downward
        // arrow in the success colour.
        grid->addWidget(new MetricTile("scalemass", QStringLiteral("体重"), QStringLiteral("70.2"), QStringLiteral("kg"),
                                       BodyPalette::weight(), -0.4, [](double d) { return d < 0; }));
        grid->addWidget(new MetricTile("figure.walk", QStringLiteral("步数"), QStringLiteral("8,214"), QStringLiteral("步"),
                                       BodyPalette::steps(), 1250));
        grid->addWidget(new MetricTile("heart.text.square", QStringLiteral("静息心率"), QStringLiteral("58"),
                                       QStringLiteral("bpm"), BodyPalette::heart(), 2.34));
        // With neither unit nor change, this tile shows that the badge's height is kept, so it
        // lines up with its neighbours.
        grid->addWidget(new MetricTile("bed.double.fill", QStringLiteral("睡眠"), QStringLiteral("7h30m"), QString(),
                                       BodyPalette::sleep()));
        // A long title and a nine-digit figure show how the texts cope with a narrow tile. There
        // is no predicate here, so the fall is drawn in the expense colour.
        grid->addWidget(new MetricTile("flame.fill", QStringLiteral("活动能量消耗（含静息）"),
                                       QStringLiteral("123,456,789"), QStringLiteral("kcal"), BodyPalette::move(), -12.6));
        return holder;
    }, QSize(720, 260));
}

// Fourteen days of falling weight, to match the caption of the trend card. The dates are fixed, so
// the picture does not change with the day it is taken.
std::vector<SeriesPoint> weightSeries()
{
    std::vector<SeriesPoint> points;
    const double values[] = {71.4, 71.1, 71.3, 70.8, 70.6, 70.9, 70.4, 70.2, 70.5, 70.1, 69.9, 70.0, 69.7, 69.8};
    int day = 1;
    for (double v : values)
        points.push_back({QStringLiteral("2025-03-%1").arg(day++, 2, 10, QLatin1Char('0')), v});
    return points;
}

TEST_F(BodyComponentsScreenshots, Trend)
{
    shoot(QStringLiteral("TrendChartCard-chart"), [] {
        auto* trailing = new KitLabel(QStringLiteral("近 14 天"), Fonts::ui(ds::fontCaption), DSColor::gray400);
        return new TrendChartCard(QStringLiteral("体重趋势"), weightSeries(), BodyPalette::weight(), QStringLiteral("kg"),
                                  trailing, 180);
    }, QSize(560, 0));
    shoot(QStringLiteral("TrendChartCard-empty"), [] {
        // A chart needs two days with finite values. No point and one point both give the empty
        // state, but with different messages, so the two are shown together.
        return shotRow({new TrendChartCard(QStringLiteral("体重趋势"), {}, BodyPalette::weight(), QStringLiteral("kg"),
                                       nullptr, 180),
                    new TrendChartCard(QStringLiteral("体重趋势"), {{QStringLiteral("2025-03-07"), 70.2}},
                                       BodyPalette::weight(), QStringLiteral("kg"), nullptr, 180)});
    }, QSize(620, 0));
}

TEST_F(BodyComponentsScreenshots, Shell)
{
    struct Form {
        const char* name;
        bool loading;
        std::optional<QString> error;
    };
    // The error form is also loading, because an error takes precedence over the loading banner
    // and the picture should show that.
    const Form forms[] = {{"error", true, QStringLiteral("网络连接失败，请检查网络后重试")},
                          {"loading", true, std::nullopt},
                          {"content", false, std::nullopt}};
    for (const Form& f : forms) {
        // Capturing by reference works because shoot() calls the builder before it returns, while
        // f still exists.
        shoot(QStringLiteral("BodySectionShell-%1").arg(QString::fromLatin1(f.name)), [&] {
            auto* shell = new BodySectionShell({});
            shell->setState(f.loading, f.error);
            NutritionTotals totals;
            totals.carb_g = 180;
            totals.protein_g = 95;
            // The default fat target is 65, so 72 is over it and that bar takes the warning
            // colour.
            totals.fat_g = 72;
            shell->addContent(new MacroBarsCard(totals, BodyTargets::defaults()));
            return shell;
        }, QSize(900, 380));
    }
}

TEST_F(BodyComponentsScreenshots, EmptyStates)
{
    shoot(QStringLiteral("BodyEmptyState"), [] {
        auto* full = new BodyEmptyState(QStringLiteral("figure.run"), QStringLiteral("本周还没有训练"),
                                        QStringLiteral("记录一次训练，这里会显示本周的训练量"), BodyPalette::exercise(), false,
                                        BodyEmptyState::Action{QStringLiteral("添加训练"), [] {}});
        auto* compact = new BodyEmptyState(QStringLiteral("chart.xyaxis.line"), QStringLiteral("暂无趋势数据"),
                                           std::nullopt, DSColor::indigo, true);
        // The compact form is meant to sit inside a card, so it is shown in one next to the full
        // form.
        auto* card = new Card(ds::spacingSection, ds::radiusCard);
        card->contentLayout()->addWidget(compact);
        return shotRow({full, card});
    }, QSize(620, 0));
}

TEST_F(BodyComponentsScreenshots, DietAndWorkouts)
{
    shoot(QStringLiteral("MacroBarsCard"), [] {
        NutritionTotals totals;
        // The three bars cover the range: 0 leaves a short stub, 150 of 120 is over and warns, and
        // 65 of the default 65 fills the track without a warning.
        totals.carb_g = 0;
        totals.protein_g = 150;
        totals.fat_g = 65;
        BodyTargets targets = BodyTargets::defaults();
        targets.protein_target_g = 120;
        return new MacroBarsCard(totals, targets);
    }, QSize(420, 0));
    shoot(QStringLiteral("DietFoodRows"), [] {
        DietEntry noodles;
        noodles.food_name = QStringLiteral("牛肉面");
        noodles.quantity_desc = QStringLiteral("1大碗");
        noodles.calories_kcal = 620;
        noodles.protein_g = 25;
        noodles.carb_g = 88;
        noodles.fat_g = 16;
        DietEntry apple;
        apple.food_name = QStringLiteral("苹果");
        apple.calories_kcal = 95;
        DietEntry egg;
        egg.food_name = QStringLiteral("水煮蛋配全麦吐司和一杯很长很长名字的燕麦拿铁咖啡");
        // A quantity that is present but empty counts as absent, whereas a protein of 0 is a known
        // figure and is shown.
        egg.quantity_desc = QString();
        egg.calories_kcal = 1520;
        egg.protein_g = 0;
        auto* card = new Card(ds::spacingLarge, ds::radiusCard);
        for (const DietEntry& e : {noodles, apple, egg})
            card->contentLayout()->addWidget(new DietFoodRow(e));
        return card;
    }, QSize(420, 0));
    shoot(QStringLiteral("WorkoutRows"), [] {
        // Takes the optional figures as they are, so that a row can be drawn with a distance,
        // energy or intensity left out.
        const auto entry = [](const char* type, double minutes, std::optional<double> km, std::optional<double> kcal,
                              std::optional<QString> intensity) {
            FitnessEntry e;
            e.workout_type = QString::fromUtf8(type);
            e.duration_min = minutes;
            e.distance_km = km;
            e.calories_kcal = kcal;
            e.intensity = std::move(intensity);
            return e;
        };
        auto* card = new Card(ds::spacingLarge, ds::radiusCard);
        card->contentLayout()->addWidget(new WorkoutRow(entry("跑步", 45, 5.3, 420, QStringLiteral("high")), [] {}));
        card->contentLayout()->addWidget(new WorkoutRow(entry("力量训练", 90, std::nullopt, 310, QStringLiteral("medium")), [] {}));
        // Without an action the row has no chevron, unlike the two above it.
        card->contentLayout()->addWidget(new WorkoutRow(entry("Cycling", 60, 18.25, std::nullopt, QStringLiteral("low"))));
        // Intensity is matched exactly, so the capital letter in "Medium" leaves it off. With no
        // distance or energy either, this is the barest row.
        card->contentLayout()->addWidget(new WorkoutRow(entry("跳绳", 0, std::nullopt, std::nullopt, QStringLiteral("Medium"))));
        return card;
    }, QSize(460, 0));
}

} // namespace
} // namespace kovalt
