// SPDX-License-Identifier: MIT
// The fitness page's two summary cards: the week's training volume (three figures and a bar chart
// of the days) and the workout streak with the week's training days.
#pragma once

#include "app/body/fitness/BodyFitnessModel.h"
#include "app/kit/cards/Cards.h"

#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

class BodyEmptyState;
class KitLabel;
namespace charts {
class BarChart;
}

class FitnessVolumeCard : public TitledCard {
    Q_OBJECT
public:
    explicit FitnessVolumeCard(QWidget* parent = nullptr);
    void setWeek(const FitnessVolumeFigures& figures, const std::vector<FitnessChartDay>& days);

    //! "总时长", "总卡路里", "训练次数".
    const std::vector<StatCard*>& figures() const { return m_figures; }
    //! Shown while a day has minutes.
    charts::BarChart* chart() const { return m_chart; }
    //! "本周暂无训练", shown instead of the chart.
    BodyEmptyState* emptyChart() const { return m_empty; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintBars();

    std::vector<StatCard*> m_figures;
    charts::BarChart* m_chart;
    BodyEmptyState* m_empty;
    //! What the card shows; none before the first week.
    std::optional<FitnessVolumeFigures> m_shown;
    std::vector<FitnessChartDay> m_days;
};

//! A glyph filled top to bottom with a gradient of two colours.
class GradientSymbol : public QWidget {
    Q_OBJECT
public:
    GradientSymbol(int pixelSize, QWidget* parent = nullptr);
    void set(const QString& symbol, const DynamicColor& top, const DynamicColor& bottom);
    const QString& symbol() const { return m_symbol; }
    QColor topColor() const { return m_top(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_pixelSize;
    QString m_symbol;
    DynamicColor m_top;
    DynamicColor m_bottom;
};

class FitnessStreakCard : public Card {
    Q_OBJECT
public:
    explicit FitnessStreakCard(QWidget* parent = nullptr);
    void setStreak(int count, int weekDays);

    GradientSymbol* flame() const { return m_flame; }
    KitLabel* countLabel() const { return m_count; }
    KitLabel* captionLabel() const { return m_caption; }
    //! "N 天" under "本周训练".
    KitLabel* weekDaysLabel() const { return m_weekDays; }

private:
    GradientSymbol* m_flame;
    KitLabel* m_count;
    KitLabel* m_caption;
    KitLabel* m_weekDays;
    //! The streak and the week's training days shown; none before the first.
    std::optional<std::pair<int, int>> m_shown;
};

} // namespace kovalt
