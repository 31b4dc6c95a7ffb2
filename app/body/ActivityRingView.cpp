// SPDX-License-Identifier: MIT
#include "app/body/ActivityRingView.h"

#include "app/body/BodyWidgets.h"
#include "app/kit/theme/Paint.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kovalt {
namespace {
// Bounds three lengths, fixes the widget's size from the diameter and builds the middle texts
// once, in the constructor; each paint then works the rings out again from the same stored
// lengths. Radii, sweeps and the centre's sizes all come from the functions of
// BodyComponentsModel, so layout and painting share one geometry. The ring list has no setter:
// other progress values need a new widget.
constexpr int kRingCenterGap = 1; // between the figure and its caption

// A size that cannot be drawn is drawn as nothing.
double ringLength(double length)
{
    // The finite test has to come first, since clamp hands a NaN straight through to the
    // constructor's lround. Infinity becomes 0, not 4096, while 5000 becomes 4096.
    return std::isfinite(length) ? std::clamp(length, 0.0, 4096.0) : 0.0;
}
} // namespace

ActivityRingView::ActivityRingView(std::vector<RingSpec> rings, std::optional<QString> centerValue,
                                   std::optional<QString> centerLabel, double diameter, double lineWidth,
                                   double spacing, QWidget* parent)
    : QWidget(parent), m_rings(std::move(rings)), m_diameter(ringLength(diameter)), m_lineWidth(ringLength(lineWidth)),
      m_spacing(ringLength(spacing))
{
    const int side = int(std::lround(m_diameter));
    setFixedSize(side, side);
    followTheme(this);
    if (!centerValue && !centerLabel)
        return;
    // The middle: a column centred in a square of the centre's side.
    const RingCenter c = center();
    auto* layer = new QWidget(this);
    layer->setObjectName(QStringLiteral("activityRingCenter"));
    // ringCenter never gives a side below 24, so a very small diameter has to cap it: at 20 the
    // square is 20.
    const int square = int(std::lround(std::min(c.side, m_diameter)));
    layer->setGeometry((side - square) / 2, (side - square) / 2, square, square);
    auto* column = new QVBoxLayout(layer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRingCenterGap);
    column->addStretch(1);
    if (centerValue) {
        m_value = new FittedText(*centerValue, c.valueFont, QFont::Bold, true, DSColor::gray900, 0.4);
        m_value->setAlignment(Qt::AlignCenter);
        // The layout makes layer the parent of the text, which was created without one and is
        // deleted along with it.
        column->addWidget(m_value);
    }
    if (centerLabel) {
        m_label = new FittedText(*centerLabel, c.captionFont, QFont::Normal, false, DSColor::gray400, 0.5);
        m_label->setAlignment(Qt::AlignCenter);
        column->addWidget(m_label);
    }
    column->addStretch(1);
}

QColor ActivityRingView::trackColor(Appearance appearance)
{
    const double white = appearance == Appearance::Dark ? 0.26 : 0.91;
    return QColor::fromRgbF(float(white), float(white), float(white));
}

QSize ActivityRingView::sizeHint() const
{
    const int side = int(std::lround(m_diameter));
    return {side, side};
}

void ActivityRingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF middle(width() / 2.0, height() / 2.0);
    const QColor track = trackColor(Theme::shared().appearance());
    for (std::size_t i = 0; i < m_rings.size(); ++i) {
        const double r = ringRadius(width(), m_lineWidth, m_spacing, int(i));
        // At a width of 100, a line of 10 and a spacing of 2 the radii run 45, 33, 21, 9, -3: a
        // fifth ring is skipped, its track included.
        if (!(r > 0))
            continue;
        const QRectF box(middle.x() - r, middle.y() - r, 2 * r, 2 * r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(track, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.drawEllipse(box);
        // Worked out after the track is drawn, so a ring without progress still shows its grey
        // circle.
        const double sweep = ringSweep(m_rings[i].progress);
        if (sweep <= 0)
            continue;
        // From the top, clockwise on screen (Qt counts angles anticlockwise in 1/16 degree).
        p.setPen(QPen(m_rings[i].color(), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        // Progress 0.25 sweeps 90 degrees, a span of -1440 from the start at 1440.
        p.drawArc(box, 90 * 16, -int(std::lround(sweep * 16)));
    }
}

} // namespace kovalt
