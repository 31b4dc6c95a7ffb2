// SPDX-License-Identifier: MIT
#include "app/body/diet/DietWorkbenchShared.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/layout/LazyColumn.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

using namespace DietWorkbench;

namespace DietCards {

// Supplies the building blocks the diet workspaces are assembled from. The DietCards functions
// return labels, layouts and panels without a parent; they gain an owner when the caller puts them
// into a layout. Badges turn a tone into a fill and a text colour, and fact rows set a symbol tile
// beside two wrapped lines. The macro capsule measures its texts in the constructor, and its size
// hint and painting both work from those widths, with the finished picture kept in Qt's pixmap
// cache. DietWorkspaceColumn owns the stacked cards: clear() empties it and addCard() fills it
// again.
const DynamicColor& toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Success:
        return DSColor::success;
    case Tone::Warning:
        return DSColor::warning;
    // Leaves the switch for the gray500 return, which also catches a value none of the cases
    // names. Without a default label a compiler can still point out a tone added later.
    case Tone::Neutral:
        break;
    }
    return DSColor::gray500;
}

KitLabel* textLine(const QString& text, int size, const DynamicColor& color, QFont::Weight weight)
{
    auto* label = uiLabel(text, size, color, nullptr, weight);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Decided once, from the text given here: a label filled later keeps this minimum, and one
    // emptied later does not gain it.
    if (text.isEmpty())
        label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

// With a parent the layout becomes that widget's own; without one the caller must add it to
// another layout, which then owns it.
QVBoxLayout* column(int spacing, QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// `layout` is overwritten, not read. It belongs to the returned panel, so widgets added to it
// become the panel's children.
TintedPanel* listRow(QHBoxLayout*& layout)
{
    auto* row = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(ds::margins(ds::spacingSmall));
    layout->setSpacing(ds::spacing);
    layout->setAlignment(Qt::AlignTop);
    return row;
}

// An empty detail still takes one line through textLine(), so blocks with and without a detail
// line up.
QVBoxLayout* nameBlock(const QString& name, const QString& detail, int gap)
{
    auto* block = column(gap);
    block->addWidget(textLine(name, ds::fontCallout, DSColor::gray900, QFont::Medium));
    block->addWidget(textLine(detail, ds::fontCaption, DSColor::gray500));
    return block;
}

QSize badgePadding()
{
    return {ds::spacingSmall, ds::spacingTight};
}

TitledCard* factsCard(const QString& title, const std::vector<Fact>& facts, QVBoxLayout*& rows)
{
    auto* card = new TitledCard(title);
    // The caller gets this same column back and can append rows below the facts. With no facts it
    // is empty, not null.
    rows = column(ds::spacingSmall);
    for (const Fact& fact : facts)
        rows->addWidget(new DietFactRow(fact));
    card->contentLayout()->addLayout(rows);
    return card;
}

} // namespace DietCards

namespace {

// Metrics these cards alone use.
constexpr double kBadgeOpacity = 0.11; // a badge's fill: its colour at 11 %

using DietCards::badgePadding;
using DietCards::column;
using DietCards::kMarkSide;
using DietCards::textLine;
using DietCards::toneColor;

// Gives a function rather than fixed colours: the tone is captured by value and its colour looked
// up at each call, so the pair, fill first and text second, can follow a change of appearance.
CapsuleLabel::Colors badgeColors(Tone tone)
{
    return [tone] {
        const QColor color = toneColor(tone)();
        return std::pair{withAlpha(color, kBadgeOpacity), color};
    };
}

} // namespace

// ---- badges and rows ------------------------------------------------------------------------------

DietBadge::DietBadge(const QString& text, Tone tone, QWidget* parent)
    : CapsuleLabel(text, Fonts::ui(ds::fontCaption), badgePadding(), badgeColors(tone), parent), m_tone(tone)
{
}

// The confidence goes into the text alone; the colour depends on the source, so a low confidence
// does not change the tone.
DietSourceBadge::DietSourceBadge(DietNutritionSource source, double confidence, QWidget* parent)
    : DietBadge(sourceBadgeText(source, confidence), sourceTone(source), parent)
{
}

DietStatusBadge::DietStatusBadge(DietFactStatus status, QWidget* parent)
    : DietBadge(displayName(status), statusTone(status), parent)
{
}

DietFactRow::DietFactRow(const QString& label, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacing);
    auto* tile = new TintBadge(kMarkSide, ds::radiusSmall, DSColor::indigoSoft, 1.0, icon, ds::fontSmall);
    tile->setSymbolColor(DSColor::indigo);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = column(ds::spacingHairline);
    texts->addWidget(textLine(label, ds::fontCaption, DSColor::gray400));
    texts->addWidget(textLine(value, ds::fontSmall, DSColor::gray700));
    // The stretch hands the texts all the width the tile leaves, which is the width the value
    // wraps at.
    layout->addLayout(texts, 1);
}

// ---- macro capsules -------------------------------------------------------------------------------

namespace {

// The constructor measures with this font and paintPills() draws with it. The two must agree, or a
// text would no longer fit its measured width.
QFont pillTextFont()
{
    return Fonts::ui(ds::fontCaption);
}

QFont pillFiguresFont()
{
    return Fonts::figures(ds::fontCaption);
}

} // namespace

