// SPDX-License-Identifier: MIT
#include "app/body/WorkoutRow.h"

#include "app/body/BodyPalette.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QPainter>

#include <algorithm>

namespace kovalt {
namespace {
// Paints a whole workout row by hand: badge, type over details, intensity, and a chevron when the
// row was built with a callback. bind turns an entry into the texts, symbol and colour kept in
// members, and both the size hints and paintEvent work from those. The constructor and setEntry
// share bind, whose result lets setEntry skip a needless repaint. trailingWidth and paintEvent add
// up the same pieces, so a change to one must be made in the other.
constexpr int kWorkoutBadge = 36;
constexpr int kWorkoutIntensityDot = 7;
constexpr int kWorkoutTypeToDetail = 3;
constexpr double kBadgeTint = 0.14;
constexpr int kChevronSide = ds::fontCaption + 4;

// bind keeps the address of the returned reference, so it must name an object that outlives the
// row, not a temporary.
const DynamicColor& intensityColorOf(WorkoutIntensity level)
{
    switch (level) {
    case WorkoutIntensity::Low: return DSColor::success;
    case WorkoutIntensity::Medium: return DSColor::warning;
    case WorkoutIntensity::High: return DSColor::expense;
    }
    // Reached only by a value outside the three levels.
    return DSColor::warning;
}

// The row's fonts never change: made once, they keep their resolved faces between rows.
const QFont& typeFont()
{
    static const QFont font = Fonts::ui(ds::fontCallout);
    return font;
}
const QFont& detailFont()
{
    static const QFont font = Fonts::figures(ds::fontCaption);
    return font;
}
const QFont& intensityFont()
{
    static const QFont font = Fonts::ui(ds::fontCaption);
    return font;
}

//! Whether `text` needs no eliding in `room`: its measured width rounds to whole pixels, so only
//! one below the room is sure to fit.
bool fitsUnelided(const QFont& font, const QString& text, int room)
{
    return Fonts::keptAdvance(font, text) < room;
}
} // namespace

// m_chevron is read from m_onTap because onTap has already been moved from; this needs m_onTap to
// be declared before m_chevron. Whether the row can be tapped is settled here for its lifetime.
WorkoutRow::WorkoutRow(const FitnessEntry& entry, std::function<void()> onTap, QWidget* parent)
    : PlainRowButton(parent), m_onTap(std::move(onTap)), m_chevron(bool(m_onTap))
{
    setObjectName(QStringLiteral("workoutRow"));
    bind(entry);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_chevron) {
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Checked at each click, since setEntry may have put an empty callback in place.
            if (m_onTap)
                m_onTap();
        });
    } else {
        // Without a callback the row is still a button by type, so it gets the plain cursor and
        // takes no keyboard focus.
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
}

void WorkoutRow::setEntry(const FitnessEntry& entry, std::function<void()> onTap)
{
    // The click is connected in the constructor alone, so a row built without a callback ignores
    // one given later.
    if (m_chevron)
        m_onTap = std::move(onTap);
    // A row given the workout it shows already paints nothing anew.
    if (bind(entry)) {
        updateGeometry();
        update();
    }
}

// Takes over what the row shows from entry and returns whether a shown text differs from before.
// The old texts are copied first because the members are overwritten. The symbol is not compared,
// as it is looked up from the type, nor is the colour, which follows from the same level as the
// intensity text.
bool WorkoutRow::bind(const FitnessEntry& entry)
{
    const QString type = m_type;
    const QStringList details = m_details;
    const QString intensity = m_intensityText;
    m_entry = entry;
    m_symbol = icon(entry.workout_type);
    m_type = entry.workout_type;
    m_details = workoutDetails(entry);
    // Cleared first so that an entry without an intensity does not keep the previous one's. The
    // null colour is what trailingWidth and paintEvent test.
    m_intensityText.clear();
    m_intensityColor = nullptr;
    if (const std::optional<WorkoutIntensity> level = entry.intensityType()) {
        m_intensityText = displayName(*level);
        m_intensityColor = &intensityColorOf(*level);
    }
    setAccessibleName(entry.workout_type);
    // Appends to a copy, leaving m_details as it is; trimming removes the space that an empty
    // intensity text leaves at the end.
    setAccessibleDescription((QStringList(m_details) << m_intensityText).join(u' ').trimmed());
    return m_type != type || m_details != details || m_intensityText != intensity;
}

// Each piece counts the gap before it, so the width is 0 when neither intensity nor chevron is
// shown.
int WorkoutRow::trailingWidth() const
{
    int width = 0;
    if (m_intensityColor)
        width += ds::spacing + kWorkoutIntensityDot + ds::spacingTight
                 + Fonts::keptAdvance(intensityFont(), m_intensityText);
    if (m_chevron)
        width += ds::spacing + kChevronSide;
    return width;
}

