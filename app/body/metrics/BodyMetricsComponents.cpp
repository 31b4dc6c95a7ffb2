// SPDX-License-Identifier: MIT
#include "app/body/metrics/BodyMetricsComponents.h"

#include "app/body/BodyWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

constexpr int kCellBadge = 28;
constexpr int kCellChevron = 10;
// The gap between the value and its unit, used as the spacing of the value row.
constexpr int kCellValueToUnit = 3;
// Shared by the sparkline of a filled cell and the blank widget of an empty one, so a change here
// keeps both kinds of card at the same height.
constexpr int kCellSparkHeight = 28;
constexpr int kNoticeBadge = 48;
constexpr int kNoticeSymbol = 22;
constexpr int kNoticeLines = 4;

//! The inset of a cell's content: the card's padding inside the room kept for its shadow.
QMargins cellMargins()
{
    // MetricEmptyCell is a plain QWidget without a card's shadow, yet takes the same inset, so its
    // text lines up with that of the filled cells beside it.
    const QMargins shadow = Card::kShadowMargins;
    return {shadow.left() + ds::spacingLarge, shadow.top() + ds::spacing, shadow.right() + ds::spacingLarge,
            shadow.bottom() + ds::spacing};
}

} // namespace

DynamicColor metricColor(const MetricType& type)
{
    const RgbColor rgb = type.color();
    return DynamicColor(QColor(rgb.red, rgb.green, rgb.blue));
}

// ---- sparkline ------------------------------------------------------------------------------------

SparklineView::SparklineView(const std::vector<SeriesPoint>& points, const DynamicColor& accent, QWidget* parent)
    : charts::Sparkline(parent), m_accent(accent)
{
    // The form is chosen once here; later calls of setPoints change only the values.
    setForm(Form::Smooth);
    setPoints(points);
}

void SparklineView::setPoints(const std::vector<SeriesPoint>& points)
{
    // The cut-down values are kept as well as drawn, so drawnValues() gives what the base class
    // was handed rather than the full series.
    m_values = sparkValues(points);
    setValues(m_values, m_accent);
}

// ---- grid cells -----------------------------------------------------------------------------------

MetricGridCell::MetricGridCell(const BodyMetric& metric, const std::vector<SeriesPoint>& sparkPoints, QWidget* parent)
    : Card(ds::spacingLarge, ds::radiusCard, parent), m_metric(metric)
{
    // The texts, the accent and the icon are worked out once, from the metric given here. The
    // class has a setter for the sparkline only, so a new sample needs a new cell.
    const MetricType type = metric.type();
    const DynamicColor accent = metricColor(type);
    const MetricValueText text = metricValueText(type, metric.value);
    setObjectName(QStringLiteral("metricGridCell"));
    setProperty("metricKey", type.key);
    setCursor(Qt::PointingHandCursor);
    // Strong focus takes both Tab and clicks; without it keyPressEvent would get no keys and the
    // card could be used by mouse alone.
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    setAccessibleName(type.displayName);

    QVBoxLayout* column = contentLayout();
    column->setContentsMargins(cellMargins());
    column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingCompact);
    m_badge = new TintBadge(kCellBadge, ds::radiusSmall, accent, 0.14, type.systemImage, ds::fontBody);
    header->addWidget(m_badge);
    m_name = new FittedText(type.displayName, ds::fontSmall, QFont::Normal, false, DSColor::gray500);
    m_name->setObjectName(QStringLiteral("metricCellName"));
    header->addWidget(m_name, 1);
    header->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), kCellChevron, DSColor::gray300));
    // The header's widgets were made without a parent and get one when their row joins the card's
    // column. The loop at the end finds only widgets that have a parent, so each row has to be
    // joined before it runs.
    column->addLayout(header);

    auto* values = new QHBoxLayout;
    values->setSpacing(kCellValueToUnit);
    m_value = new FittedText(text.value, ds::fontTitle, QFont::Bold, true, DSColor::gray900, 0.6);
    m_value->setObjectName(QStringLiteral("metricCellValue"));
    values->addWidget(m_value, 0, Qt::AlignBottom);
    // The unit is empty for sleep, whose text carries its own units, and for a value shown as a
    // dash. No label is made then and m_unit stays null, so callers of unitLabel() must check it.
    if (!text.unit.isEmpty()) {
        m_unit = new KitLabel(text.unit, Fonts::ui(ds::fontCaption), DSColor::gray400);
        m_unit->setObjectName(QStringLiteral("metricCellUnit"));
        values->addWidget(m_unit, 0, Qt::AlignBottom);
    }
    // The stretch takes the spare width, which keeps the unit right behind the value instead of
    // spreading the two over the row.
    values->addStretch(1);
    column->addLayout(values);

    m_sparkline = new SparklineView(sparkPoints, accent);
    m_sparkline->setFixedHeight(kCellSparkHeight);
    column->addWidget(m_sparkline);
    // The children take no clicks: the whole card is the button.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MetricGridCell::setSparkPoints(const std::vector<SeriesPoint>& points)
{
    m_sparkline->setPoints(points);
}