// Two end paddings, three texts and the two gaps between them: texts of 20, 30 and 10 give 60 plus
// twice spacingList and twice spacingHairline. paintPills() steps through the same amounts, so
// change both together.
int DietMacroCapsule::PillWidths::whole() const
{
    return 2 * ds::spacingList + label + value + unit + 2 * ds::spacingHairline;
}

DietMacroCapsule::DietMacroCapsule(const NutritionTotals& totals, QWidget* parent)
    : QWidget(parent), m_pills(macroPills(totals))
{
    // The pills are painted at their measured widths and do not stretch, so a layout should give
    // exactly the size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
    const QFont text = pillTextFont();
    const QFont figures = pillFiguresFont();
    // Widths and pills share their index; paintPills() relies on that.
    for (std::size_t i = 0; i < m_pills.size(); ++i)
        m_widths[i] = {Fonts::keptAdvance(text, m_pills[i].label), Fonts::keptAdvance(figures, m_pills[i].value),
                       Fonts::keptAdvance(text, m_pills[i].unit)};
    m_height = std::max(QFontMetrics(text).height(), QFontMetrics(figures).height()) + 2 * ds::spacingTight;
}

QSize DietMacroCapsule::sizeHint() const
{
    // Gaps lie only between pills: four pills have three.
    int width = ds::spacingCompact * int(m_pills.size() - 1);
    for (const PillWidths& pill : m_widths)
        width += pill.whole();
    return {width, m_height};
}

void DietMacroCapsule::paintEvent(QPaintEvent*)
{
    // Shaping a dozen texts and outlining four capsules were most of a library row's paint, and
    // rows come and go with every day: a capsule of the same figures and appearance is painted once.
    const qreal ratio = devicePixelRatioF();
    QString key = QStringLiteral("dietMacroCapsule:%1:%2").arg(int(Theme::shared().isDark())).arg(ratio);
    // The separator keeps neighbouring texts apart: without it a value \"1\" with unit \"23\"
    // would give the same key as \"12\" with \"3\". Whatever changes the picture has to be in this
    // key, or a stale one is drawn.
    for (const MacroPill& pill : m_pills)
        key += QChar(0x1F) + pill.label + QChar(0x1F) + pill.value + QChar(0x1F) + pill.unit + QChar(0x1F) +
               QString::number(int(pill.role));
    QPixmap pills;
    if (!QPixmapCache::find(key, &pills)) {
        // Sized from the hint, not from the widget, so the key needs no size. The pixmap has
        // device pixels, and the ratio set next lets paintPills() work in logical ones.
        pills = QPixmap(sizeHint() * ratio);
        pills.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined until it is filled.
        pills.fill(Qt::transparent);
        QPainter p(&pills);
        paintPills(p);
        p.end();
        // The cache may drop the entry at any time. That costs only a repaint, since the local
        // copy is what gets drawn.
        QPixmapCache::insert(key, pills);
    }
    QPainter(this).drawPixmap(0, 0, pills);
}

void DietMacroCapsule::paintPills(QPainter& p) const
{
    const QFont text = pillTextFont();
    const QFont figures = pillFiguresFont();
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        const MacroPill& pill = m_pills[i];
        const PillWidths& widths = m_widths[i];
        const QRectF pillRect(x, 0, widths.whole(), m_height);
        const QPainterPath shape = capsulePath(pillRect);
        p.fillPath(shape, SystemColor::controlBackground());
        strokeInside(p, pillRect, m_height / 2.0, DSColor::gray200(), 1.0);
        double textX = x + ds::spacingList;
        // Each call moves `textX` past its text and one gap, so the order of the three calls is
        // the order on screen.
        const auto draw = [&](const QString& label, const QFont& font, const QColor& color, int width) {
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(textX, 0, width, m_height), Qt::AlignLeft | Qt::AlignVCenter, label);
            textX += width + ds::spacingHairline;
        };
        draw(pill.label, text, BodyPalette::of(pill.role)(), widths.label);
        draw(pill.value, figures, SystemColor::label(), widths.value);
        draw(pill.unit, text, DSColor::gray400(), widths.unit);
        // QRectF::right() is x plus width, without QRect's missing pixel: a pill from 0 of width
        // 80 puts the next one at 80 plus spacingCompact, as sizeHint() counts it.
        x = pillRect.right() + ds::spacingCompact;
    }
}

// ---- workspaces -----------------------------------------------------------------------------------

DietWorkspaceColumn::DietWorkspaceColumn(QWidget* parent) : QWidget(parent), m_column(column(ds::spacingColumn, this))
{
    // Cards keep their own heights when the page is taller than they are.
    m_column->setAlignment(Qt::AlignTop);
}

void DietWorkspaceColumn::clear()
{
    // Deleted at once: lazily built rows point into the dashboard the workspace is replacing.
    clearLayout(m_column, {WidgetDeletion::Now});
}

void DietWorkspaceColumn::addCard(QWidget* card)
{
    // The layout makes the card a child of this column, which owns it until clear().
    m_column->addWidget(card);
    // Shown at once, not on the next turn of the event loop: the rows it shows in sight are built
    // before the page is painted.
    if (isVisible())
        LazyColumn::showWithRows(card);
}

QVBoxLayout* DietWorkspaceColumn::factsCard(const QString& title, const std::vector<Fact>& facts)
{
    QVBoxLayout* rows = nullptr;
    // The qualified name is needed: inside this class a plain factsCard() means the member itself.
    // The returned column lives in the card, so the pointer is dead after the next clear().
    addCard(DietCards::factsCard(title, facts, rows));
    return rows;
}

} // namespace kovalt
