// SPDX-License-Identifier: MIT
#include "app/kit/cards/Cards.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/CardsModel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

// Paints card surfaces and arranges a page's title row. Card and StatCard leave kShadowMargins
// free around their surface, because the shadow is painted inside the widget's own rectangle;
// TitledCard adds a title row to Card's layout. StatCard has no child widgets for its lines and
// draws them itself, so its size hint and painting must use the same fonts and paddings.
// PageHeader builds its blocks once, and arrange() then hands them to one or two rows, chosen by
// width or by an override.
Card::Card(int padding, int radius, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_radius(radius)
{
    const QMargins m = kShadowMargins;
    // The padding counts from the surface, not from the widget's edge: with the default 16 the
    // left margin is 3 + 16 = 19 and the bottom one 4 + 16 = 20.
    m_layout->setContentsMargins(m.left() + padding, m.top() + padding, m.right() + padding, m.bottom() + padding);
    m_layout->setSpacing(ds::spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    followTheme(this);
}

QRectF Card::surfaceRect() const
{
    return QRectF(rect()).marginsRemoved(QMarginsF(kShadowMargins));
}

void Card::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A card far taller than what is painted (a long list in a scrolling page) is painted as if it
    // ended a little beyond the painted band: its straight sides look the same there, and the
    // shadow's and surface's rounded paths are not filled down the whole card each time.
    QRectF r = surfaceRect();
    const double reach = m_radius + kCardShadowReach + 1; // a pixel to spare
    const QRectF band = QRectF(event->rect()).adjusted(0, -reach, 0, reach);
    // The shortened ends lie beyond the painted band by the radius, the shadow's reach and a
    // pixel, so their rounded corners and end shadows stay out of it. For a surface from y 2 to
    // 5000, radius 16 and an event from 1000 to 1100, the top moves to 983 and the bottom to 1117,
    // each further out by kCardShadowReach.
    r.setTop(std::max(r.top(), band.top()));
    r.setBottom(std::min(r.bottom(), band.bottom()));
    // A widget 6 pixels high or less has no surface left once the shadow margins of 2 and 4 are
    // taken off.
    if (r.height() <= 0)
        return;
    paintCardShadow(p, r, m_radius);
    p.fillPath(roundedPath(r, m_radius), SystemColor::controlBackground());
}

TitledCard::TitledCard(const QString& title, QWidget* trailing, QWidget* parent)
    : Card(24, 16, parent)
    , m_title(new KitLabel(title, Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray700))
{
    contentLayout()->setSpacing(ds::spacingLarge);
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingSmall);
    row->addWidget(m_title);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
    // The label is made without a parent; joining the row to the card's layout makes the card the
    // parent of it and of the trailing widget. As the row goes in first, whatever is added to
    // contentLayout() later stands below it.
    contentLayout()->addLayout(row);
}

namespace {
constexpr int kStatPadH = 20;
constexpr int kStatPadV = 18;
constexpr int kStatSpacing = 6;
QFont statLabelFont() { return Fonts::ui(13); }
QFont statDetailFont() { return Fonts::ui(11); }
QFont statValueFont(int px) { QFont f = Fonts::figures(px, QFont::Bold); f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5); return f; }
} // namespace

