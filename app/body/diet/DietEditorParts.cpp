// SPDX-License-Identifier: MIT
#include "app/body/diet/DietEditorParts.h"

#include "app/body/BodyPalette.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt::dieteditor {
namespace {

// Paints the widgets the diet sheet is assembled from, with colours looked up inside the paint
// handlers so that a repaint is enough to pick up a changed theme. State comes in from the sheet
// through two setters: a field box keeps a flag and schedules its own repaint, while a meal chip
// flips its checked state at once and lets an Ease value carry the look there. Apart from the
// field and content widgets handed to them, the pieces know nothing of the entry being edited.
constexpr int kCardPadding = 20;
constexpr int kCardRadius = 14;
constexpr int kIconTile = 26;
constexpr int kChipSymbol = 14;
constexpr int kDot = 8;

//! The section's symbol on an indigo tile.
class IconTile : public QWidget {
public:
    explicit IconTile(const QString& symbol) : m_symbol(symbol)
    {
        setFixedSize(kIconTile, kIconTile);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), ds::radiusSmall), DSColor::indigoSoft());
        Symbols::paint(p, QRectF(rect()), m_symbol, ds::fontSmall, DSColor::indigo());
    }

private:
    QString m_symbol;
};

} // namespace

Bar::Bar()
{
    followTheme(this);
}

void Bar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), SystemColor::controlBackground());
}

// The layout makes the box the parent of `field`, so a field passed in without a parent is owned
// by the box from here on.
FieldBox::FieldBox(QLineEdit* field, const DynamicColor& fill) : m_fill(fill)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(ds::marginRow);
    layout->addWidget(field);
    // The box paints both border and fill, so the field gives up its frame and, through a
    // transparent Base colour, its background. Otherwise a square opaque field would cover the
    // rounded fill.
    field->setFrame(false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    followTheme(this);
}

void FieldBox::setRefused(bool refused)
{
    // The sheet calls this on each refresh, so an unchanged flag must not cost a repaint.
    if (refused != m_refused) {
        m_refused = refused;
        update();
    }
}

void FieldBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(roundedPath(r, ds::radiusField), m_fill());
    strokeInside(p, r, ds::radiusField, m_refused ? DSColor::expense() : DSColor::gray200(), 1.0);
}

EditorSectionCard::EditorSectionCard(const QString& title, const QString& icon, QWidget* content)
    : Card(kCardPadding, kCardRadius)
{
    contentLayout()->setSpacing(ds::spacingLarge);
    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingSmall);
    header->addWidget(new IconTile(icon));
    header->addWidget(new KitLabel(title, Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900));
    header->addStretch(1);
    contentLayout()->addLayout(header);
    contentLayout()->addWidget(content);
}

void EditorSectionCard::paintEvent(QPaintEvent* event)
{
    // The base card paints its surface first, or it would cover the border. Its painter also has
    // to be finished before the next one opens, as a widget takes one active painter at a time.
    Card::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    strokeInside(p, surfaceRect(), radius(), DSColor::gray200(), 1.0);
}

MealChip::MealChip(Meal meal) : m_meal(meal), m_picked(new Ease(this, false))
{
    setText(displayName(meal));
    setAccessibleName(text());
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    trackKeyboardFocus(this);
    followTheme(this);
}

// The checked state is final at once while the painted look follows on `curve`. setChecked does
// not emit clicked, so a chip updated from the model does not report a pick back to it.
void MealChip::setPicked(bool picked, const MotionCurve& curve)
{
    setChecked(picked);
    m_picked->setOn(picked, curve);
}

double MealChip::picked() const
{
    return m_picked->value();
}

QSize MealChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {kChipSymbol + ds::spacingSmall + fm.horizontalAdvance(text()) + 2 * ds::spacingMedium,
            std::max(fm.height(), kChipSymbol) + 2 * ds::spacingMedium};
}

void MealChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One progress value drives fill, border and ink, so the three change together: 0 is the grey
    // look, 1 the indigo one.
    const double t = picked();
    const QRectF r = rect();
    p.fillPath(roundedPath(r, ds::radiusField), mixed(DSColor::gray50(), DSColor::indigoSoft(), t));
    strokeInside(p, r, ds::radiusField, mixed(DSColor::gray200(), withAlpha(DSColor::indigo(), 0.25), t), 1.0);
    paintFocusRing(p, this, r, ds::radiusField);
    const QColor ink = mixed(DSColor::gray700(), DSColor::indigo(), t);
    const QFont label = font();
    const int textWidth = QFontMetrics(label).horizontalAdvance(text());
    const double width = kChipSymbol + ds::spacingSmall + textWidth;
    // Centres symbol, gap and text as one block: content 60 px wide in a 120 px chip starts at 30.
    const double left = (r.width() - width) / 2;
    Symbols::paint(p, QRectF(left, 0, kChipSymbol, r.height()), systemImage(m_meal), kChipSymbol, ink);
    p.setFont(label);
    p.setPen(ink);
    // The text advance is rounded to whole pixels; the spare pixel keeps the last glyph from being
    // clipped.
    p.drawText(QRectF(left + kChipSymbol + ds::spacingSmall, 0, textWidth + 1, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

Dot::Dot(BodyRole role) : m_role(role)
{
    setFixedSize(kDot, kDot);
    followTheme(this);
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The role is resolved to a colour here and not in the constructor, so the dot follows a theme
    // change.
    p.setBrush(BodyPalette::of(m_role)());
    p.drawEllipse(QRectF(rect()));
}

CellSurface::CellSurface()
{
    followTheme(this);
}

void CellSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(QRectF(rect()), ds::radiusButton), DSColor::gray50());
}

} // namespace kovalt::dieteditor
