// SPDX-License-Identifier: MIT
#include "app/time/TimeCharts.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeColor.h"
#include "app/time/day/TimeDayModels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Shared by minimumSizeHint() and paintEvent(), so that names, tracks and figures line up between
// bars of equal width.
constexpr int kCategoryNameWidth = 76;
constexpr int kCategoryMinutesWidth = 58;
constexpr int kCategoryPercentWidth = 34;
constexpr int kCategoryGap = ds::spacingMedium;

} // namespace

// ---- ring ----------------------------------------------------------------------------------------

TimeRing::TimeRing(QWidget* parent) : QWidget(parent)
{
    followTheme(this);
}

// The entries are needed only to compute the arcs; painting works from m_arcs. Diameter and line
// width have to be stored before sizeHint() is asked, as it reads both.
void TimeRing::setData(std::vector<TimeEntry> entries, ColorFor colorFor, QString centerValue, QString centerLabel,
                       std::optional<QString> anchorDate, int diameter, int lineWidth)
{
    m_arcs = timeRingArcs(entries, anchorDate);
    m_colorFor = std::move(colorFor);
    m_centerValue = std::move(centerValue);
    m_centerLabel = std::move(centerLabel);
    m_diameter = diameter;
    m_lineWidth = lineWidth;
    // Half the stroke lies outside the circle: the widget keeps room for it.
    setFixedSize(sizeHint());
    // An unchanged size causes no repaint by itself, so new data of the same size needs this call.
    update();
}

QSize TimeRing::sizeHint() const
{
    // The diameter runs through the middle of the stroke. A diameter of 140 with a line of 18
    // gives a square of 158, and paintEvent() insets the circle by 9.
    return {m_diameter + m_lineWidth, m_diameter + m_lineWidth};
}

void TimeRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = m_lineWidth / 2.0;
    const QRectF circle(inset, inset, m_diameter, m_diameter);
    // Flat caps end exactly at the arc's angle; round or square ones would reach into the
    // neighbouring arcs.
    QPen pen(DSColor::gray100(), m_lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    // The full grey circle lies under the arcs: it shows where they leave a gap, and is the whole
    // ring when there are none.
    painter.drawEllipse(circle);
    for (const TimeRingArc& arc : m_arcs) {
        // An empty m_colorFor is allowed and gives grey. Otherwise it is called at every paint, so
        // whatever it refers to has to live as long as the ring keeps it.
        pen.setColor(m_colorFor ? m_colorFor(arc.categoryID) : DSColor::gray300());
        painter.setPen(pen);
        // Qt counts 1/16 degrees anticlockwise from three o'clock; the ring runs clockwise from the top.
        const int start = int(std::lround((90.0 - arc.from * 360.0) * 16));
        // from and to are shares of a full turn. An arc from 0.25 to 0.5 starts at (90 - 90) * 16
        // = 0, three o'clock, and spans -1440, a quarter turn clockwise to six o'clock.
        const int span = -int(std::lround((arc.to - arc.from) * 360.0 * 16));
        // A very small share rounds to a span of 0; -1 keeps a sliver of it in the ring.
        painter.drawArc(circle, start, span == 0 ? -1 : span);
    }
    const QFont valueFont = Fonts::figures(27, QFont::Bold);
    const QFont labelFont = Fonts::ui(ds::fontSmall);
    const int valueHeight = QFontMetrics(valueFont).height();
    const int labelHeight = QFontMetrics(labelFont).height();
    // Value and label are centred as one block with 2 pixels between them: heights of 32 and 14
    // make 48, so the block starts 24 above the centre.
    const double top = circle.center().y() - (valueHeight + 2 + labelHeight) / 2.0;
    painter.setFont(valueFont);
    painter.setPen(DSColor::gray900());
    painter.drawText(QRectF(circle.left(), top, circle.width(), valueHeight), Qt::AlignCenter, m_centerValue);
    painter.setFont(labelFont);
    painter.setPen(DSColor::gray400());
    painter.drawText(QRectF(circle.left(), top + valueHeight + 2, circle.width(), labelHeight), Qt::AlignCenter,
                     m_centerLabel);
}

// ---- category bar ----------------------------------------------------------------------------------