StatCard::StatCard(const QString& label, const QString& value, const std::optional<QString>& detail,
                   const DynamicColor& accent, Emphasis emphasis, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_value(value)
    , m_detail(detail)
    , m_accent(accent)
    , m_emphasis(emphasis)
{
    // The fixed height comes from sizeHint, which depends on fonts and constants but not on the
    // texts, so setValue and setDetail need a repaint and no new layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    followTheme(this);
}

void StatCard::setValue(const QString& value)
{
    m_value = value;
    update();
}

void StatCard::setDetail(const std::optional<QString>& detail)
{
    m_detail = detail;
    update();
}

int StatCard::valuePixelSize() const
{
    // At the hinted width of 166 this leaves 166 - 3 - 3 - 40 = 120 pixels for the value.
    const double available = width() - Card::kShadowMargins.left() - Card::kShadowMargins.right() - 2 * kStatPadH;
    // Shrinks down to half its size before it is cut.
    for (int px = ds::fontDisplay; px > ds::fontDisplay / 2; --px) {
        if (QFontMetricsF(statValueFont(px)).horizontalAdvance(m_value) <= available)
            return px;
    }
    // The loop measures 28 down to 15; 14 is returned unmeasured, and a value still too wide at
    // that size is elided by paintEvent.
    return ds::fontDisplay / 2;
}

QSize StatCard::sizeHint() const
{
    // The value's line is counted at the full display size even when it will be drawn smaller, so
    // cards side by side ask for the same height.
    const int h = QFontMetrics(statLabelFont()).height() + QFontMetrics(statValueFont(ds::fontDisplay)).height()
                  + QFontMetrics(statDetailFont()).height() + 2 * kStatSpacing + 2 * kStatPadV;
    const QMargins m = Card::kShadowMargins;
    return {160 + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize StatCard::minimumSizeHint() const
{
    // No line gives way vertically, so the minimum keeps the full height. At 80 wide, 80 - 6 - 40
    // = 34 pixels remain for text, and the value shrinks and is then cut.
    return {80, sizeHint().height()};
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).marginsRemoved(QMarginsF(Card::kShadowMargins));
    const double radius = ds::radiusCard;
    paintCardShadow(p, r, radius);
    const QPainterPath surface = roundedPath(r, radius);
    p.fillPath(surface, SystemColor::controlBackground());
    if (m_emphasis == Emphasis::Primary) {
        // The strip is clipped by the card's shape, so its ends follow the rounded top corners.
        p.save();
        p.setClipPath(surface);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 3), m_accent());
        p.restore();
    }
    const QRectF content = r.adjusted(kStatPadH, kStatPadV, -kStatPadH, -kStatPadV);
    // y is the top of the next line. The lambda holds it by reference and moves it down after
    // drawing, so the order of the calls below is the order on the card.
    double y = content.top();
    const auto line = [&](const QFont& font, const QColor& color, const QString& text) {
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(content.left(), y, content.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(text, Qt::ElideRight, content.width()));
        y += fm.height() + kStatSpacing;
    };
    line(statLabelFont(), DSColor::gray400(), m_label);
    {
        // Two metrics on purpose: the box takes the height of the full display size while the text
        // is elided with the fitted font. A shrunken value therefore stays centred in its line,
        // and the detail below does not move up.
        const QFontMetricsF big(statValueFont(ds::fontDisplay));
        const QFont font = statValueFont(valuePixelSize());
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(m_accent());
        p.drawText(QRectF(content.left(), y, content.width(), big.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m_value, Qt::ElideRight, content.width()));
        y += big.height() + kStatSpacing;
    }
    // Without a detail a blank line keeps the height of a one-line detail.
    line(statDetailFont(), DSColor::gray400(), m_detail.value_or(QStringLiteral(" ")));
}

PageHeader::PageHeader(const QString& title, Options options, QWidget* parent)
    : QWidget(parent)
    , m_trailing(options.trailing)
    , m_trailingAsTallAsTitles(options.trailingAsTallAsTitles)
{
    // Title and subtitle share one widget so that arrange() can move them as a unit and
    // regularWidth() can ask for a single size hint.
    m_titleBlock = new QWidget(this);
    auto* titleLayout = new QVBoxLayout(m_titleBlock);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(2);
    auto* titleLabel = new KitLabel(title, Fonts::ui(ds::fontTitle, QFont::Bold), DSColor::gray900);
    titleLabel->setWordWrap(true);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLayout->addWidget(titleLabel);
    if (options.subtitle) {
        m_subtitle = new KitLabel(*options.subtitle, Fonts::ui(ds::fontSmall), DSColor::gray400);
        m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
        titleLayout->addWidget(m_subtitle);
    }
    // Passing this check guarantees a value in monthLabel and a callable in both actions, which
    // the block uses without testing again. Otherwise the switcher's pointers stay null, which is
    // why the other methods test m_monthBlock or m_month first.
    if (showsMonthSwitcher(options.monthLabel.has_value(), bool(options.onPrevMonth), bool(options.onNextMonth))) {
        m_monthBlock = new QWidget(this);
        auto* row = new QHBoxLayout(m_monthBlock);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_prev = DSButton::icon(QStringLiteral("chevron.left"), 32);
        m_prev->setSymbolSize(13);
        m_prev->setAccessibleName(QStringLiteral("上个月"));
        m_next = DSButton::icon(QStringLiteral("chevron.right"), 32);
        m_next->setSymbolSize(13);
        m_next->setAccessibleName(QStringLiteral("下个月"));
        m_month = new KitLabel(*options.monthLabel, Fonts::figures(ds::fontCallout, QFont::Medium), DSColor::gray700);
        m_month->setAlignment(Qt::AlignCenter);
        // With the fixed policy the label is as wide as its text but at least 76, so the arrows
        // stay put while the month texts fit within that.
        m_month->setMinimumWidth(76);
        m_month->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // The action is copied into the lambda because options is gone once the constructor
        // returns.
        connect(m_prev, &QAbstractButton::clicked, this, [f = options.onPrevMonth] { f(); });
        connect(m_next, &QAbstractButton::clicked, this, [f = options.onNextMonth] { f(); });
        row->addWidget(m_prev);
        row->addWidget(m_month);
        row->addWidget(m_next);
    }
    if (m_trailing)
        m_trailing->setParent(this);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(12);
    m_row1 = new QHBoxLayout;
    m_row2 = new QHBoxLayout;
    m_root->addLayout(m_row1);
    m_root->addLayout(m_row2);
    // The header starts side by side; a later resizeEvent stacks it if the width it gets is too
    // small.
    arrange(false);
}

