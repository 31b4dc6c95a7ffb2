// SPDX-License-Identifier: MIT
#include "app/kit/text/Tags.h"

#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kovalt {
namespace {

// Measures and paints the capsule tags, the category chip, amounts, the status dot and the
// segmented picker. The pill and spender tag are drawn by free functions that their widgets call
// too, so rows painted by hand look the same as widgets. Sizes come from font metrics plus
// padding, and each size function has to use the same font and padding as its painting
// counterpart. Theme colours are looked up during painting, and the widgets register with
// followTheme when constructed. In the picker, painting, sizing and mouse hits share one segment
// geometry.
std::pair<QColor, QColor> fixed(const char* fg, const char* bg, double opacity)
{
    return {colorFromHex(QString::fromLatin1(fg)), withAlpha(colorFromHex(QString::fromLatin1(bg)), opacity)};
}

QFont pillFont()
{
    return Fonts::ui(ds::fontCaption, QFont::DemiBold);
}

//! The words a spender tag shows: the backend's "split" reads as the ledger says it.
QString spenderText(const QString& name)
{
    return name == u"split" ? QStringLiteral("拆分") : name;
}

// Padding per side, in pixels; paddedText adds each value twice.
constexpr double kPillPadH = 7;
constexpr double kPillPadV = 2.5;

QSize paddedText(const QFont& font, const QString& text, double padH, double padV)
{
    // Rounds up after adding the padding, so fractional text widths are not clipped: an advance of
    // 30.2 with 7 on each side is 44.2 and becomes 45.
    const QFontMetricsF fm(font);
    return QSize(int(std::ceil(fm.horizontalAdvance(text) + 2 * padH)), int(std::ceil(fm.height() + 2 * padV)));
}

} // namespace

std::pair<QColor, QColor> tagColors(TagTone tone)
{
    // Leaving out a default case lets a compiler warn when a new tone has no colours. The return
    // after the switch covers values outside the enumerators with the neutral pair.
    switch (tone) {
    case TagTone::Neutral:
        return {DSColor::gray500(), DSColor::gray100()};
    case TagTone::Expense:
        return {DSColor::gray500(), withAlpha(DSColor::gray400(), 0.18)};
    case TagTone::Income:
        return fixed("#1f8f3d", "#34c759", 0.15);
    case TagTone::NatureNeed:
        return fixed("#0a6cdb", "#0a84ff", 0.14);
    case TagTone::NatureInvest:
        return fixed("#5e5ce6", "#5e5ce6", 0.15);
    case TagTone::NatureEnjoy:
        return fixed("#c77800", "#ff9f0a", 0.16);
    case TagTone::ValuePush:
        return fixed("#1f8f3d", "#34c759", 0.15);
    case TagTone::ValueCope:
        return fixed("#c77800", "#ff9500", 0.16);
    case TagTone::ValueMaintain:
        return fixed("#1a8fc4", "#5ac8fa", 0.18);
    case TagTone::ValueLeisure:
        return fixed("#9b3fc9", "#af52de", 0.15);
    case TagTone::OwnerMine:
        return fixed("#0a6cdb", "#0a84ff", 0.13);
    case TagTone::OwnerPartner:
        return fixed("#d11f74", "#ff2d92", 0.13);
    case TagTone::OwnerShared:
        return fixed("#1a8fa3", "#30b0c7", 0.16);
    }
    return {DSColor::gray500(), DSColor::gray100()};
}

QSize tagPillSize(const TagSpec& spec)
{
    // Must keep to the font that paintTagPill sets, or the label no longer fits its capsule.
    return paddedText(pillFont(), spec.label, kPillPadH, kPillPadV);
}

void paintTagPill(QPainter& painter, const QRectF& rect, const TagSpec& spec)
{
    // The painter belongs to the caller, who may go on drawing a row with it. Font, pen and
    // antialiasing are changed below and restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [fg, bg] = tagColors(spec.tone);
    painter.fillPath(capsulePath(rect), bg);
    painter.setFont(pillFont());
    painter.setPen(fg);
    painter.drawText(rect, Qt::AlignCenter, spec.label);
    painter.restore();
}

QSize spenderTagSize(const QString& name, bool compact)
{
    // Measures the displayed words, not the raw name, since "拆分" and "split" differ in width. The
    // compact form uses size 10 instead of 11, 6 instead of 8 at the sides and 2 instead of 3
    // above and below; paintSpenderTag repeats the font choice.
    return paddedText(Fonts::ui(compact ? 10 : 11, QFont::DemiBold), spenderText(name), compact ? 6 : 8, compact ? 2 : 3);
}

void paintSpenderTag(QPainter& painter, const QRectF& rect, const QString& name, bool compact)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is looked up by the raw name, whereas the text drawn below goes through
    // spenderText.
    const QColor color = DSColor::spender(name)();
    painter.fillPath(capsulePath(rect), withAlpha(color, 0.12));
    painter.setFont(Fonts::ui(compact ? 10 : 11, QFont::DemiBold));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, spenderText(name));
    painter.restore();
}

