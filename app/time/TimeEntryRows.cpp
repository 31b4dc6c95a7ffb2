// SPDX-License-Identifier: MIT
#include "app/time/TimeEntryRows.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeColor.h"

#include <QFontMetrics>
#include <QPainter>

namespace kovalt {

namespace {

// Lays out and paints the two timeline rows as single buttons without child widgets. The
// constructors turn the entry into texts once, and sizeHint and paintEvent read only what was
// stored, so a changed entry needs a new row. Painting works inward from both edges: each fixed
// piece moves `left` or `right`, and the title is elided to what remains. The size hints repeat
// the fonts and gaps used in painting, so the two have to change together.
constexpr int kRowGap = ds::spacing;
constexpr int kRowPadding = ds::spacingSmall;

//! A text on a capsule, left edge at `x`, centred on `centerY`; gives its width.
double paintTimeBadge(QPainter& painter, double x, double centerY, const QString& text, const QFont& font,
                      const QColor& textColor, const QColor& fill, double padX, double padY)
{
    // The padding is added on both sides of the text: a text 20 px wide with padX 5 gives a
    // capsule of 30. Callers that reserve room for a badge must add the same padding.
    const QFontMetrics fm(font);
    const QRectF box(x, centerY - fm.height() / 2.0 - padY, fm.horizontalAdvance(text) + 2 * padX, fm.height() + 2 * padY);
    painter.fillPath(capsulePath(box), fill);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(box, Qt::AlignCenter, text);
    return box.width();
}

// Both rows call this last, so the ring lies over everything else they draw. Focus alone is not
// enough; showsFocusRing has to agree.
void paintTimeRowFocus(QPainter& painter, const QAbstractButton* button)
{
    if (button->hasFocus() && showsFocusRing(button))
        strokeInside(painter, QRectF(button->rect()), ds::radiusSmall, DSColor::indigoRing(), 1.5);
}

} // namespace

// ---- entry row ------------------------------------------------------------------------------------

TimeEntryRow::TimeEntryRow(TimeEntry entry, std::optional<TimeCategory> category, bool isSpillover, bool isSelecting,
                           bool isSelected, std::optional<double> dayPortionMinutes, QWidget* parent)
    : QAbstractButton(parent),
      m_texts(timeEntryRowTexts(entry, category, dayPortionMinutes)),
      m_category(std::move(category)),
      m_isSpillover(isSpillover),
      m_isSelecting(isSelecting),
      m_isSelected(isSelected)
{
    // The texts are built from `category` before it is moved into m_category, because members are
    // initialised in the order the class declares them. Declaring m_category first would make the
    // texts read a moved-from value.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
    // The row paints its texts itself and sets no button text, so assistive tools get its content
    // from this name.
    setAccessibleName(m_texts.title + QLatin1Char(' ') + m_texts.range);
    if (isSelecting)
        setAccessibleDescription(isSelected ? QStringLiteral("已选") : QStringLiteral("未选"));
}

QSize TimeEntryRow::sizeHint() const
{
    // The 3 is the gap between the two text lines in paintEvent and 36 is the height of the
    // category stripe, which small fonts must not cut short.
    const int text = QFontMetrics(Fonts::ui(ds::fontCallout)).height() + 3 + QFontMetrics(Fonts::ui(ds::fontCaption)).height();
    return {360, std::max(36, text) + 2 * kRowPadding};
}

QSize TimeEntryRow::minimumSizeHint() const
{
    // Only the width may shrink, since the title and category can be elided but the two lines need
    // their full height.
    return {160, sizeHint().height()};
}

void TimeEntryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double mid = h / 2;
    double left = 0;
    double right = width();

    // The selection mark pushes the stripe and texts to the right. The chevron at the other end is
    // left out in this mode, which gives the texts some of that width back.
    if (m_isSelecting) {
        const QRectF mark(left, mid - 9, 18, 18);
        Symbols::paint(painter, mark, m_isSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 18,
                       m_isSelected ? DSColor::indigo() : DSColor::gray300());
        left += 18 + kRowGap;
    }
    painter.fillPath(roundedPath(QRectF(left, mid - 18, 4, 36), 2), timeColor(m_category));
    left += 4 + kRowGap;