void PageHeader::setMonthLabel(const QString& label)
{
    if (m_month)
        m_month->setText(label);
}

int PageHeader::regularWidth() const
{
    int w = m_titleBlock->sizeHint().width();
    int parts = 0;
    if (m_monthBlock) {
        w += m_monthBlock->sizeHint().width();
        ++parts;
    }
    if (m_trailing) {
        w += m_trailing->sizeHint().width();
        ++parts;
    }
    // With hints of 200, 160 and 100 and both optional parts present, the result is 460 + 24 * 3 =
    // 532: a header 531 wide is stacked, one 532 wide is not. The widths come from the blocks and
    // not from the rows, so the threshold does not hang on the arrangement in force.
    return w + 24 * (parts + 1);
}

void PageHeader::setCompactOverride(std::optional<bool> compact)
{
    m_override = compact;
    // Without an override the choice falls back to the current width, so clearing the pin takes
    // effect at once and not at the next resize.
    arrange(m_override.value_or(useCompactLayout(width(), regularWidth())));
}

void PageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = m_override.value_or(useCompactLayout(event->size().width(), regularWidth()));
    // arrange() empties and refills both rows, so it runs only when the choice flips and not at
    // every step of a resize.
    if (compact != m_compact)
        arrange(compact);
}

void PageHeader::arrange(bool compact)
{
    m_compact = compact;
    // Both rows are emptied before either is filled, as a block may change rows and the old
    // stretch items would otherwise pile up. takeAt passes ownership of the item to the caller,
    // hence the delete.
    for (QHBoxLayout* row : {m_row1, m_row2}) {
        while (QLayoutItem* item = row->takeAt(0))
            delete item; // widgets stay children of the header
    }
    if (!compact) {
        m_row1->setSpacing(24);
        m_row1->addWidget(m_titleBlock, 0, Qt::AlignVCenter);
        m_row1->addStretch(1);
        if (m_monthBlock)
            m_row1->addWidget(m_monthBlock, 0, Qt::AlignVCenter);
        // An empty alignment lets the widget fill the row's height, while AlignVCenter keeps it at
        // its own height. The stacked arrangement below does not consult this flag.
        if (m_trailing)
            m_row1->addWidget(m_trailing, 0, m_trailingAsTallAsTitles ? Qt::Alignment() : Qt::AlignVCenter);
    } else {
        m_row1->addWidget(m_titleBlock);
        m_row2->setSpacing(12);
        if (m_monthBlock)
            m_row2->addWidget(m_monthBlock, 0, Qt::AlignVCenter);
        m_row2->addStretch(1);
        if (m_trailing)
            m_row2->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    // Side by side, the second row is empty, so no gap is kept above it.
    m_root->setSpacing(compact ? 12 : 0);
    m_root->invalidate();
}

} // namespace kovalt
