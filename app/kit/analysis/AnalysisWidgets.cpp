// SPDX-License-Identifier: MIT
#include "app/kit/text/ChineseDates.h"
#include "app/kit/analysis/AnalysisWidgets.h"

#include "app/kit/analysis/AnalysisWidgetsModel.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/buttons/RangePill.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

QColor AnalysisPalette::dim(const QString& name)
{
    const std::optional<RgbColor> rgb = AnalysisMath::dimColor(name);
    // The fallback is resolved for the appearance at the time of the call; the returned QColor
    // does not follow a later change.
    return rgb ? toQColor(*rgb) : DSColor::gray400();
}

// The clock is held by reference and must outlive the bar, since each click on a preset pill reads
// it.
AnalysisRangeBar::AnalysisRangeBar(const AnalysisRange& range, QWidget* parent, const Clock& clock)
    : QWidget(parent)
    , m_clock(clock)
    , m_range(range)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Both scroll bars are off and the page pins its sideways range to 0, so pills that don't fit
    // are cut at the right edge instead of scrolling.
    auto* scroll = scrollingPage(nullptr, Qt::ScrollBarAlwaysOff);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    for (AnalysisRange::Preset preset : AnalysisRange::allPresets) {
        auto* pill = new RangePill(AnalysisRange::rawValue(preset), false);
        connect(pill, &QAbstractButton::clicked, this, [this, preset] {
            // Today is read at the click and not when the bar is built, so a bar left open past
            // midnight still gives the right days.
            setRange(AnalysisRange::preset(preset, AnalysisDate::today(m_clock)));
        });
        // The pills are stored in the order of allPresets, which must stay the order of the enum
        // because presetPill uses the enum value as an index.
        m_presets.push_back(pill);
        layout->addWidget(pill);
    }
    m_custom = new RangePill(QStringLiteral("自定义"), true);
    connect(m_custom, &QAbstractButton::clicked, this, &AnalysisRangeBar::openCustom);
    layout->addWidget(m_custom);
    layout->addStretch(1);
    scroll->setWidget(row);
    // The row never scrolls vertically, so the area is fixed to the row's height. This has to
    // follow the adding of the pills, which determine the size hint.
    scroll->setFixedHeight(row->sizeHint().height());
    outer->addWidget(scroll);
    // Lights the pills for the initial range without emitting rangeChanged, so the creator must
    // read range() itself.
    refresh();
}

QAbstractButton* AnalysisRangeBar::presetPill(AnalysisRange::Preset preset) const
{
    return m_presets[std::size_t(preset)];
}

// The single way to change the range, for pill clicks, the popup and outside callers. The pills
// are refreshed before the signal, so slots see them in the new state. It emits even when the
// range is equal to the old one.
void AnalysisRangeBar::setRange(const AnalysisRange& range)
{
    m_range = range;
    refresh();
    emit rangeChanged(m_range);
}

// Sets every pill from m_range, which also undoes the toggling a click causes. The casts hold
// because the constructor puts only RangePill objects in these members.
void AnalysisRangeBar::refresh()
{
    for (AnalysisRange::Preset preset : AnalysisRange::allPresets)
        static_cast<RangePill*>(presetPill(preset))->setLit(m_range.isLit(preset));
    auto* custom = static_cast<RangePill*>(m_custom);
    custom->setText(m_range.customPillText());
    custom->setLit(m_range.isCustom());
    // The text may change from "自定义" to something like "3/1–3/15", so the layout has to ask for
    // the pill's size again.
    custom->updateGeometry();
}

// Builds the popup on the first click and reuses it afterwards. Until then the popup, picker and
// apply button pointers are null; after that they stay set, also while the popup is hidden.
void AnalysisRangeBar::openCustom()
{
    refresh(); // a click toggles the pill; only the range decides whether it is lit
    if (!m_popup) {
        // As a Qt::Popup it is a window of its own that closes on a click outside; as a child of
        // the bar it is destroyed with it. Closing it that way leaves the range unchanged.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setAutoFillBackground(true);
        m_popup->setMinimumWidth(280);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
        layout->addWidget(new KitLabel(QStringLiteral("自定义范围"), Fonts::ui(17, QFont::DemiBold), DSColor::gray900));
        auto* form = new QFormLayout;
        m_from = new QDateEdit;
        m_to = new QDateEdit;
        for (QDateEdit* edit : {m_from, m_to}) {
            edit->setCalendarPopup(true);
            edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            useChineseDates(*edit);
        }
        m_from->setAccessibleName(QStringLiteral("开始"));
        m_to->setAccessibleName(QStringLiteral("结束"));
        form->addRow(QStringLiteral("开始"), m_from);
        form->addRow(QStringLiteral("结束"), m_to);
        layout->addLayout(form);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* apply = DSButton::primary(QStringLiteral("应用"), ControlSize::Small);
        m_apply = apply;
        connect(apply, &QAbstractButton::clicked, this, &AnalysisRangeBar::applyCustom);
        buttons->addWidget(apply);
        layout->addLayout(buttons);
    }
    // The pickers always open on the current range.
    m_from->setDate(m_range.from);
    m_to->setDate(m_range.to);
    m_popup->adjustSize();
    // A popup is positioned in screen coordinates, so the point 4 px below the pill's lower left
    // corner is mapped to global ones.
    m_popup->move(m_custom->mapToGlobal(QPoint(0, m_custom->height() + 4)));
    m_popup->show();
}