TagPill::TagPill(std::optional<TagSpec> spec, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
    setSpec(std::move(spec));
}

void TagPill::setSpec(std::optional<TagSpec> spec)
{
    m_spec = std::move(spec);
    // A hidden widget takes no room in a layout, so an absent spec leaves no gap. The geometry
    // update that follows is needed because a new label can change the width.
    setVisible(m_spec.has_value());
    setAccessibleName(m_spec ? m_spec->label : QString());
    updateGeometry();
    update();
}

QSize TagPill::sizeHint() const
{
    return m_spec ? tagPillSize(*m_spec) : QSize(0, 0);
}

void TagPill::paintEvent(QPaintEvent*)
{
    if (!m_spec)
        return;
    QPainter p(this);
    paintTagPill(p, QRectF(rect()), *m_spec);
}

SpenderTag::SpenderTag(const QString& name, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(spenderText(name));
    followTheme(this);
}

QSize SpenderTag::sizeHint() const
{
    return spenderTagSize(m_name, m_compact);
}

void SpenderTag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintSpenderTag(p, QRectF(rect()), m_name, m_compact);
}

CategoryChip::CategoryChip(const QString& name, const QColor& color, bool selected, Size size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
    , m_selected(selected)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(spenderText(name));
    followTheme(this);
}

void CategoryChip::setSelected(bool selected)
{
    // Selection changes colours and outline but neither font nor padding, so a repaint is enough.
    m_selected = selected;
    update();
}

QSize CategoryChip::sizeHint() const
{
    const bool compact = m_size == Size::Compact;
    const QFont font = Fonts::ui(compact ? 11 : 12, QFont::Medium);
    const QSize text = paddedText(font, m_name, compact ? 8 : 12, compact ? 3 : 5);
    // Adds the dot and the 6 pixel gap after it to the padded text. A compact chip with a 20 pixel
    // name is 20 + 16 + 6 + 6 = 48 wide; when painted, the dot spans 8 to 14 and the name 20 to
    // 40, leaving 8 on the right.
    return {text.width() + (compact ? 6 : 8) + 6, text.height()};
}

void CategoryChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool compact = m_size == Size::Compact;
    const QRectF r = rect();
    p.fillPath(capsulePath(r), m_selected ? DSColor::indigoSoft() : SystemColor::controlBackground());
    if (m_selected)
        strokeInside(p, r, r.height() / 2, DSColor::indigo(), 0.75); // a hairline (line width 0)
    else
        strokeInside(p, r, r.height() / 2, DSColor::gray200(), 1);
    // Dot size and left inset repeat the numbers in sizeHint; change them together or the right
    // padding becomes uneven.
    const double dot = compact ? 6 : 8;
    const double x = compact ? 8 : 12;
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(x, (r.height() - dot) / 2, dot, dot));
    p.setFont(Fonts::ui(compact ? 11 : 12, QFont::Medium));
    p.setPen(m_selected ? DSColor::indigo() : DSColor::gray700());
    p.drawText(QRectF(x + dot + 6, 0, r.width(), r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_name);
}

AmountText::AmountText(double value, const std::optional<QString>& currency, Size size, bool colorize, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_currency(currency)
    , m_size(size)
    , m_colorize(colorize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set once, which suffices because value and currency have no setters.
    setAccessibleName(text());
    followTheme(this);
}

QString AmountText::text() const
{
    return DSFormat::amount(m_value, m_currency);
}

QColor AmountText::textColor() const
{
    return amountUsesIncomeColor(m_value, m_colorize) ? DSColor::income() : DSColor::gray900();
}

// Hides QWidget::font() inside this class, so measuring and painting both get the font for the
// size chosen here and not the widget's own.
QFont AmountText::font() const
{
    switch (m_size) {
    case Size::Body:
        return Fonts::figures(14, QFont::DemiBold);
    case Size::Large:
        return Fonts::figures(20, QFont::Bold);
    case Size::Display:
        break;
    }
    QFont f = Fonts::figures(28, QFont::Bold);
    // Tightens the largest size by half a pixel per character. sizeHint measures with this font,
    // so the spacing is already counted.
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    return f;
}

QSize AmountText::sizeHint() const
{
    return paddedText(font(), text(), 1, 0);
}

void AmountText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    p.setPen(textColor());
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, text());
}

StatusDot::StatusDot(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setFixedSize(8, 8);
    followTheme(this);
}

QColor StatusDot::dotColor() const
{
    // Missing leaves the switch and gets the grey below, which also serves as the fallback.
    switch (m_kind) {
    case Kind::Confirmed:
        return DSColor::success();
    case Kind::Pending:
        return DSColor::warning();
    case Kind::Missing:
        break;
    }
    return DSColor::gray300();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    p.drawEllipse(QRectF(rect()));
}

