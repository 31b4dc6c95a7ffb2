// SPDX-License-Identifier: MIT
#include "app/servers/ResourceCapacityTab.h"

#include "app/kit/cards/TintedPanel.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/servers/ResourceCapacityModel.h"
#include "app/servers/ServersCards.h"
#include "app/servers/ServersTone.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kovalt::servers {

namespace {

// Columns of the bar rows.
constexpr int kHostColumn = 44;
// Text column at the right of a water level's bar. sizeHint, trackRect and paintEvent all take it
// from here, so the track they report is the one that gets painted.
constexpr int kPercentColumn = 34;
constexpr int kCountLabelColumn = 40;
constexpr int kDimensionLabelColumn = 44;
constexpr int kFiguresColumn = 48;
// Passed as the line maximum for names, so a long one grows its row downwards instead of being
// cut.
constexpr int kNoLineLimit = std::numeric_limits<int>::max();
constexpr double kPillFill = 0.12;
constexpr double kTipFill = 0.07;
constexpr double kTipStroke = 0.22;
constexpr double kWarningFill = 0.10;
constexpr double kWarningStroke = 0.28;
constexpr double kInfoFill = 0.07;
constexpr double kInfoStroke = 0.20;

// Returns the label it was given, so the call can be nested inside addWidget.
KitLabel* wrapping(KitLabel* label)
{
    label->setWordWrap(true);
    return label;
}

//! A label that wraps anywhere in its fixed column, however long the text.
QWidget* columnLabel(const QString& text, const DynamicColor& color, int width, const char* name, QWidget* parent)
{
    auto* label = new LineLimitedLabel(text, Fonts::ui(ds::fontCaption), color, kNoLineLimit, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedWidth(width);
    return label;
}

// The card itself has no margins: the totals and each row bring their own insets, which lets the
// hairline under the totals run the card's full width.
QWidget* costSummaryCard(const CostCard& cost, QWidget* parent)
{
    auto* card = new ServersCard(QMargins(), ds::spacingNone, parent);
    card->setObjectName(QStringLiteral("resourcesCostCard"));
    auto* totals = new QVBoxLayout;
    totals->setSpacing(ds::spacingHairline);
    totals->setContentsMargins(0, ds::spacing, 0, ds::spacing);
    totals->addWidget(named(uiLabel(cost.monthly, ds::fontDisplay, DSColor::gray900, card, QFont::Bold), "costMonthly"), 0,
                      Qt::AlignHCenter);
    totals->addWidget(named(uiLabel(cost.yearly, ds::fontCaption, DSColor::gray500, card), "costYearly"), 0, Qt::AlignHCenter);
    card->column()->addLayout(totals);
    card->column()->addWidget(new Hairline(card));
    for (const CostRow& item : cost.rows) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(ds::marginCompact);
        row->setSpacing(ds::spacingSmall);
        row->addWidget(named(uiLabel(item.host, ds::fontSmall, DSColor::gray700, card), "costHost"));
        // The stretch keeps the host at the left and pushes label and amount to the right edge.
        row->addStretch(1);
        const DynamicColor& tone = item.free ? DSColor::success : DSColor::gray500;
        row->addWidget(named(uiLabel(item.label, ds::fontCaption, tone, card), "costLabel"));
        auto* amount = new KitLabel(item.amount, Fonts::figures(ds::fontSmall, QFont::DemiBold),
                                    item.free ? DSColor::success : DSColor::gray900, card);
        row->addWidget(named(amount, "costAmount"));
        card->column()->addLayout(row);
        // Every row gets a divider, the last one too.
        addRowDivider(card->column(), card);
    }
    return card;
}

//! A bar row of a card: the label in its column, the bar and the figures.
void addBarRow(QVBoxLayout* column, const LevelRow& row, const DynamicColor& labelColor, int labelWidth, int textWidth,
               const char* labelName, QWidget* parent)
{
    // The label's width is fixed and the bar has the only stretch, so the bars of one card start
    // at the same x and share the remaining width equally, whatever the labels say.
    auto* line = new QHBoxLayout;
    line->setSpacing(ds::spacingSmall);
    line->addWidget(columnLabel(row.label, labelColor, labelWidth, labelName, parent), 0, Qt::AlignVCenter);
    line->addWidget(new LevelBar(row.text, row.fill, row.tone, textWidth, parent), 1, Qt::AlignVCenter);
    column->addLayout(line);
}

QWidget* waterLevelCard(const std::vector<LevelRow>& rows, const char* name, QWidget* parent)
{
    auto* card = new WaterLevelCard(rows, parent);
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

QWidget* tipBox(const QString& text, QWidget* parent)
{
    auto* box = new TintedPanel({DSColor::indigo, kTipFill, kTipStroke, ds::radiusSmall}, parent);
    box->setObjectName(QStringLiteral("quotaTipBox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(ds::margins(ds::spacingSmall));
    layout->addWidget(named(wrapping(uiLabel(text, ds::fontCaption, DSColor::gray700, box)), "quotaTip"));
    return box;
}

// Turns the model's QuotaCard into widgets. The model's function of the same name builds that
// QuotaCard from a Quota; the argument's type picks the overload.
QWidget* quotaCard(const QuotaCard& quota, QWidget* parent)
{
    auto* card = new ServersCard(ds::marginCard, ds::spacingSmall, parent);
    card->setObjectName(QStringLiteral("resourcesQuotaCard"));
    auto* header = new QHBoxLayout;
    header->addWidget(named(uiLabel(quota.name, ds::fontCallout, DSColor::gray900, card, QFont::Medium), "quotaName"));
    header->addStretch(1);
    if (quota.pill) {
        // Copied so that the lambda below holds no reference to `quota`, and can be called after
        // the card's data is gone. The colour is looked up on each call from the tone, not stored.
        const Tone tone = quota.pill->tone;
        auto* pill = new CapsuleLabel(quota.pill->text, Fonts::ui(ds::fontCaption, QFont::DemiBold),
                                      QSize(ds::spacingSmall, ds::spacingHairline), [tone] {
                                          const QColor colour = toneColor(tone)();
                                          return std::pair{withAlpha(colour, kPillFill), colour};
                                      },
                                      card);
        pill->setObjectName(QStringLiteral("quotaPill"));
        pill->setProperty("tone", int(tone));
        header->addWidget(pill);
    }
    card->column()->addLayout(header);
    // Decides the label column alone: 44 px for dimensions, 40 px for a count bar. Which bars,
    // note and tip exist was settled by the model, and they are added here in that order.
    const bool dimensions = quota.kind == QuotaCard::Bars::Dimensions;
    for (const LevelRow& row : quota.bars)
        addBarRow(card->column(), row, DSColor::gray500, dimensions ? kDimensionLabelColumn : kCountLabelColumn,
                  kFiguresColumn, "quotaBarLabel", card);
    if (quota.note)
        card->column()->addWidget(named(wrapping(uiLabel(*quota.note, ds::fontCaption, DSColor::gray500, card)), "quotaNote"));
    if (quota.tip)
        card->column()->addWidget(tipBox(*quota.tip, card));
    return card;
}

QWidget* paidCard(const PaidCard& paid, QWidget* parent)
{
    auto* card = new ServersCard(ds::marginCard, ds::spacingTight, parent);
    card->setObjectName(QStringLiteral("resourcesPaidCard"));
    card->column()->addWidget(named(uiLabel(paid.title, ds::fontCallout, DSColor::gray900, card, QFont::Medium), "paidTitle"));
    card->column()->addWidget(named(wrapping(uiLabel(paid.detail, ds::fontCaption, DSColor::gray500, card)), "paidDetail"));
    return card;
}

QWidget* suggestionCard(const SuggestionCard& suggestion, QWidget* parent)
{
    const TintedPanel::Look look = suggestion.warning
                                       ? TintedPanel::Look{DSColor::warning, kWarningFill, kWarningStroke, ds::radiusField}
                                       : TintedPanel::Look{DSColor::indigo, kInfoFill, kInfoStroke, ds::radiusField};
    auto* card = new TintedPanel(look, parent);
    card->setObjectName(QStringLiteral("resourcesSuggestionCard"));
    card->setProperty("warning", suggestion.warning);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(ds::marginCard);
    row->setSpacing(ds::spacingSmall);
    // Both labels are aligned to the top, so the marker stays beside the first line when the text
    // wraps over several.
    row->addWidget(named(uiLabel(suggestion.marker, ds::fontSmall, DSColor::gray900, card), "suggestionMarker"), 0,
                   Qt::AlignTop);
    row->addWidget(named(wrapping(uiLabel(suggestion.text, ds::fontSmall, DSColor::gray700, card)), "suggestionText"), 1,
                   Qt::AlignTop);
    return card;
}

// The space above a title is the label's own top margin, so it comes on top of the column's
// spacing.
void addHeader(QVBoxLayout* column, const QString& title, QWidget* parent)
{
    KitLabel* header = sectionHeader(title, parent);
    header->setContentsMargins(0, ds::spacingTight, 0, 0);
    column->addWidget(header);
}

} // namespace

// Lays out all rows once, from the top margin down, and keeps the result in m_layout, where entry
// i belongs to m_rows[i]. The geometry methods and paintEvent only read it, so changing m_rows
// later would need this layout done again.
WaterLevelCard::WaterLevelCard(std::vector<LevelRow> rows, QWidget* parent)
    : QWidget(parent), m_rows(std::move(rows)), m_labelFont(Fonts::ui(ds::fontCaption)), m_barHeight(levelBarHeight())
{
    // The height follows from the rows alone, so a layout may stretch the card sideways but not
    // vertically.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followTheme(this);
    // The name column's width is fixed, so the rows' heights do not depend on the card's.
    const int lineSpacing = QFontMetrics(m_labelFont).lineSpacing();
    const QMargins margins = ds::marginCard;
    int y = margins.top();
    QStringList spoken;
    m_layout.reserve(m_rows.size());
    for (const LevelRow& row : m_rows) {
        RowLayout laid;
        // Broken into lines here and painted from the stored lines, so the height reserved and the
        // text drawn cannot disagree.
        laid.lines = limitedLines(row.label, m_labelFont, kHostColumn, kNoLineLimit);
        // A name that gives no lines still takes the height of one.
        laid.labelHeight = std::max<int>(1, int(laid.lines.size())) * lineSpacing;
        // The taller of name and bar sets the row, and the other is centred in it. With a line
        // spacing of 15 and a bar height of 14, a two-line name makes a row of 30, with the bar 8
        // px below its top.
        laid.height = std::max(laid.labelHeight, m_barHeight);
        laid.top = y;
        y += laid.height + ds::spacingSmall;
        m_layout.push_back(std::move(laid));
        // The rows are painted, not child widgets, so their names and figures reach assistive
        // technology only through the card's description.
        spoken << row.label + QLatin1Char(' ') + row.text;
    }
    // The loop adds a gap after each row, so the last one is taken off again. Without rows there
    // is no gap to remove and the card is just its two margins high.
    m_height = (m_rows.empty() ? y : y - ds::spacingSmall) + margins.bottom();
    setAccessibleDescription(spoken.join(QStringLiteral("，")));
}

// Precondition for this and the other methods taking a row: 0 <= row < rows().size(). The index is
// not checked.
QRect WaterLevelCard::labelRect(int row) const
{
    const RowLayout& laid = m_layout[std::size_t(row)];
    return {ds::marginCard.left(), laid.top + (laid.height - laid.labelHeight) / 2, kHostColumn, laid.labelHeight};
}

// Unlike the stored tops, the width is computed from the card's present width, so a resize needs
// no new layout.
QRect WaterLevelCard::barRect(int row) const
{
    const RowLayout& laid = m_layout[std::size_t(row)];
    const int left = ds::marginCard.left() + kHostColumn + ds::spacingSmall;
    // On a card too narrow for the columns the bar's width stops at 0 instead of turning negative.
    return {left, laid.top + (laid.height - m_barHeight) / 2, std::max(0, width() - ds::marginCard.right() - left),
            m_barHeight};
}

QRectF WaterLevelCard::trackRect(int row) const
{
    return levelTrack(barRect(row), kPercentColumn);
}

// The width as computed, which may exceed the track: a fill of 1.2 on a track of 100 gives 120.
// Only the painting cuts it, at the bar's end.
double WaterLevelCard::fillWidth(int row) const
{
    return trackRect(row).width() * m_rows[std::size_t(row)].fill;
}

// Margins, both columns and the two gaps around the track. At exactly this width the track is 0
// wide, so any further width goes to the track.
QSize WaterLevelCard::sizeHint() const
{
    const QMargins margins = ds::marginCard;
    return {margins.left() + kHostColumn + 2 * ds::spacingSmall + kPercentColumn + margins.right(), m_height};
}

// The same as the hint, so that a layout short of space does not squeeze the rows below their
// computed height.
QSize WaterLevelCard::minimumSizeHint() const
{
    return sizeHint();
}

void WaterLevelCard::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface is drawn for the whole card, not just the region, because its rounded outline
    // depends on the full rectangle.
    paintCardSurface(painter, QRectF(rect()), ds::radiusEmpty);
    // Only the rows in the region to paint, found by their tops.
    const QRect region = event->rect();
    // The binary search relies on the rows being stored from top to bottom without overlap. A row
    // with top 12 and height 20 covers 12 to 31, so it is skipped for a region starting at 32 and
    // painted for one starting at 31.
    auto row = std::partition_point(m_layout.begin(), m_layout.end(),
                                    [&](const RowLayout& laid) { return laid.top + laid.height <= region.top(); });
    const QColor labelColor = DSColor::gray600();
    // QRect::bottom() is the last row of pixels inside the region, so a row starting exactly there
    // must still be painted, hence <=.
    for (; row != m_layout.end() && row->top <= region.bottom(); ++row) {
        const int index = int(row - m_layout.begin());
        const LevelRow& level = m_rows[std::size_t(index)];
        painter.setFont(m_labelFont);
        painter.setPen(labelColor);
        // No word-wrap flag is given, so the text breaks only at the stored line ends and matches
        // the height computed in the constructor.
        painter.drawText(labelRect(index), Qt::AlignLeft | Qt::AlignVCenter, row->lines.join(u'\n'));
        // The same painter as LevelBar's, which keeps water levels and quota bars alike.
        paintLevelBar(painter, barRect(index), level.text, level.fill, level.tone, kPercentColumn);
    }
}

// Without an overview the tab is one empty card. Otherwise resourceTab decides what there is to
// show, and the overload below builds it.
void addResourceCapacityTab(QVBoxLayout* column, QWidget* parent, const std::optional<ServerOverview>& overview)
{
    if (!overview) {
        auto* empty = new EmptyStateCard(QStringLiteral("chart.bar"), QStringLiteral("暂无数据"), std::nullopt, std::nullopt, parent);
        empty->setObjectName(QStringLiteral("serversEmptyCard"));
        column->addWidget(empty);
        return;
    }
    addResourceCapacityTab(column, parent, resourceTab(*overview));
}

// Appends to the column and removes nothing, so a caller that rebuilds the tab has to clear the
// old widgets first.
void addResourceCapacityTab(QVBoxLayout* column, QWidget* parent, const ResourceTab& tab)
{
    if (tab.cost)
        column->addWidget(costSummaryCard(*tab.cost, parent));
    // Memory and disk appear together or not at all. A list that is present but empty still gets
    // its title and a card without rows.
    if (tab.memory && tab.disk) {
        addHeader(column, QStringLiteral("内存水位对比"), parent);
        column->addWidget(waterLevelCard(*tab.memory, "resourcesMemoryCard", parent));
        addHeader(column, QStringLiteral("磁盘水位对比"), parent);
        column->addWidget(waterLevelCard(*tab.disk, "resourcesDiskCard", parent));
    }
    // From here on a title is added only when at least one card follows it, so no section stands
    // empty.
    if (!tab.quotas.empty()) {
        addHeader(column, QStringLiteral("Oracle 免费配额"), parent);
        for (const QuotaCard& quota : tab.quotas)
            column->addWidget(quotaCard(quota, parent));
    }
    if (!tab.paid.empty()) {
        addHeader(column, QStringLiteral("付费机"), parent);
        for (const PaidCard& paid : tab.paid)
            column->addWidget(paidCard(paid, parent));
    }
    if (!tab.suggestions.empty()) {
        addHeader(column, QStringLiteral("建议"), parent);
        for (const SuggestionCard& suggestion : tab.suggestions)
            column->addWidget(suggestionCard(suggestion, parent));
    }
}

} // namespace kovalt::servers
