// SPDX-License-Identifier: MIT
#include "app/time/period/TimeMonthView.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace kovalt {
namespace {

// Paints a month as a seven-column grid of day squares under a weekday row, and puts that grid in
// a card on the shared period page. A refresh of the page reaches refreshPeriod(), which passes
// the model's cells to setCells(); that stores them and schedules the repaint in which
// paintEvent() reads them back. The height follows from the width: heightForWidth() and cellRect()
// each build on side(), headerHeight() and rows of seven, so a change to the spacing in one must
// be made in the other too.
constexpr double kHeatGap = 6;
constexpr double kHeatRadius = 7;
constexpr double kHeatBorder = 2;
constexpr double kHeatMinSide = 10;
constexpr int kHeatDayFont = 12;
constexpr int kHeatMinutesFont = 8;
constexpr double kHeatMinutesOpacity = 0.85;

QColor heatTextColor(TimeHeatTextTone tone)
{
    switch (tone) {
    case TimeHeatTextTone::Muted: return DSColor::gray400();
    case TimeHeatTextTone::OnStrong: return QColor(Qt::white);
    case TimeHeatTextTone::Standard: break;
    }
    return DSColor::gray900();
}

} // namespace

TimeHeatMap::TimeHeatMap(QWidget* parent) : QWidget(parent)
{
    followTheme(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TimeHeatMap::setCells(std::vector<TimeHeatCell> cells)
{
    if (cells == m_cells)
        return;
    // Rounds the cell count up to whole weeks: 35 cells give 41 / 7 = 5 rows, 36 give 42 / 7 = 6.
    // The test has to come before the move, while m_cells still holds the old month; only another
    // row count changes the height and needs a new layout.
    const bool rowsChanged = (cells.size() + 6) / 7 != (m_cells.size() + 6) / 7;
    m_cells = std::move(cells);
    if (rowsChanged)
        updateGeometry();
    update();
}

double TimeHeatMap::side(double width) const
{
    // Seven columns have six gaps between them, so a width of 420 gives (420 - 36) / 7, about
    // 54.9. Below a width of 106 the floor of 10 takes over.
    return std::max(kHeatMinSide, (width - 6 * kHeatGap) / 7);
}

int TimeHeatMap::headerHeight() const
{
    return QFontMetrics(Fonts::ui(ds::fontCaption)).height();
}

int TimeHeatMap::heightForWidth(int width) const
{
    const std::size_t rows = (m_cells.size() + 6) / 7;
    // rows is unsigned, so without this return rows - 1 would wrap to a huge number for an empty
    // map.
    if (rows == 0)
        return headerHeight();
    // At width 420 five rows need 6 + 5 × 54.86 + 4 × 6 = 304.3, rounded up to 305 so that the
    // last row is not cut off.
    const double s = side(width);
    return headerHeight() + int(std::ceil(kHeatGap + double(rows) * s + double(rows - 1) * kHeatGap));
}

QSize TimeHeatMap::sizeHint() const
{
    return {420, heightForWidth(420)};
}

QSize TimeHeatMap::minimumSizeHint() const
{
    return {int(7 * kHeatMinSide + 6 * kHeatGap), heightForWidth(int(7 * kHeatMinSide + 6 * kHeatGap))};
}

QRectF TimeHeatMap::cellRect(std::size_t index) const
{
    const double s = side(width());
    const double column = (width() - 6 * kHeatGap) / 7;
    // The column width has no floor, unlike the side. From a width of 106 the two are equal and
    // the last term is 0; in a narrower widget it is negative and centres the larger square on its
    // column.
    const double x = double(index % 7) * (column + kHeatGap) + (column - s) / 2;
    const double y = headerHeight() + kHeatGap + double(index / 7) * (s + kHeatGap);
    return QRectF(x, y, s, s);
}

void TimeHeatMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    static const QStringList kWeekdays{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                       QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                       QStringLiteral("日")};
    const double column = (width() - 6 * kHeatGap) / 7;
    painter.setFont(Fonts::ui(ds::fontCaption));
    painter.setPen(DSColor::gray400());
    for (int i = 0; i < 7; ++i)
        painter.drawText(QRectF(i * (column + kHeatGap), 0, column, headerHeight()), Qt::AlignCenter, kWeekdays[i]);

    QFont dayFont = Fonts::figures(kHeatDayFont);
    const QFont minutesFont = Fonts::figures(kHeatMinutesFont);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const TimeHeatCell& cell = m_cells[i];
        // A blank keeps its place in the vector, and so pushes day 1 to its weekday's column, but
        // draws nothing.
        if (!cell.day)
            continue;
        const QRectF box = cellRect(i);
        const std::optional<double> opacity = cell.fillOpacity();
        painter.fillPath(roundedPath(box, kHeatRadius),
                         opacity ? withAlpha(DSColor::indigo(), *opacity) : DSColor::gray100());
        if (cell.isToday) {
            // A pen paints half its width to either side of the path. Moving the path in by 1
            // keeps the 2 px border inside the square, and the radius shrinks from 7 to 6 to
            // follow the fill's corner.
            const double inset = kHeatBorder / 2;
            painter.setPen(QPen(DSColor::indigo(), kHeatBorder));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(roundedPath(box.adjusted(inset, inset, -inset, -inset), kHeatRadius - inset));
        }
        const QColor text = heatTextColor(cell.textTone());
        // The font object is shared by all cells, so the weight is set each time, and before the
        // height is measured.
        dayFont.setBold(cell.isToday);
        const double dayHeight = QFontMetricsF(dayFont).height();
        const bool withMinutes = cell.minutes > 0;
        // The extra 1 is the gap between the two lines. It counts in the centring, is added to y
        // below, and is taken off again for the height of the minutes' rectangle.
        const double minutesHeight = withMinutes ? QFontMetricsF(minutesFont).height() + 1 : 0;
        double y = box.center().y() - (dayHeight + minutesHeight) / 2;
        painter.setFont(dayFont);
        painter.setPen(text);
        painter.drawText(QRectF(box.left(), y, box.width(), dayHeight), Qt::AlignCenter, QString::number(*cell.day));
        if (withMinutes) {
            y += dayHeight + 1;
            painter.setFont(minutesFont);
            painter.setPen(withAlpha(text, kHeatMinutesOpacity));
            painter.drawText(QRectF(box.left(), y, box.width(), minutesHeight - 1), Qt::AlignCenter,
                             timeHM(cell.minutes));
        }
    }
}

TimeMonthView::TimeMonthView(AppState& app, TimeScreenContext context, QWidget* parent)
    : TimePeriodPage(TimePeriodKind::Month, app, context, parent)
{
    setObjectName(QStringLiteral("timeMonthView"));
    auto* card = new TitledCard(QStringLiteral("时间热力图"));
    card->setObjectName(QStringLiteral("heatmapCard"));
    m_heatMap = new TimeHeatMap(card);
    m_heatMap->setObjectName(QStringLiteral("heatMap"));
    card->contentLayout()->addWidget(m_heatMap);
    // Must stay last: assemble() ends in a refresh that calls refreshPeriod(), which uses
    // m_heatMap. The call reaches this class's override because its constructor body is already
    // running.
    assemble(card, nullptr);
}

void TimeMonthView::refreshPeriod()
{
    m_heatMap->setCells(model().heatCells());
}

} // namespace kovalt