    if (!m_isSelecting) {
        Symbols::paint(painter, QRectF(right - 11, mid - 6, 11, 12), QStringLiteral("chevron.right"), ds::fontCaption,
                       DSColor::gray300());
        right -= 11 + kRowGap;
    }
    // The duration is measured and placed before the title, so it keeps its full width and a long
    // title gives way instead.
    if (m_texts.duration) {
        const QFont font = Fonts::figures(ds::fontSmall);
        const double w = QFontMetrics(font).horizontalAdvance(*m_texts.duration);
        painter.setFont(font);
        painter.setPen(DSColor::gray500());
        painter.drawText(QRectF(right - w, 0, w, h), Qt::AlignRight | Qt::AlignVCenter, *m_texts.duration);
        right -= w;
    }
    right -= 8; // the least flexible space
    // In a very narrow row the fixed pieces can meet, which would make the remaining width
    // negative.
    const double textWidth = std::max(0.0, right - left);

    const QFont titleFont = Fonts::ui(ds::fontCallout);
    const QFont smallFont = Fonts::ui(ds::fontCaption);
    const QFont badgeFont = Fonts::ui(9, QFont::Medium);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int smallHeight = QFontMetrics(smallFont).height();
    // Centres both lines as one block: heights of 20 and 14 with the gap of 3 make 37, so in a row
    // 52 px high the title starts at 7.5.
    const double top = mid - (titleHeight + 3 + smallHeight) / 2.0;

