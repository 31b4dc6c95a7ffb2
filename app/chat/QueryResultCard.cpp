// SPDX-License-Identifier: MIT
#include "app/chat/QueryResultCard.h"

#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! The header: a flat button whose whole rectangle takes the click.
class HeaderButton : public QAbstractButton {
public:
    // trackKeyboardFocus works together with paintEvent below, which hands the focus ring to
    // paintFocusRing; this class keeps no focus state of its own.
    explicit HeaderButton(QWidget* parent) : QAbstractButton(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
        trackKeyboardFocus(this);
    }
    // The button has no text or icon, so its size comes from the layout the card installs on it.
    // Before that layout exists the invalid QSize() states no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    // The headline and second line wrap, so the header gets taller as the card gets narrower. This
    // and heightForWidth pass that dependency from the inner row to the card's column; -1 means
    // the height does not depend on the width.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required. No background is
    // filled here, which lets the card's tint show behind the labels.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(p, this, QRectF(rect()), ds::radiusSmall);
    }
};

//! A hairline across the card, inset 12 px at both ends.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is resolved at each paint. A card 300 px wide gets a line from x = 12 that is
        // 276 px long.
        p.fillRect(QRect(12, 0, width() - 24, 1), DSColor::gray200());
    }
};

} // namespace

// The result is a reference to a shared DynamicColor; calling it, as paintEvent does, gives the
// QColor. Income leaves the switch and shares the final return, so every path returns a colour.
const DynamicColor& QueryResultCard::accentColor(QueryResultModel::Accent accent)
{
    switch (accent) {
    case QueryResultModel::Accent::indigo:
        return DSColor::indigo;
    case QueryResultModel::Accent::gray700:
        return DSColor::gray700;
    case QueryResultModel::Accent::income:
        break;
    }
    return DSColor::income;
}

// Builds the header once from the model, which has no setter, so its texts need no later refresh.
// The rows are left to the first toggle.
QueryResultCard::QueryResultCard(QueryResultBlock block, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(block))
{
    setObjectName(QStringLiteral("queryResultCard"));
    followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new HeaderButton(this);
    m_header->setObjectName(QStringLiteral("queryHeader"));
    // The visible texts are child labels, so the button itself needs a name for assistive
    // technology.
    m_header->setAccessibleName(m_model.headline());
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    const DynamicColor& accent = accentColor(m_model.accent());
    auto* icon = new KitLabel(Symbols::glyph(m_model.symbol()), Fonts::icon(12), accent, m_header);
    icon->setObjectName(QStringLiteral("domainSymbol"));
    icon->setFixedWidth(16);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* headline = new KitLabel(m_model.headline(), Fonts::ui(ds::fontCallout), DSColor::gray900, m_header);
    headline->setWordWrap(true);
    headline->setObjectName(QStringLiteral("headline"));
    m_headline = headline;
    texts->addWidget(headline);
    if (const auto second = m_model.secondLine()) {
        auto* label = new KitLabel(*second, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, m_header);
        label->setWordWrap(true);
        label->setObjectName(QStringLiteral("title"));
        m_second = label;
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    // The absent chevron of a block without rows leaves m_chevron null. That matches the
    // canExpand() test in toggle, which must come before any use of the pointer.
    if (const auto chevron = m_model.chevron(false)) {
        m_chevron = new KitLabel(Symbols::glyph(*chevron), Fonts::icon(10), DSColor::gray400, m_header);
        m_chevron->setObjectName(QStringLiteral("chevron"));
        row->addWidget(m_chevron);
    }
    connect(m_header, &QAbstractButton::clicked, this, &QueryResultCard::toggle);
    column->addWidget(m_header);
}

// Empty until the card has been opened once, and still filled after it closes again, because
// closing only hides the area. The labels come in creation order, which is the order of the
// block's rows.
std::vector<QLabel*> QueryResultCard::rowLabels() const
{
    std::vector<QLabel*> out;
    if (!m_rows)
        return out;
    for (QLabel* label : m_rows->widget()->findChildren<QLabel*>(QStringLiteral("rowSummary"), Qt::FindDirectChildrenOnly))
        out.push_back(label);
    return out;
}

// The header stays clickable without rows, so this guard also protects the dereferences of m_rows,
// m_divider, m_chevron and the optional chevron below.
void QueryResultCard::toggle()
{
    if (!m_model.canExpand())
        return;
    m_expanded = !m_expanded;
    // m_expanded starts false, so the first toggle that gets here opens the card and builds both
    // widgets. Later toggles only show or hide them.
    if (m_expanded && !m_rows)
        buildRows();
    m_divider->setVisible(m_expanded);
    m_rows->setVisible(m_expanded);
    m_chevron->setText(Symbols::glyph(*m_model.chevron(m_expanded)));
}

// Must run only once per card, since each call would append another divider and area to the
// column.
void QueryResultCard::buildRows()
{
    // The cast holds because the constructor installs a QVBoxLayout on the card.
    auto* column = static_cast<QVBoxLayout*>(layout());
    m_divider = new Divider(this);
    column->addWidget(m_divider);
    m_rows = scrollingPage(this);
    m_rows->setObjectName(QStringLiteral("queryRows"));
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(12, 8, 12, 8);
    lines->setSpacing(4);
    for (const auto& row : m_model.block().rows) {
        auto* label = new KitLabel(m_model.rowSummary(row), Fonts::mono(ds::fontCaption), DSColor::gray700, content);
        label->setObjectName(QStringLiteral("rowSummary"));
        label->setWordWrap(true);
        // Selecting text uses mouse presses, which does not compete with toggling because the rows
        // lie outside the header.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
    }
    lines->addStretch(1);
    // The scroll area takes ownership of the parentless content here. Its layout has to be in
    // place first for the content to be sized and shown properly.
    m_rows->setWidget(content);
    // As tall as the rows, up to the limit; then the rows scroll.
    content->adjustSize();
    // The hint includes the 8 px margins above and below. A hint of 96 gives an area of 96 px,
    // while 600 is cut to 280.
    m_rows->setFixedHeight(std::min(kRowsMaxHeight, lines->sizeHint().height()));
    column->addWidget(m_rows);
}

void QueryResultCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The second pair of parentheses resolves the dynamic colour at paint time, so a repaint after
    // a theme change uses the new value.
    const QColor accent = accentColor(m_model.accent())();
    const QRectF r = QRectF(rect());
    p.fillPath(roundedPath(r, 12), withAlpha(accent, 0.06));
    strokeInside(p, r, 12, withAlpha(accent, 0.18), 1.0);
}

} // namespace kovalt
