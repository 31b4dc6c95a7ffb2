// SPDX-License-Identifier: MIT
#include "app/body/MetricTile.h"

#include "app/body/BodyWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {
namespace {
// Lays out one metric as a card of three stacked lines: badge and name, value and unit, and the
// change. The constructor does all the work and the class has no setters of its own. deltaBadge
// decides from delta and deltaGood whether there is a change to show; its result is kept in
// m_badge and settles what the third line holds. m_arrow and m_figure are set only together with a
// badge.
constexpr int kTileBadge = 28;
constexpr int kTileArrow = 9;
constexpr int kTileValueToUnit = 3;
constexpr int kTileArrowToFigure = 2;
} // namespace

MetricTile::MetricTile(const QString& icon, const QString& name, const QString& value, const QString& unit,
                       const DynamicColor& accent, std::optional<double> delta, std::function<bool(double)> deltaGood,
                       QWidget* parent)
    : Card(ds::spacingLarge, ds::radiusCard, parent), m_badge(deltaBadge(delta, deltaGood))
{
    const QMargins shadow = kShadowMargins;
    QVBoxLayout* column = contentLayout();
    // This call replaces the margins the layout had, so the shadow's share has to be included to
    // keep the content clear of it.
    column->setContentsMargins(shadow.left() + ds::spacingLarge, shadow.top() + ds::spacing,
                               shadow.right() + ds::spacingLarge, shadow.bottom() + ds::spacing);
    column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingCompact);
    header->addWidget(new TintBadge(kTileBadge, ds::radiusSmall, accent, 0.14, icon, ds::fontBody));
    auto* nameText = new FittedText(name, ds::fontSmall, QFont::Normal, false, DSColor::gray500);
    nameText->setObjectName(QStringLiteral("metricTileName"));
    header->addWidget(nameText, 1);
    column->addLayout(header);

    auto* values = new QHBoxLayout;
    values->setSpacing(kTileValueToUnit);
    // The value may shrink to 0.6 of its size before it is cut, while the name above keeps the
    // default scale of 1.0 and is elided at once.
    m_value = new FittedText(value, ds::fontTitle, QFont::Bold, true, DSColor::gray900, 0.6);
    m_value->setObjectName(QStringLiteral("metricTileValue"));
    values->addWidget(m_value, 0, Qt::AlignBottom);
    if (!unit.isEmpty()) {
        m_unit = new KitLabel(unit, Fonts::ui(ds::fontCaption), DSColor::gray400);
        m_unit->setObjectName(QStringLiteral("metricTileUnit"));
        values->addWidget(m_unit, 0, Qt::AlignBottom);
    }
    // Takes up the spare width, so that the unit stays beside the value.
    values->addStretch(1);
    column->addLayout(values);

    m_deltaLine = new QWidget;
    m_deltaLine->setObjectName(QStringLiteral("metricTileDelta"));
    auto* line = new QHBoxLayout(m_deltaLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kTileArrowToFigure);
    if (m_badge) {
        // Tone and arrow are chosen independently: a fall that counts as good shows a down arrow
        // in the success colour.
        const DynamicColor& tone = m_badge->good ? DSColor::success : DSColor::expense;
        m_arrow = new SymbolLabel(m_badge->up ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"), kTileArrow,
                                  tone);
        m_figure = new KitLabel(m_badge->figure, Fonts::figures(ds::fontCaption), tone);
        line->addWidget(m_arrow, 0, Qt::AlignVCenter);
        line->addWidget(m_figure, 0, Qt::AlignVCenter);
    } else {
        // A blank in the figure's font keeps the line as tall as a badge.
        line->addWidget(new KitLabel(QStringLiteral(" "), Fonts::figures(ds::fontCaption), DSColor::gray400));
    }
    line->addStretch(1);
    column->addWidget(m_deltaLine);
}

} // namespace kovalt