namespace {
// Space between track edge and segments, and between neighbouring segments; segmentRect and
// sizeHint both depend on the edge value.
constexpr int kTrackPad = 3;
constexpr int kSegSpacing = 4;
QFont segmentFont() { return Fonts::ui(12, QFont::Medium); }
} // namespace

SegmentedPill::SegmentedPill(std::vector<Option> options, QVariant selection, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_selection(std::move(selection))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Strong focus lets both Tab and a click focus the picker, which the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
    followTheme(this);
    trackKeyboardFocus(this);
}

void SegmentedPill::setSelection(const QVariant& value)
{
    // An unchanged value emits nothing, so a slot that writes the same selection back does not
    // start a loop. Values are not checked against the options; one that matches none leaves no
    // segment lifted.
    if (m_selection == value)
        return;
    // Stored before the signal goes out, so slots that read selection() see the new value.
    m_selection = value;
    update();
    emit selectionChanged(value);
}

void SegmentedPill::setLabels(const QStringList& labels)
{
    bool changed = false;
    // Runs to the end of the shorter list: surplus labels are ignored and options without a new
    // label keep the old one.
    for (int i = 0; i < int(m_options.size()) && i < labels.size(); ++i) {
        QString& label = m_options[std::size_t(i)].label;
        // The comparison has to come before the assignment, which overwrites the old label.
        changed = changed || label != labels[i];
        label = labels[i];
    }
    if (!changed)
        return;
    updateGeometry();
    update();
}

QString SegmentedPill::label(int index) const
{
    return index >= 0 && index < int(m_options.size()) ? m_options[std::size_t(index)].label : QString();
}

int SegmentedPill::selectedIndex() const
{
    for (int i = 0; i < int(m_options.size()); ++i) {
        if (m_options[std::size_t(i)].value == m_selection)
            return i;
    }
    return -1;
}

QRect SegmentedPill::segmentRect(int index) const
{
    // Walks from the left, adding up widths. With segments 40 and 50 wide, the first starts at 3
    // and the second at 3 + 40 + 4 = 47. An index outside the options ends in a null rectangle.
    int x = kTrackPad;
    // paddedText takes the height from the font alone, so the sample character does not affect it
    // and all segments are equally tall.
    const int h = paddedText(segmentFont(), QStringLiteral("国"), 12, 5).height();
    for (int i = 0; i < int(m_options.size()); ++i) {
        const int w = paddedText(segmentFont(), m_options[std::size_t(i)].label, 12, 5).width();
        if (i == index)
            return QRect(x, kTrackPad, w, h);
        x += w + kSegSpacing;
    }
    return {};
}

QSize SegmentedPill::sizeHint() const
{
    // Without options there is no last segment to measure, so only the padding remains.
    if (m_options.empty())
        return {2 * kTrackPad, 2 * kTrackPad};
    const QRect last = segmentRect(int(m_options.size()) - 1);
    // QRect::right() is the last pixel inside, hence the + 1. A last segment at 47 with width 50
    // has right() 96, giving 96 + 1 + 3 = 100.
    return {last.right() + 1 + kTrackPad, last.bottom() + 1 + kTrackPad};
}

void SegmentedPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(rect(), ds::radiusField), DSColor::gray100());
    const int selected = selectedIndex();
    p.setFont(segmentFont());
    for (int i = 0; i < int(m_options.size()); ++i) {
        const QRectF r = segmentRect(i);
        if (i == selected) {
            // The faint shadow, one pixel lower, must be painted before the segment that covers
            // most of it.
            p.fillPath(roundedPath(r.translated(0, 1), ds::radiusSmall), QColor(0, 0, 0, 15));
            p.fillPath(roundedPath(r, ds::radiusSmall), SystemColor::controlBackground());
        }
        p.setPen(i == selected ? DSColor::indigo() : DSColor::gray500());
        p.drawText(r, Qt::AlignCenter, m_options[std::size_t(i)].label);
    }
    if (showsFocusRing(this))
        strokeInside(p, rect(), ds::radiusField, DSColor::indigoRing(), 1.5);
}

void SegmentedPill::mouseReleaseEvent(QMouseEvent* event)
{
    // Selection happens on release and by the release position; a point in the padding or between
    // segments changes nothing.
    for (int i = 0; i < int(m_options.size()); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            setSelection(m_options[std::size_t(i)].value);
            return;
        }
    }
}

void SegmentedPill::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_options.size());
    // The zero check also protects the modulo below. Other keys go to the base class, so they can
    // still reach the parent.
    if (count == 0 || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    int index = selectedIndex();
    // Wraps at both ends: with three segments, Right from 2 gives 0 and Left from 0 gives 2. With
    // no match (-1), Right picks the first and Left the last.
    index = event->key() == Qt::Key_Right ? (index + 1) % count : (index <= 0 ? count - 1 : index - 1);
    setSelection(m_options[std::size_t(index)].value);
}

} // namespace kovalt
