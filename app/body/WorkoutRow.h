// SPDX-License-Identifier: MIT
// The list row of one logged workout: its symbol, type, duration, distance and calories, its
// intensity, and a chevron when a press opens it. Painted as one widget: a week can list
// hundreds of rows, and a row of child labels costs ten widgets each.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Theme.h"

#include <functional>
#include <optional>

namespace kovalt {

class WorkoutRow : public PlainRowButton {
    Q_OBJECT
public:
    explicit WorkoutRow(const FitnessEntry& entry, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    //! Shows `entry` in place of the workout shown, a press running `onTap` from now on: a list
    //! refilled in place keeps its rows. A row made without an action takes none.
    void setEntry(const FitnessEntry& entry, std::function<void()> onTap);
    const FitnessEntry& entry() const { return m_entry; }

    //! The symbol of a workout type (see workoutIcon).
    static QString icon(const QString& type) { return workoutIcon(type); }

    const QString& symbol() const { return m_symbol; }
    const QString& type() const { return m_type; }
    const QStringList& details() const { return m_details; }
    //! Empty without a known intensity.
    const QString& intensityText() const { return m_intensityText; }
    //! The intensity dot's colour; none without a known intensity.
    const DynamicColor* intensityColor() const { return m_intensityColor; }
    bool hasChevron() const { return m_chevron; }
    //! Where the symbol badge and the chevron (empty without one) are drawn.
    QRect badgeRect() const;
    QRect chevronRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    //! Every row's height, from its fonts alone.
    static int rowHeight();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    //! Takes the texts and colours of `entry`; true when one that sizes the row changed.
    bool bind(const FitnessEntry& entry);
    int trailingWidth() const;

    FitnessEntry m_entry;
    std::function<void()> m_onTap;
    QString m_symbol;
    QString m_type;
    QStringList m_details;
    QString m_intensityText;
    const DynamicColor* m_intensityColor = nullptr;
    bool m_chevron = false;
};

} // namespace kovalt
