// SPDX-License-Identifier: MIT
// The day's carbohydrate, protein and fat against their targets as three labelled bars, and the
// list row of one logged food.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/cards/Cards.h"

namespace kovalt {

class FittedText;
class KitLabel;

//! The track and fill of one macro bar.
class MacroBarTrack : public QWidget {
    Q_OBJECT
public:
    MacroBarTrack(double value, double target, const DynamicColor& color, QWidget* parent = nullptr);
    MacroBarFill fill() const { return macroBarFill(m_value, m_target, width()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
    double m_target;
    DynamicColor m_color;
};

//! A dot, the name and "45 / 120g" over the bar.
class MacroBar : public QWidget {
    Q_OBJECT
public:
    MacroBar(const QString& name, double value, double target, const DynamicColor& color, const QString& unit,
             QWidget* parent = nullptr);
    KitLabel* figures() const { return m_figures; }
    MacroBarTrack* track() const { return m_track; }

private:
    KitLabel* m_figures;
    MacroBarTrack* m_track;
};

class MacroBarsCard : public TitledCard {
    Q_OBJECT
public:
    MacroBarsCard(const NutritionTotals& totals, const BodyTargets& targets,
                  const QString& title = QStringLiteral("宏量营养"), QWidget* parent = nullptr);
    const std::vector<MacroBar*>& bars() const { return m_bars; }

private:
    std::vector<MacroBar*> m_bars;
};

//! The name, the quantity and macros in small print, and the calories at the end.
class DietFoodRow : public QWidget {
    Q_OBJECT
public:
    explicit DietFoodRow(const DietEntry& entry, QWidget* parent = nullptr);
    //! Shows `entry` instead, in the labels there are; false (nothing changed) when its detail line
    //! needs other labels than this row has.
    bool setEntry(const DietEntry& entry);
    //! Null when not shown.
    KitLabel* quantityLabel() const { return m_quantity; }
    KitLabel* macroLabel() const { return m_macros; }
    KitLabel* caloriesLabel() const { return m_calories; }

private:
    FittedText* m_name;
    KitLabel* m_quantity = nullptr;
    KitLabel* m_macros = nullptr;
    KitLabel* m_calories;
};

} // namespace kovalt