void MetricGridCell::paintEvent(QPaintEvent* event)
{
    // The card paints first, so that the focus ring lies on top of its surface; the painter for
    // the ring is opened only after the base class has finished with its own.
    Card::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintFocusRing(p, this, surfaceRect(), radius());
}

void MetricGridCell::mousePressEvent(QMouseEvent* event)
{
    // A press of another button clears the flag, so a right press during a left one cancels the
    // tap. Accepting the event keeps it from going on to the parent widget.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MetricGridCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs the left button pressed and released on the cell: dragging off before letting go
    // cancels it. The test uses the whole widget, so the room kept for the shadow counts too.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is cleared and the event accepted before the signal, which comes last, so a slot
    // finds the cell with its press already finished.
    m_pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

void MetricGridCell::keyPressEvent(QKeyEvent* event)
{
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit tapped();
        // A key event arrives accepted, so returning here ends its way; other keys go on to the
        // card's own handling.
        return;
    }
    Card::keyPressEvent(event);
}

MetricEmptyCell::MetricEmptyCell(const MetricType& type, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("metricEmptyCell"));
    setProperty("metricKey", type.key);
    followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cellMargins());
    column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingCompact);
    auto* badge = new TintBadge(kCellBadge, ds::radiusSmall, DSColor::gray100, 1.0, type.systemImage, ds::fontBody);
    badge->setSymbolColor(DSColor::gray300);
    header->addWidget(badge);
    auto* name = new FittedText(type.displayName, ds::fontSmall, QFont::Normal, false, DSColor::gray400);
    header->addWidget(name, 1);
    column->addLayout(header);

    // It carries the same object name as the value of a filled cell, so a lookup by that name
    // works on either kind.
    m_value = new FittedText(QStringLiteral("—"), ds::fontTitle, QFont::Bold, true, DSColor::gray300);
    m_value->setObjectName(QStringLiteral("metricCellValue"));
    column->addWidget(m_value);
    // In place of the sparkline, so that both cards are as tall (a spacer item would lose the
    // layout's spacing before it).
    auto* room = new QWidget;
    room->setFixedHeight(kCellSparkHeight);
    column->addWidget(room);
}

void MetricEmptyCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow's margins are cut off first, so the grey surface covers the area a card's surface
    // would, without a shadow around it. The colour is asked for at each paint rather than stored.
    p.fillPath(roundedPath(QRectF(rect()).marginsRemoved(Card::kShadowMargins.toMarginsF()), ds::radiusCard),
               DSColor::gray50());
}

// ---- notice -----------------------------------------------------------------------------------------

HealthKitCTACard::HealthKitCTACard(QWidget* parent) : Card(ds::spacingSection, ds::radiusCard, parent)
{
    setObjectName(QStringLiteral("healthKitCTACard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingLarge);
    row->addWidget(new TintBadge(kNoticeBadge, -1, DSColor::indigo, 0.1, QStringLiteral("iphone"), kNoticeSymbol), 0,
                   Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(kNoticeLines);
    m_title = new KitLabel(QStringLiteral("在 iPhone 上连接 Apple 健康"), Fonts::ui(ds::fontCallout, QFont::Medium),
                           DSColor::gray900);
    m_message = new KitLabel(QStringLiteral("HealthKit 仅支持 iPhone，请在手机端打开「身体数据」页面授权同步"),
                             Fonts::ui(ds::fontSmall), DSColor::gray500);
    // With wrapping on, a narrow card breaks the message into more lines instead of demanding its
    // full width; the stretch of 1 below gives the text column the width the badge leaves.
    m_message->setWordWrap(true);
    lines->addWidget(m_title);
    lines->addWidget(m_message);
    row->addLayout(lines, 1);
    contentLayout()->addLayout(row);
}

} // namespace kovalt
