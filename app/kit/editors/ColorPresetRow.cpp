// SPDX-License-Identifier: MIT
#include "app/kit/editors/ColorPresetRow.h"

#include "app/kit/editors/EditorModels.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! The 22 px preview dot.
class PreviewDot : public QWidget {
public:
    // The row is both parent and colour source. The dot keeps no colour of its own, so it changes
    // only when the row's refresh() asks it to repaint.
    explicit PreviewDot(ColorPresetRow* row) : QWidget(row), m_row(row) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(m_row->previewColor());
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(DSColor::gray200(), 1));
        // The half-pixel inset keeps the 1 px outline inside the widget; on the bare rect half the
        // stroke would be clipped.
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    ColorPresetRow* m_row;
};

} // namespace

SwatchCircle::SwatchCircle(const QString& hex, QWidget* parent)
    : QAbstractButton(parent)
    , m_hex(hex)
    , m_ring(new Ease(this, false))
{
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("颜色 ") + hex);
    setFocusPolicy(Qt::StrongFocus);
    followTheme(this);
    trackKeyboardFocus(this);
}

void SwatchCircle::setSelected(bool selected)
{
    // refresh() calls this on every swatch at each keystroke, so only a real change may start a
    // fade.
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_ring->setOn(selected, MotionCurve::easeOut(0.12));
}

double SwatchCircle::ring() const
{
    return m_ring->value();
}

bool SwatchCircle::hitButton(const QPoint& pos) const
{
    const QPointF c = QRectF(rect()).center();
    // Adding 0.5 measures from the middle of the pixel. The centre is (18, 18), so pixel (0, 0) is
    // 17.5 away on both axes: 612.5 exceeds 324 and a click in the corner misses.
    const double dx = pos.x() + 0.5 - c.x();
    const double dy = pos.y() + 0.5 - c.y();
    return dx * dx + dy * dy <= 18.0 * 18.0;
}

void SwatchCircle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const QColor color = colorFromHex(m_hex);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(c, 14, 14);
    if (ring() > 0) {
        p.setOpacity(ring());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2.5));
        // A stroke is centred on its radius: 12.75 with a 2.5 pen covers 11.5 to 14, just inside
        // the disc's edge. The next ring covers 15 to 16.5, which leaves a 1 px gap around the
        // disc.
        p.drawEllipse(c, 14 - 1.25, 14 - 1.25);
        p.setPen(QPen(withAlpha(color, 0.6), 1.5));
        p.drawEllipse(c, 16.5 - 0.75, 16.5 - 0.75);
        // Without this reset the focus ring below would fade along with the selection rings.
        p.setOpacity(1);
    }
    if (showsFocusRing(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(DSColor::indigoRing(), 1.5, Qt::DotLine));
        p.drawEllipse(c, 17.25, 17.25);
    }
}

ColorPresetRow::ColorPresetRow(const QString& hex, QWidget* parent)
    : QWidget(parent)
    , m_hex(hex)
{
    followTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const QStringList& presets = ColorPresets::presets();
    for (int i = 0; i < presets.size(); ++i) {
        auto* swatch = new SwatchCircle(presets[i], this);
        connect(swatch, &QAbstractButton::clicked, this, [this, preset = presets[i]] { write(preset); });
        m_swatches << swatch;
        // Six to a row: preset 7 lands in row 1, column 1.
        grid->addWidget(swatch, i / 6, i % 6, Qt::AlignCenter);
    }
    for (int c = 0; c < 6; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    layout->addLayout(grid);

    m_customRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_customRow);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    m_preview = new PreviewDot(this);
    // The layout reparents the dot to m_customRow, but its m_row pointer still leads to this
    // widget for the colour.
    row->addWidget(m_preview);
    m_field = new QLineEdit(m_customRow);
    m_field->setPlaceholderText(QStringLiteral("#RRGGBB"));
    m_field->setFont(Fonts::mono(ds::fontBody));
    m_field->setFrame(false);
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent); // the row's own fill shows through
    m_field->setPalette(clear);
    m_field->setAccessibleName(QStringLiteral("颜色值"));
    m_field->setText(hex);
    // textEdited fires for the user's edits and not for setText(), so the setText() in setHex()
    // cannot loop back into write().
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { write(text); });
    row->addWidget(m_field, 1);
    layout->addWidget(m_customRow);
    // Has to come last, since it touches the swatches and the preview dot.
    refresh();
}

void ColorPresetRow::setHex(const QString& hex)
{
    m_hex = hex;
    // While the user types, the field already holds this text; setting it again would throw the
    // cursor to the end.
    if (m_field->text() != hex)
        m_field->setText(hex);
    refresh();
}

void ColorPresetRow::write(const QString& hex)
{
    // The state changes before the signal, so a slot that reads hex() or previewColor() sees the
    // new value.
    setHex(hex);
    emit hexChanged(hex);
}

QColor ColorPresetRow::previewColor() const
{
    return ColorPresets::previewShowsColor(m_hex) ? colorFromHex(m_hex) : DSColor::gray200();
}

void ColorPresetRow::refresh()
{
    // A text that matches no preset leaves every swatch unselected; "#4f46e5" selects the
    // "#4F46E5" one.
    for (SwatchCircle* swatch : m_swatches)
        swatch->setSelected(ColorPresets::isSelected(m_hex, swatch->hex()));
    m_preview->update();
    update();
}

void ColorPresetRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // m_customRow is a direct child, so its geometry is already in this widget's coordinates. The
    // fill is painted here, beneath the children.
    const QRectF r = m_customRow->geometry();
    p.fillPath(roundedPath(r, ds::radiusSmall), DSColor::gray50());
    strokeInside(p, r, ds::radiusSmall, DSColor::gray200(), 1);
}

} // namespace kovalt
