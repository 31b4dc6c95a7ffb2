// SPDX-License-Identifier: MIT
#include "app/servers/ServersCards.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/servers/ServersTone.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt::servers {

namespace {

// Draws the cards and level bars of the servers screens and builds their small shared labels and
// dividers. The painting sits in free functions, so a widget that paints many rows itself can use
// the same code as ServersCard and LevelBar. For a bar, levelTrack works out the geometry,
// paintLevelBar adds text and tone, and paintLevel fills the track and the level. LevelBar stores
// its values and passes them through that path on each paint.
constexpr double kHeaderTracking = 0.5;
constexpr int kBarHeight = 6;
constexpr int kBarRadius = 4;
// Used for the size hint only; a narrower bar still paints, with a shorter track.
constexpr int kNarrowestTrack = 40;

} // namespace

// Creating the layout with the card as parent installs it as the card's layout, so widgets added
// to column() become the card's children.
ServersCard::ServersCard(QMargins margins, int spacing, QWidget* parent, int radius)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_radius(radius)
{
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
    followTheme(this);
}

void ServersCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCardSurface(painter, QRectF(rect()), m_radius);
}

void paintCardSurface(QPainter& painter, const QRectF& rect, int radius)
{
    // The outline is what the inner fill leaves of the outer one: the same band a 1 px stroke
    // inside the edge covers, at a fraction of a stroke's cost on a card of many rows.
    painter.fillPath(roundedPath(rect, radius), DSColor::gray200());
    // One pixel less on each side leaves the outline visible. A rectangle 2 px wide or less has no
    // inside and shows only the outline colour. The inner radius is 1 smaller as well, to keep the
    // band even round the corners.
    const QRectF inner = rect.adjusted(1, 1, -1, -1);
    if (!inner.isEmpty())
        painter.fillPath(roundedPath(inner, std::max(0, radius - 1)), SystemColor::controlBackground());
}

KitLabel* named(KitLabel* label, const char* objectName)
{
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// The indent is the margin of a layout around the hairline, as a hairline added directly would
// span the whole column.
void addRowDivider(QVBoxLayout* column, QWidget* parent)
{
    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(ds::spacing, 0, 0, 0);
    divider->addWidget(new Hairline(parent));
    column->addLayout(divider);
}

KitLabel* sectionHeader(const QString& title, QWidget* parent)
{
    QFont font = Fonts::ui(ds::fontFootnote, QFont::Medium);
    // Absolute spacing adds a fixed 0.5 px between letters, whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, kHeaderTracking);
    auto* header = new KitLabel(sectionHeaderText(title), font, DSColor::gray500, parent);
    header->setObjectName(QStringLiteral("serversSectionHeader"));
    return header;
}

void paintLevel(QPainter& painter, const QRectF& track, double fillWidth, double limit, const QColor& color)
{
    painter.fillPath(roundedPath(track, kBarRadius), DSColor::gray200());
    if (fillWidth <= 0)
        return;
    QRectF bar = track;
    // `limit` is an x coordinate, not a width. With the track's left at 10, a limit of 150 and a
    // fill of 200, the bar is 140 wide.
    bar.setWidth(std::min(fillWidth, limit - track.left()));
    painter.fillPath(roundedPath(bar, kBarRadius), color);
}

LevelBar::LevelBar(const QString& text, double fill, Tone tone, int textWidth, QWidget* parent)
    : QWidget(parent), m_text(text), m_fill(fill), m_tone(tone), m_textWidth(textWidth)
{
    setObjectName(QStringLiteral("serversLevelBar"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

// The track gets what the gap and the text column leave, at least 0, and is centred vertically: in
// a bar 15 high the 6 px track starts 4.5 px down, which is why the division is by 2.0.
QRectF levelTrack(const QRect& bar, int textWidth)
{
    const double width = std::max(0.0, double(bar.width() - ds::spacingSmall - textWidth));
    return {double(bar.left()), bar.top() + (bar.height() - kBarHeight) / 2.0, width, double(kBarHeight)};
}

// Tall enough for the caption figures that paintLevelBar draws, and never less than the track.
int levelBarHeight()
{
    return std::max(QFontMetrics(Fonts::figures(ds::fontCaption)).height(), kBarHeight);
}

// QRect::right() is one less than the true edge, so the edge is written right() + 1 here. The text
// is drawn last, so it stays on top of a fill that runs under it.
void paintLevelBar(QPainter& painter, const QRect& bar, const QString& text, double fill, Tone tone, int textWidth)
{
    const QRectF track = levelTrack(bar, textWidth);
    // Past its track the fill runs on under the text, up to the bar's own end.
    paintLevel(painter, track, track.width() * fill, bar.right() + 1, toneColor(tone)());
    painter.setFont(Fonts::figures(ds::fontCaption));
    painter.setPen(DSColor::gray700());
    painter.drawText(QRectF(bar.right() + 1 - textWidth, bar.top(), textWidth, bar.height()),
                     Qt::AlignRight | Qt::AlignVCenter, text);
}

QSize LevelBar::sizeHint() const
{
    return {kNarrowestTrack + ds::spacingSmall + m_textWidth, levelBarHeight()};
}

QSize LevelBar::minimumSizeHint() const
{
    return sizeHint();
}

QRectF LevelBar::trackRect() const
{
    return levelTrack(rect(), m_textWidth);
}

double LevelBar::fillWidth() const
{
    return trackRect().width() * m_fill;
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLevelBar(painter, rect(), m_text, m_fill, m_tone, m_textWidth);
}

} // namespace kovalt::servers
