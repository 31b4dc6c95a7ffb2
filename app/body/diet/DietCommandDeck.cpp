// SPDX-License-Identifier: MIT
#include "app/body/diet/DietCommandDeck.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {
namespace deck {

// Builds the card that opens the diet day: a dark green upper panel with an introduction, an add
// button and four signal tiles, and below it a line with the next action. The deck's constructor
// does all the work, taking figures and wording from DietToday and laying them out in tiles and
// labels. Totals, targets and hour are read only there, so the card shows the moment it was built.
// A click on the button runs the callback handed in by the caller.
constexpr int kTileColumn = 132;       // the narrowest column of the signal tiles
constexpr int kTileValueSize = 25;     // a tile's figure, bold
constexpr double kTileValueMinimum = 0.55;
constexpr int kUnitGap = 3;            // a figure beside its unit
constexpr double kTileFill = 0.08;     // a tile's white
constexpr double kButtonFill = 0.16;   // the add button's white
constexpr double kSentenceWhite = 0.72;
constexpr double kLabelWhite = 0.64;
constexpr double kUnitWhite = 0.62;
// Applied to the tile's accent colour, while the other opacities here are applied to white.
constexpr double kDetailOpacity = 0.92;

// One colour without a separate dark variant is enough, because the panel behind it is painted
// with fixed colours.
DynamicColor white(double opacity = 1.0)
{
    return DynamicColor(withAlpha(QColor(Qt::white), opacity));
}

//! The deck's dark green upper panel: its gradient runs from the top leading corner to the bottom
//! trailing one and follows the card's rounded top corners.
class GradientPanel : public QWidget {
public:
    // The radius has to match that of the card around it, or the painted corners and the card's
    // corners would not coincide.
    explicit GradientPanel(int radius) : m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // Built from the current rectangle at each paint, so the gradient still spans corner to
        // corner after a resize.
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, colorFromHex(u"#12352F"));
        gradient.setColorAt(1, colorFromHex(u"#1F5A49"));
        // The clip must be set before the fill, because the path below is deliberately taller than
        // the widget.
        p.setClipRect(r);
        // Extending the path by one radius pushes its lower corners out of the clip, leaving a
        // square bottom edge against the lower half. With height 200 and radius 16 the path ends
        // at 216 and its lower curves begin at 200, just where the clip stops.
        p.fillPath(roundedPath(r.adjusted(0, 0, 0, m_radius), m_radius), gradient);
    }

private:
    int m_radius;
};

} // namespace deck
} // namespace

// ---- signal tile ----------------------------------------------------------------------------------

DietSignalTile::DietSignalTile(const QString& label, const QString& value, const QString& unit, const QString& detail,
                               const DynamicColor& accent, QWidget* parent)
    : TintedPanel(Look{deck::white(), deck::kTileFill, 0, ds::radiusButton}, parent), m_accent(accent)
{
    // Tiles take the width their grid column offers, while their height follows the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = DietCards::column(ds::spacingTight, this);
    layout->setContentsMargins(ds::marginCard);
    layout->addWidget(uiLabel(label, ds::fontCaption, deck::white(deck::kLabelWhite), nullptr));
    auto* figure = new QHBoxLayout;
    figure->setSpacing(deck::kUnitGap);
    m_value = new FittedText(value, deck::kTileValueSize, QFont::Bold, true, deck::white(), deck::kTileValueMinimum);
    // The figure keeps to its own width, but may be made narrower, and does not stretch in height.
    m_value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    figure->addWidget(m_value, 0, Qt::AlignBottom);
    m_unit = uiLabel(unit, ds::fontCaption, deck::white(deck::kUnitWhite), nullptr);
    figure->addWidget(m_unit, 0, Qt::AlignBottom);
    // Takes up the spare width, so the unit stays right beside the figure instead of drifting to
    // the far edge.
    figure->addStretch(1);
    // The figure and unit were added while this row had no parent widget; joining the tile's
    // layout is what makes them children of the tile.
    layout->addLayout(figure);
    // The opacity is applied to the light and the dark accent separately, so the line still
    // follows the theme.
    m_detail = DietCards::textLine(detail, ds::fontCaption, DynamicColor(withAlpha(accent.light(), deck::kDetailOpacity),
                                                                         withAlpha(accent.dark(), deck::kDetailOpacity)));
    layout->addWidget(m_detail);
}

const QString& DietSignalTile::value() const
{
    // Handed out by reference, so callers should copy the text if they need it beyond the tile's
    // lifetime.
    return m_value->text();
}

QString DietSignalTile::unit() const
{
    return m_unit->text();
}

QString DietSignalTile::detail() const
{
    return m_detail->text();
}

// ---- deck -----------------------------------------------------------------------------------------