void AnalysisRangeBar::applyCustom()
{
    // The pickers don't restrict each other; custom() puts the two days in order. Listeners of
    // rangeChanged run before the popup hides.
    setRange(AnalysisRange::custom(m_from->date(), m_to->date()));
    m_popup->hide();
}

// Without a title no label is added, and the content starts at the top margin.
AnalysisCard::AnalysisCard(const std::optional<QString>& title, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    followTheme(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The same four numbers inset the card in paintEvent and must change together. With the 16 px
    // padding the content margins become 19, 18, 19 and 20.
    const QMargins s(3, 2, 3, 4); // room for the shadow
    m_layout->setContentsMargins(16 + s.left(), 16 + s.top(), 16 + s.right(), 16 + s.bottom());
    m_layout->setSpacing(12);
    if (title) {
        QFont font = Fonts::ui(12, QFont::Medium);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        auto* label = new KitLabel(*title, font, DSColor::gray500);
        label->setObjectName(QStringLiteral("analysisCardTitle"));
        m_layout->addWidget(label);
    }
}

void AnalysisCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card is drawn smaller than the widget because painting is clipped to the widget, and the
    // shadow needs the rim: a 200 x 100 widget holds a 194 x 94 card.
    const QRectF r = QRectF(rect()).adjusted(3, 2, -3, -4);
    // The shadow goes first so that the card's fill covers the part beneath it.
    paintCardShadow(p, r, ds::radiusCard);
    p.fillPath(roundedPath(r, ds::radiusCard), SystemColor::controlBackground());
}

// The dot and bar colour is a plain QColor fixed by the caller, while the text and track colours
// are resolved at each paint.
AnalysisBreakdownRow::AnalysisBreakdownRow(const QString& name, const QColor& color, const QString& valueText,
                                           double fraction, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
    , m_value(valueText)
    , m_fraction(fraction)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(name + u' ' + valueText);
    followTheme(this);
}

QSize AnalysisBreakdownRow::sizeHint() const
{
    // Text line, 5 px gap and 6 px bar, the same measures paintEvent uses: a 20 px line gives a
    // height of 31.
    return {240, QFontMetrics(Fonts::ui(15)).height() + 5 + 6};
}

double AnalysisBreakdownRow::fillWidth() const
{
    return AnalysisMath::breakdownFill(m_fraction, width());
}

void AnalysisBreakdownRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int line = QFontMetrics(Fonts::ui(15)).height();
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // Centres the 8 px dot on the text line, not on the whole row: with a 20 px line it starts at
    // y = 6.
    p.drawEllipse(QRectF(0, (line - 8) / 2.0, 8, 8));
    const QFont valueFont = Fonts::figures(15, QFont::Medium);
    const int valueWidth = QFontMetrics(valueFont).horizontalAdvance(m_value);
    p.setFont(Fonts::ui(15));
    p.setPen(DSColor::gray900());
    // The value is measured first and the name gets what is left, 8 px short of it. In a 240 px
    // row with a 40 px value the name has 177 px and is elided beyond that; the value is never
    // shortened.
    const QRectF nameRect(15, 0, width() - 15 - valueWidth - 8, line);
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(p.font()).elidedText(m_name, Qt::ElideRight, int(nameRect.width())));
    p.setFont(valueFont);
    p.drawText(QRectF(0, 0, width(), line), Qt::AlignVCenter | Qt::AlignRight, m_value);
    const QRectF track(0, line + 5, width(), 6);
    p.fillPath(capsulePath(track), DSColor::gray100());
    // The filled part lies over the track and shares its left edge and height, so only its width
    // shows the share.
    p.fillPath(capsulePath(QRectF(track.left(), track.top(), fillWidth(), track.height())), withAlpha(m_color, 0.85));
}