QSize WorkoutRow::sizeHint() const
{
    int detailWidth = 0;
    for (const QString& part : m_details)
        detailWidth += Fonts::keptAdvance(detailFont(), part) + ds::spacingSmall;
    // The detail width includes a gap after the last part too, matching how paintEvent advances.
    const int typeWidth = std::max(Fonts::keptAdvance(typeFont(), m_type), detailWidth);
    return {kWorkoutBadge + ds::spacing + typeWidth + trailingWidth(), rowHeight()};
}

// Leaves out the type and details, which can be elided, but keeps room for the badge and the
// trailing pieces.
QSize WorkoutRow::minimumSizeHint() const
{
    return {kWorkoutBadge + ds::spacing + trailingWidth(), rowHeight()};
}

int WorkoutRow::rowHeight()
{
    // From the fonts' heights alone: measuring the texts' widths here cost a layout of a long
    // week as much again.
    static const int height = std::max(kWorkoutBadge, QFontMetrics(typeFont()).height() + kWorkoutTypeToDetail +
                                                          QFontMetrics(detailFont()).height()) +
                              2 * ds::spacingCompact;
    return height;
}

QRect WorkoutRow::badgeRect() const
{
    return {0, (height() - kWorkoutBadge) / 2, kWorkoutBadge, kWorkoutBadge};
}

QRect WorkoutRow::chevronRect() const
{
    if (!m_chevron)
        return {};
    return {width() - kChevronSide, (height() - kChevronSide) / 2, kChevronSide, kChevronSide};
}

void WorkoutRow::paintEvent(QPaintEvent* event)
{
    // The base paints first, so its drawing lies beneath, and before the painter below opens,
    // since a widget takes one active painter at a time.
    PlainRowButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor tint = BodyPalette::exercise()();
    const QRectF badge(badgeRect());
    p.fillPath(capsulePath(badge), withAlpha(tint, kBadgeTint));
    Symbols::paint(p, badge, m_symbol, ds::fontCallout, tint);

    // The right edge still free: chevron and intensity each move it left by their width and a gap,
    // and the texts get what remains.
    int right = width();
    if (m_chevron) {
        Symbols::paint(p, chevronRect(), u"chevron.right", ds::fontCaption, DSColor::gray300());
        right = chevronRect().left() - ds::spacing;
    }
    if (m_intensityColor) {
        const int intensityWidth = Fonts::keptAdvance(intensityFont(), m_intensityText);
        const QRect text(right - intensityWidth, 0, intensityWidth, height());
        p.setFont(intensityFont());
        p.setPen(DSColor::gray500());
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, m_intensityText);
        // Divided by 2.0 to keep the half pixel: a dot of 7 in a height of 52 starts at 22.5.
        const QRectF dot(text.left() - ds::spacingTight - kWorkoutIntensityDot, (height() - kWorkoutIntensityDot) / 2.0,
                         kWorkoutIntensityDot, kWorkoutIntensityDot);
        p.fillPath(capsulePath(dot), (*m_intensityColor)());
        right = int(dot.left()) - ds::spacing;
    }

    const int left = kWorkoutBadge + ds::spacing;
    // In a very narrow row the trailing pieces can reach past the text's left edge, which would
    // make the width negative.
    const int width = std::max(0, right - left);
    const QFontMetrics typeMetrics(typeFont());
    const QFontMetrics detailMetrics(detailFont());
    const int block = typeMetrics.height() + kWorkoutTypeToDetail + detailMetrics.height();
    const int top = (height() - block) / 2;
    p.setFont(typeFont());
    p.setPen(DSColor::gray900());
    p.drawText(QRect(left, top, width, typeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fitsUnelided(typeFont(), m_type, width) ? m_type : typeMetrics.elidedText(m_type, Qt::ElideRight, width));

    p.setFont(detailFont());
    p.setPen(DSColor::gray400());
    int x = left;
    const int detailTop = top + typeMetrics.height() + kWorkoutTypeToDetail;
    for (const QString& part : m_details) {
        // With a width of 100, a first part of 60 and a gap of 6, the second part has 34 left and
        // is elided to that. Once no room is left, the remaining parts are dropped.
        const int room = left + width - x;
        if (room <= 0)
            break;
        const QString shown =
            fitsUnelided(detailFont(), part, room) ? part : detailMetrics.elidedText(part, Qt::ElideRight, room);
        p.drawText(QRect(x, detailTop, room, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Advances by the text as drawn, which may be shorter than the part.
        x += Fonts::keptAdvance(detailFont(), shown) + ds::spacingSmall;
    }
}

} // namespace kovalt