const DynamicColor& DietCommandDeck::colorOf(DietToday::Accent accent)
{
    using A = DietToday::Accent;
    // Warning leaves the switch for the final return, which also covers any value not listed. The
    // result is a reference, so a new case must name a colour that outlives the call, not build
    // one here.
    switch (accent) {
    case A::Intake:
        return BodyPalette::intake();
    case A::Move:
        return BodyPalette::move();
    case A::Protein:
        return BodyPalette::protein();
    case A::Success:
        return DSColor::success;
    case A::Warning:
        break;
    }
    return DSColor::warning;
}

DietCommandDeck::DietCommandDeck(const NutritionTotals& totals, const BodyTargets& targets, int hour,
                                 std::function<void()> onAddRecord, QWidget* parent)
    : Card(0, ds::radiusCard, parent)
{
    setObjectName(QStringLiteral("dietCommandDeck"));
    // Any gap here would open a strip between the green panel and the lower half.
    contentLayout()->setSpacing(ds::spacingNone);

    auto* upper = new deck::GradientPanel(ds::radiusCard);
    auto* top = DietCards::column(ds::spacingLarge, upper);
    top->setContentsMargins(ds::margins(ds::spacingSection));
    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingLarge);
    auto* intro = DietCards::column(ds::spacingSmall);
    intro->addWidget(DietCards::textLine(QStringLiteral("今日执行"), ds::fontTitle, deck::white(), QFont::Bold));
    intro->addWidget(DietCards::textLine(QStringLiteral("先保证能吃、能记、夜里不崩。营养目标之后用 1-2 周真实记录校准。"),
                                         ds::fontSmall, deck::white(deck::kSentenceWhite)));
    // The stretch gives the introduction all spare width, so the button stays at the trailing side
    // at its own width.
    header->addLayout(intro, 1);
    m_add = new PlainRowButton;
    m_add->setObjectName(QStringLiteral("dietDeckAddButton"));
    // The visible words sit in a child label and the button has no text of its own, so assistive
    // technology needs the name set here.
    m_add->setAccessibleName(QStringLiteral("记录一餐"));
    m_add->setFill(deck::white(deck::kButtonFill), -1);
    auto* addRow = new QHBoxLayout(m_add);
    addRow->setContentsMargins(ds::margins(ds::spacing, ds::spacingSmall));
    addRow->setSpacing(ds::spacingTight);
    addRow->addWidget(new SymbolLabel(QStringLiteral("plus"), ds::fontSmall, deck::white()));
    KitLabel* addLabel = uiLabel(QStringLiteral("记录一餐"), ds::fontSmall, deck::white(), nullptr, QFont::DemiBold);
    // Inside a button a label would take the button's text role, which its colour does not set.
    addLabel->setForegroundRole(QPalette::WindowText);
    addRow->addWidget(addLabel);
    // The callback is moved into the connection, so `onAddRecord` must not be used after this
    // statement. With `this` as context, the connection ends with the deck.
    connect(m_add, &QAbstractButton::clicked, this, [onAddRecord = std::move(onAddRecord)] {
        // Calling an empty std::function throws, so a deck built without a callback simply ignores
        // the click.
        if (onAddRecord)
            onAddRecord();
    });
    header->addWidget(m_add, 0, Qt::AlignTop);
    top->addLayout(header);

    auto* grid = new QWidget;
    m_grid = new TimeActionGrid(deck::kTileColumn, ds::spacing, grid);
    const std::array<DietToday::SignalTile, 4> tiles = DietToday::signalTiles(totals, targets);
    // `m_tiles` is filled by the same index, so its order is that of signalTiles and it needs room
    // for all four.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const DietToday::SignalTile& t = tiles[i];
        m_tiles[i] = new DietSignalTile(t.label, t.value, t.unit, t.detail, colorOf(t.accent));
        m_grid->addWidget(m_tiles[i]);
    }
    top->addWidget(grid);
    contentLayout()->addWidget(upper);

    auto* lower = new QWidget;
    auto* bottom = DietCards::column(ds::spacing, lower);
    bottom->setContentsMargins(ds::margins(ds::spacingSection));
    auto* heading = new QHBoxLayout;
    heading->setSpacing(ds::spacingTight);
    heading->addWidget(new SymbolLabel(QStringLiteral("arrow.down.circle"), ds::fontSmall, DSColor::gray500));
    heading->addWidget(uiLabel(QStringLiteral("下一步"), ds::fontSmall, DSColor::gray500, nullptr, QFont::DemiBold));
    heading->addStretch(1);
    bottom->addLayout(heading);
    // The hour comes from the caller and is not read from a clock here, so the same arguments lead
    // to the same request for a text.
    m_next = DietCards::textLine(DietToday::nextActionText(hour, totals), ds::fontCallout, DSColor::gray900, QFont::Medium);
    m_next->setObjectName(QStringLiteral("dietNextAction"));
    bottom->addWidget(m_next);
    contentLayout()->addWidget(lower);
}

} // namespace kovalt