    // Reserves the badge before eliding the title: 10 is its two paddings of 5 and 6 the gap
    // before it. These must match the arguments of paintTimeBadge below.
    const double badgeWidth = m_isSpillover ? QFontMetrics(badgeFont).horizontalAdvance(QStringLiteral("昨")) + 10 + 6 : 0;
    const QString title = QFontMetrics(titleFont).elidedText(m_texts.title, Qt::ElideRight, int(textWidth - badgeWidth));
    painter.setFont(titleFont);
    painter.setPen(DSColor::gray900());
    const double titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    painter.drawText(QRectF(left, top, titleWidth + 1, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (m_isSpillover)
        paintTimeBadge(painter, left + titleWidth + 6, top + titleHeight / 2.0, QStringLiteral("昨"), badgeFont,
                       DSColor::gray500(), DSColor::gray100(), 5, 1);

    const double second = top + titleHeight + 3;
    const QFont rangeFont = Fonts::figures(ds::fontCaption);
    painter.setFont(rangeFont);
    painter.setPen(DSColor::gray400());
    // The time range is not elided. The category gets only the width left after it, which may be
    // 0.
    const double rangeWidth = QFontMetrics(rangeFont).horizontalAdvance(m_texts.range);
    painter.drawText(QRectF(left, second, rangeWidth + 1, smallHeight), Qt::AlignLeft | Qt::AlignVCenter, m_texts.range);
    if (m_texts.category) {
        const double x = left + rangeWidth + 6;
        const QString category = QFontMetrics(smallFont).elidedText(QStringLiteral("· ") + *m_texts.category,
                                                                    Qt::ElideRight, int(std::max(0.0, left + textWidth - x)));
        painter.setFont(smallFont);
        painter.drawText(QRectF(x, second, std::max(0.0, left + textWidth - x), smallHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, category);
    }
    paintTimeRowFocus(painter, this);
}

// ---- off-screen row -------------------------------------------------------------------------------

OffscreenTimelineRow::OffscreenTimelineRow(const TimeEntry& entry, QWidget* parent)
    : QAbstractButton(parent), m_texts(offscreenRowTexts(entry))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
    setAccessibleName(m_texts.start + QStringLiteral(" – ") + m_texts.end + QLatin1Char(' ') + m_texts.title);
}

QSize OffscreenTimelineRow::sizeHint() const
{
    const QFontMetrics mono(Fonts::mono(ds::fontFootnote, QFont::Medium));
    // The 2 matches the 1 px that paintEvent leaves on each side of the middle. The place line
    // counts only when there is one: with fonts 15 and 20 px high the texts need 37 and outgrow
    // the times' 32, but without a place the times decide.
    const int times = 2 * mono.height() + 2;
    const int texts = QFontMetrics(Fonts::ui(ds::fontCallout)).height() +
        (m_texts.placeLabel ? 2 + QFontMetrics(Fonts::ui(ds::fontFootnote, QFont::Medium)).height() : 0);
    return {360, std::max(times, texts) + 2 * kRowPadding};
}

QSize OffscreenTimelineRow::minimumSizeHint() const
{
    return {200, sizeHint().height()};
}

void OffscreenTimelineRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double mid = h / 2;
    double left = 0;
    double right = width();

    const QFont mono = Fonts::mono(ds::fontFootnote, QFont::Medium);
    const int monoHeight = QFontMetrics(mono).height();
    painter.setFont(mono);
    painter.setPen(DSColor::gray500());
    // Start ends 1 px above the middle and end begins 1 px below it, so the pair stays centred
    // beside the dot. Right alignment in a fixed 40 px column lines the times up from row to row.
    painter.drawText(QRectF(left, mid - monoHeight - 1, 40, monoHeight), Qt::AlignRight | Qt::AlignVCenter, m_texts.start);
    painter.setPen(DSColor::gray400());
    painter.drawText(QRectF(left, mid + 1, 40, monoHeight), Qt::AlignRight | Qt::AlignVCenter, m_texts.end);
    left += 40 + kRowGap;

    // Without this the ellipse would be outlined with the pen left over from the end time.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_texts.confirmedDot ? DSColor::gray500() : DSColor::gray300());
    painter.drawEllipse(QRectF(left, mid - 4, 8, 8));
    left += 8 + kRowGap;

    const QFont badgeFont = Fonts::ui(ds::fontFootnote, QFont::Medium);
    if (m_texts.pendingBadge) {
        // The badge is placed by its left edge, so its width is needed beforehand: the 12 is the
        // two paddings of 6 passed below, which makes it end exactly at `right`.
        const double w = QFontMetrics(badgeFont).horizontalAdvance(QStringLiteral("待确认")) + 12;
        paintTimeBadge(painter, right - w, mid, QStringLiteral("待确认"), badgeFont, DSColor::warning(),
                       withAlpha(DSColor::warning(), 0.12), 6, 2);
        right -= w + kRowGap;
    }

    const QFont titleFont = Fonts::ui(ds::fontCallout);
    const int titleHeight = QFontMetrics(titleFont).height();
    // Includes the 2 px gap above the place line; at 0 the title is centred alone.
    const int placeHeight = m_texts.placeLabel ? QFontMetrics(badgeFont).height() + 2 : 0;
    const double top = mid - (titleHeight + placeHeight) / 2.0;
    // 12 for the badge's paddings and 6 for the gap before it. Taking this off before eliding
    // shortens the title and leaves the duration whole.
    const double durationWidth =
        m_texts.duration ? QFontMetrics(badgeFont).horizontalAdvance(*m_texts.duration) + 12 + 6 : 0;
    const QString title =
        QFontMetrics(titleFont).elidedText(m_texts.title, Qt::ElideRight, int(std::max(0.0, right - left - durationWidth)));
    painter.setFont(titleFont);
    painter.setPen(m_texts.titleDimmed ? DSColor::gray400() : DSColor::gray900());
    // Measured on the elided text, so the duration follows directly after the words that are
    // drawn, not at the row's right edge.
    const double titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    painter.drawText(QRectF(left, top, titleWidth + 1, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (m_texts.duration)
        paintTimeBadge(painter, left + titleWidth + 6, top + titleHeight / 2.0, *m_texts.duration, badgeFont,
                       DSColor::gray500(), DSColor::gray100(), 6, 2);

    // placeSymbol is read without a test of its own because offscreenRowTexts sets it whenever it
    // sets the label.
    if (m_texts.placeLabel) {
        const QColor place = withAlpha(DSColor::indigo(), 0.8);
        const double y = top + titleHeight + 2;
        const int lineHeight = QFontMetrics(badgeFont).height();
        Symbols::paint(painter, QRectF(left, y, 12, lineHeight), *m_texts.placeSymbol, 10, place);
        painter.setFont(badgeFont);
        painter.setPen(place);
        // The 15 is the symbol's 12 px and a gap of 3.
        const QString label = QFontMetrics(badgeFont).elidedText(*m_texts.placeLabel, Qt::ElideRight,
                                                                 int(std::max(0.0, right - left - 15)));
        painter.drawText(QRectF(left + 15, y, std::max(0.0, right - left - 15), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    paintTimeRowFocus(painter, this);
}

} // namespace kovalt
