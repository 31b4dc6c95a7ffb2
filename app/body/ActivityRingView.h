// SPDX-License-Identifier: MIT
// Concentric progress rings (the first the outermost) with an optional figure and caption in the
// middle: the calorie ring, the energy card and the meals summary.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/theme/Theme.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

namespace kovalt {

class FittedText;

//! One ring: the fraction of its goal reached (1 a full ring; above 1 stays full).
struct RingSpec {
    QUuid id = QUuid::createUuid();
    double progress = 0;
    DynamicColor color = DSColor::indigo;
    QString icon; //!< a symbol name; the ring view does not draw it
};

class ActivityRingView : public QWidget {
    Q_OBJECT
public:
    ActivityRingView(std::vector<RingSpec> rings, std::optional<QString> centerValue,
                     std::optional<QString> centerLabel, double diameter, double lineWidth, double spacing,
                     QWidget* parent = nullptr);

    const std::vector<RingSpec>& rings() const { return m_rings; }
    RingCenter center() const { return ringCenter(m_diameter, m_lineWidth, m_spacing, int(m_rings.size())); }
    //! The middle's texts; null when not given.
    FittedText* centerValueText() const { return m_value; }
    FittedText* centerLabelText() const { return m_label; }
    //! The grey under every ring: white level 0.91 in the light appearance, 0.26 in the dark.
    static QColor trackColor(Appearance appearance);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<RingSpec> m_rings;
    double m_diameter;
    double m_lineWidth;
    double m_spacing;
    FittedText* m_value = nullptr;
    FittedText* m_label = nullptr;
};

} // namespace kovalt