TimeCategoryBar::TimeCategoryBar(QString name, QColor color, double minutes, double fraction, int percent, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_color(color), m_minutes(minutes), m_fraction(fraction), m_percent(percent)
{
    followTheme(this);
    // The bar is painted and has no labels, so a screen reader gets its name, time and share only
    // from here.
    setAccessibleName(m_name + QLatin1Char(' ') + timeHM(minutes) + QLatin1Char(' ') + QString::number(percent) + QLatin1Char('%'));
}

QSize TimeCategoryBar::sizeHint() const
{
    return {360, QFontMetrics(Fonts::ui(ds::fontCallout)).height()};
}

QSize TimeCategoryBar::minimumSizeHint() const
{
    // Dot, name, a track of 40, minutes and percent, with the four gaps between them. At this
    // width paintEvent() has exactly 40 left for the track, so a changed column has to change in
    // both places.
    return {10 + kCategoryNameWidth + 40 + kCategoryMinutesWidth + kCategoryPercentWidth + 4 * kCategoryGap,
            sizeHint().height()};
}

void TimeCategoryBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    // x is the left edge of the next column; each step adds the column's width and one gap.
    double x = 0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(x, (h - 10) / 2, 10, 10));
    x += 10 + kCategoryGap;

    const QFont nameFont = Fonts::ui(ds::fontCallout);
    painter.setFont(nameFont);
    painter.setPen(DSColor::gray700());
    const QString name = QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, kCategoryNameWidth);
    painter.drawText(QRectF(x, 0, kCategoryNameWidth, h), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += kCategoryNameWidth + kCategoryGap;

    // The track takes what the fixed columns leave. Below the minimum width the rest would be
    // negative, so it stops at 0.
    const double trackWidth = std::max(0.0, width() - x - kCategoryMinutesWidth - kCategoryPercentWidth - 2 * kCategoryGap);
    const QRectF track(x, (h - 9) / 2, trackWidth, 9);
    painter.setPen(Qt::NoPen);
    painter.fillPath(capsulePath(track), DSColor::gray100());
    // The fill starts at the track's left edge and has its height, so both capsules share the same
    // left end.
    const QRectF fill(x, track.top(), timeCategoryBarFill(trackWidth, m_fraction), 9);
    painter.fillPath(capsulePath(fill), withAlpha(m_color, 0.85));
    x += trackWidth + kCategoryGap;

    painter.setFont(Fonts::figures(ds::fontSmall));
    painter.setPen(DSColor::gray700());
    painter.drawText(QRectF(x, 0, kCategoryMinutesWidth, h), Qt::AlignRight | Qt::AlignVCenter, timeHM(m_minutes));
    x += kCategoryMinutesWidth + kCategoryGap;
    painter.setFont(Fonts::figures(ds::fontCaption));
    painter.setPen(DSColor::gray400());
    painter.drawText(QRectF(x, 0, kCategoryPercentWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(m_percent) + QLatin1Char('%'));
}

// ---- breakdown card ----------------------------------------------------------------------------------

TimeBreakdownCard::TimeBreakdownCard(const QString& title, const std::vector<TimeCategoryMinutes>& items, double totalMin,
                                     const Resolve& resolve, QWidget* parent)
    : TitledCard(title, nullptr, parent)
{
    QVBoxLayout* column = contentLayout();
    // An empty list ends the constructor here with a single line of text, so no rows are computed.
    if (items.empty()) {
        auto* empty = uiLabel(QStringLiteral("暂无记录"), ds::fontSmall, DSColor::gray400, this);
        empty->setObjectName(QStringLiteral("timeBreakdownEmpty"));
        column->addWidget(empty);
        return;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(ds::spacing);
    // resolve is called only during construction, and each bar keeps the name and colour as plain
    // values. A later change of either therefore needs a new card.
    for (const TimeBreakdownRow& row : timeBreakdownRows(items, totalMin)) {
        const auto [name, color] = resolve(row.categoryID);
        rows->addWidget(new TimeCategoryBar(name, color, row.minutes, row.fraction, row.percent, this));
    }
    column->addLayout(rows);
}

TimeBreakdownSlot::TimeBreakdownSlot()
{
    setContentsMargins(0, 0, 0, 0);
}

void TimeBreakdownSlot::setBreakdown(const QString& title, const std::vector<TimeCategoryMinutes>& items,
                                     double totalMin, const Look& look)
{
    // look is held by reference. That works because the card uses resolve only in its constructor,
    // so nothing calls it after this method returns.
    const auto resolve = [&look](std::optional<std::int64_t> id) {
        const TimeDayCategoryLook shown = look(id);
        return std::pair<QString, QColor>(shown.name, timeColor(shown.category));
    };
    // The key gathers what the card shows, including the resolved name and colour, so renaming or
    // recolouring a category rebuilds the card even when the minutes stay the same. A missing
    // category counts as -1.
    QStringList key{title, QString::number(totalMin)};
    for (const TimeCategoryMinutes& item : items) {
        const auto [name, color] = resolve(item.category_id);
        key << QString::number(item.category_id.value_or(-1)) << QString::number(item.minutes) << name << color.name();
    }
    // The separator keeps neighbouring fields apart: without it, 1 followed by 23 and 12 followed
    // by 3 would both read 123.
    const QString joined = key.join(QChar(0x1F));
    if (m_card && joined == m_key)
        return;
    m_key = joined;
    if (m_card) {
        // deleteLater() destroys the card only once control is back in the event loop. Hiding it
        // now frees its room in the layout, so old and new are not shown together.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = new TimeBreakdownCard(title, items, totalMin, resolve);
    m_card->setObjectName(QStringLiteral("breakdownCard"));
    addWidget(m_card);
    m_card->show(); // a child added to a shown page stays hidden until told
}

// ---- day bar -----------------------------------------------------------------------------------------

TimeDayBar::TimeDayBar(QString weekday, QString dateNum, double minutes, double fraction, bool isToday, int maxBarHeight,
                       QWidget* parent)
    : QWidget(parent),
      m_weekday(std::move(weekday)),
      m_dateNum(std::move(dateNum)),
      m_minutes(minutes),
      m_fraction(fraction),
      m_isToday(isToday),
      m_maxBarHeight(maxBarHeight)
{
    followTheme(this);
    // Bars placed side by side share the width evenly and take the full height of their row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize TimeDayBar::sizeHint() const
{
    const int text = QFontMetrics(Fonts::figures(9)).height() + QFontMetrics(Fonts::ui(ds::fontCaption)).height() +
        QFontMetrics(Fonts::figures(ds::fontCaption2)).height();
    // The three text heights, the tallest bar and 20 pixels of space. paintEvent() uses two gaps
    // of 5 below the bar, which leaves 10 between a bar of full height and the figure.
    return {36, text + m_maxBarHeight + 4 * 5};
}

QSize TimeDayBar::minimumSizeHint() const
{
    // Only the width may shrink; the height stays, since the texts and the tallest bar need all of
    // it.
    return {20, sizeHint().height()};
}

void TimeDayBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QFont dateFont = Fonts::figures(ds::fontCaption2);
    const QFont dayFont = Fonts::ui(ds::fontCaption);
    const int dateHeight = QFontMetrics(dateFont).height();
    const int dayHeight = QFontMetrics(dayFont).height();
    // The column is laid out upwards from the lower edge, so dates and weekdays of equally tall
    // neighbours stand on one line whatever their bars' heights. bottom is the lower edge of the
    // next item.
    double bottom = height();

    painter.setFont(dateFont);
    painter.setPen(DSColor::gray400());
    painter.drawText(QRectF(0, bottom - dateHeight, w, dateHeight), Qt::AlignCenter, m_dateNum);
    bottom -= dateHeight + 5;
    painter.setFont(dayFont);
    painter.setPen(m_isToday ? DSColor::indigo() : DSColor::gray500());
    painter.drawText(QRectF(0, bottom - dayHeight, w, dayHeight), Qt::AlignCenter, m_weekday);
    bottom -= dayHeight + 5;

    const double barHeight = timeDayBarHeight(m_fraction, m_maxBarHeight);
    // The bar fills the whole width, so space between days has to come from the layout around the
    // widgets.
    const QRectF bar(0, bottom - barHeight, w, barHeight);
    painter.fillPath(roundedPath(bar, 5), m_isToday ? DSColor::indigo() : withAlpha(DSColor::indigo(), 0.34));

    // The figure shrinks down to 70 % before it is cut.
    const QString text = timeDayBarText(m_minutes);
    QFont figureFont = Fonts::figures(9);
    // Tries 9, 8, 7 and 6 pixels, as 8.1, 7.2 and 6.3 are rounded, and stops at the first size
    // that fits. A text too wide even at 6 keeps that size.
    for (double scale = 1.0; scale >= 0.7; scale -= 0.1) {
        figureFont.setPixelSize(std::max(1, int(std::lround(9 * scale))));
        if (QFontMetrics(figureFont).horizontalAdvance(text) <= w)
            break;
    }
    painter.setFont(figureFont);
    painter.setPen(DSColor::gray400());
    // Drawn at the widget's top edge and not directly above its bar, so the figures of
    // neighbouring days start at the same height.
    painter.drawText(QRectF(0, 0, w, QFontMetrics(figureFont).height()), Qt::AlignCenter, text);
}

} // namespace kovalt
