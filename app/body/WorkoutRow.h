// SPDX-License-Identifier: MIT
// The list row of one logged workout: its symbol, type, duration, distance and calories, its
// intensity, and a chevron when a press opens it.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/BasicWidgets.h"

#include <functional>

namespace kovalt {

class KitLabel;
class TintBadge;

class WorkoutRow : public PlainRowButton {
    Q_OBJECT
public:
    explicit WorkoutRow(const FitnessEntry& entry, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    //! The symbol of a workout type (see workoutIcon).
    static QString icon(const QString& type) { return workoutIcon(type); }

    TintBadge* iconBadge() const { return m_icon; }
    QStringList details() const;
    //! Null without a known intensity.
    QWidget* intensity() const { return m_intensity; }
    TintBadge* intensityDot() const { return m_dot; }
    KitLabel* intensityLabel() const { return m_intensityLabel; }
    //! Null without an action.
    SymbolLabel* chevron() const { return m_chevron; }

private:
    TintBadge* m_icon;
    QWidget* m_detail;
    QWidget* m_intensity = nullptr;
    TintBadge* m_dot = nullptr;
    KitLabel* m_intensityLabel = nullptr;
    SymbolLabel* m_chevron = nullptr;
};

} // namespace kovalt
