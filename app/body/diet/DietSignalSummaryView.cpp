// SPDX-License-Identifier: MIT
#include "app/body/diet/DietSignalSummaryView.h"

#include "app/body/BodyPalette.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

using namespace DietWorkbench;

namespace {

// Metrics these cards alone use.
constexpr double kMetricOpacity = 0.08; // a signal tile's fill: its accent at 8 %
constexpr int kMetricColumn = 136;      // the narrowest column of the signal tiles

using DietCards::column;
using DietCards::factList;
using DietCards::kNameGap;
using DietCards::textLine;
using DietCards::toneColor;

} // namespace

// Stacks the label over a row holding the figure and its unit. The accent colours the fill alone;
// the three texts keep their greys whatever the metric.
DietSignalMetric::DietSignalMetric(const QString& label, const QString& value, const QString& unit, const DynamicColor& accent,
                                   QWidget* parent)
    : TintedPanel(Look{accent, kMetricOpacity, 0, ds::radiusField}, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = column(ds::spacingTight, this);
    layout->setContentsMargins(ds::marginCard);
    layout->addWidget(uiLabel(label, ds::fontCaption, DSColor::gray400, nullptr));
    auto* figure = new QHBoxLayout;
    figure->setSpacing(kNameGap);
    // Figure and unit are both aligned to the bottom, so the small unit sits at the foot of the
    // larger figure rather than at mid-height.
    figure->addWidget(new KitLabel(value, Fonts::figures(ds::fontHeadline, QFont::DemiBold), DSColor::gray900), 0, Qt::AlignBottom);
    figure->addWidget(uiLabel(unit, ds::fontCaption, DSColor::gray400, nullptr), 0, Qt::AlignBottom);
    // The stretch takes the spare width, which keeps the unit next to its figure in a wide tile.
    figure->addStretch(1);
    layout->addLayout(figure);
}

DietFlagRow::DietFlagRow(bool active, const QString& label, QWidget* parent) : QWidget(parent), m_active(active)
{
    // One tone colours both symbol and text, so a row can't show a warning mark beside a
    // success-coloured label.
    const DynamicColor& color = toneColor(active ? Tone::Warning : Tone::Success);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingCompact);
    layout->addWidget(new SymbolLabel(flagSymbol(active), ds::fontSmall, color));
    layout->addWidget(uiLabel(label, ds::fontSmall, color, nullptr), 1);
}

DietSignalSummaryView::DietSignalSummaryView(QWidget* parent) : DietWorkspaceColumn(parent)
{
}

void DietSignalSummaryView::setDashboard(const DietDashboardV2& dashboard)
{
    clear();
    // The old grid belonged to the card just cleared. Without this reset, a dashboard with no
    // summary would leave metricGrid() pointing at it.
    m_grid = nullptr;
    if (const std::optional<DietSignalSummary>& summary = dashboard.signal_summary) {
        auto* card = new TitledCard(QStringLiteral("饮食信号摘要"));
        auto* content = column(ds::spacing);
        auto* grid = new QWidget;
        m_grid = new TimeActionGrid(kMetricColumn, ds::spacingSmall, grid);
        for (const SignalMetric& metric : signalMetrics(*summary)) {
            using A = SignalMetric::Accent;
            // The last branch is the fallback: an accent other than intake, protein or warning
            // comes out indigo.
            const DynamicColor& accent = metric.accent == A::Intake    ? BodyPalette::intake()
                                         : metric.accent == A::Protein ? BodyPalette::protein()
                                         : metric.accent == A::Warning ? DSColor::warning
                                                                       : DSColor::indigo;
            m_grid->addWidget(new DietSignalMetric(metric.label, metric.value, metric.unit, accent));
        }
        content->addWidget(grid);
        // Flags are not filtered here: an inactive one gets its row too, in the success tone.
        for (const SignalFlag& flag : signalFlags(*summary))
            content->addWidget(new DietFlagRow(flag.active, flag.label));
        for (const QString& note : summary->notes)
            content->addWidget(textLine(note, ds::fontSmall, DSColor::gray700));
        card->contentLayout()->addLayout(content);
        addCard(card);
    }
    // This stands outside the condition, so the rules card closes the column with or without a
    // summary.
    factsCard(QStringLiteral("给其他模块调用"), factList(signalRules()));
}

} // namespace kovalt