AnalysisLegendChip::AnalysisLegendChip(const QColor& color, const QString& label, const QString& value,
                                       std::optional<double> pct, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_label(label)
    , m_value(value)
    , m_pct(pct)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
}

std::optional<QString> AnalysisLegendChip::percentText() const
{
    // There are two ways to get no text: no percentage was given, or AnalysisMath::percentText
    // returns none for it. Both sizeHint and paintEvent ask here, so the reserved width and the
    // drawing agree.
    return m_pct ? AnalysisMath::percentText(*m_pct) : std::nullopt;
}

QSize AnalysisLegendChip::sizeHint() const
{
    // Adds up the advances paintEvent makes: dot 9, gap 6, label, gap 6, value. A 40 px label and
    // a 30 px value give 91; a 20 px percentage adds 26, and the spare pixel below makes 118.
    int w = 9 + 6 + QFontMetrics(Fonts::ui(13)).horizontalAdvance(m_label) + 6
            + QFontMetrics(Fonts::figures(13, QFont::DemiBold)).horizontalAdvance(m_value);
    if (const auto pct = percentText())
        w += 6 + QFontMetrics(Fonts::figures(11)).horizontalAdvance(*pct);
    return {w + 1, QFontMetrics(Fonts::ui(13)).height()};
}

void AnalysisLegendChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(0, (r.height() - 9) / 2, 9, 9));
    // Dot width plus gap, 9 + 6.
    double x = 15;
    // Draws one piece at x and moves x past it and a 6 px gap, so the order of the calls is the
    // order from left to right. The fonts must match those measured in sizeHint, or the last piece
    // is cut.
    const auto text = [&](const QFont& font, const QColor& color, const QString& s) {
        p.setFont(font);
        p.setPen(color);
        const int w = QFontMetrics(font).horizontalAdvance(s);
        p.drawText(QRectF(x, 0, w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, s);
        x += w + 6;
    };
    text(Fonts::ui(13), DSColor::gray700(), m_label);
    text(Fonts::figures(13, QFont::DemiBold), DSColor::gray900(), m_value);
    if (const auto pct = percentText())
        text(Fonts::figures(11), DSColor::gray500(), *pct);
}

AnalysisProportionBar::AnalysisProportionBar(std::vector<Seg> segments, int height, QWidget* parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
    , m_height(height)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

void AnalysisProportionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath capsule = capsulePath(r);
    std::vector<double> values;
    for (const Seg& s : m_segments)
        values.push_back(s.value);
    const std::vector<double> widths = AnalysisMath::segmentWidths(values, r.width());
    p.save();
    // The segments are plain rectangles; the clip gives the first and last their round ends.
    p.setClipPath(capsule);
    double x = 0;
    // widths[i] belongs to m_segments[i], so segmentWidths must keep the order and give no more
    // entries than it received.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        p.fillRect(QRectF(x, 0, widths[i], r.height()), m_segments[i].color);
        x += widths[i];
    }
    // Lifts the clip before the outline, which would otherwise be trimmed along the capsule's
    // edge.
    p.restore();
    strokeInside(p, r, r.height() / 2, withAlpha(DSColor::gray200(), 0.5), 0.5);
}

AnalysisBackBar::AnalysisBackBar(QWidget* parent)
    : QAbstractButton(parent)
{
    // The button's text is the single source for the accessible name, the measured width and the
    // painted label.
    setText(QStringLiteral("返回报告"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
    trackKeyboardFocus(this);
}

QSize AnalysisBackBar::sizeHint() const
{
    return {200, QFontMetrics(Fonts::ui(13, QFont::Medium)).height() + 10};
}

void AnalysisBackBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = Fonts::ui(13, QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // The capsule hugs the label at the leading edge; the whole row is clickable.
    const QRectF capsule(0, 0, 10 + 12 + 4 + textWidth + 10, height());
    // The capsule's width is padding 10, symbol 12, gap 4, the text and padding 10: a 52 px text
    // gives 88. The symbol's x of 10 and the text's x of 26 below follow from the same sums.
    p.fillPath(capsulePath(capsule), DSColor::indigoSoft());
    // The ring is drawn inside the capsule because the capsule fills the widget's height, and
    // anything outside would be clipped.
    if (showsFocusRing(this))
        strokeInside(p, capsule, capsule.height() / 2, DSColor::indigoRing(), 2);
    Symbols::paint(p, QRectF(10, 0, 12, height()), u"chevron.left", 12, DSColor::indigo());
    p.setFont(font);
    p.setPen(DSColor::indigo());
    p.drawText(QRectF(26, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kovalt
