// SPDX-License-Identifier: MIT
#include "app/body/diet/DietWorkbenchShared.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace kovalt {

using namespace DietWorkbench;

namespace DietCards {

const DynamicColor& toneColor(Tone tone)
{
    switch (tone) {
    case Tone::Success:
        return DSColor::success;
    case Tone::Warning:
        return DSColor::warning;
    case Tone::Neutral:
        break;
    }
    return DSColor::gray500;
}

KitLabel* textLine(const QString& text, int size, const DynamicColor& color, QFont::Weight weight)
{
    auto* label = uiLabel(text, size, color, nullptr, weight);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (text.isEmpty())
        label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

QVBoxLayout* column(int spacing, QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

TintedPanel* listRow(QHBoxLayout*& layout)
{
    auto* row = new TintedPanel(TintedPanel::Look{DSColor::gray50, 1.0, 0, ds::radiusField});
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(ds::margins(ds::spacingSmall));
    layout->setSpacing(ds::spacing);
    layout->setAlignment(Qt::AlignTop);
    return row;
}

QVBoxLayout* nameBlock(const QString& name, const QString& detail, int gap)
{
    auto* block = column(gap);
    block->addWidget(textLine(name, ds::fontCallout, DSColor::gray900, QFont::Medium));
    block->addWidget(textLine(detail, ds::fontCaption, DSColor::gray500));
    return block;
}

QSize badgePadding()
{
    return {ds::spacingSmall, ds::spacingTight};
}

TitledCard* factsCard(const QString& title, const std::vector<Fact>& facts, QVBoxLayout*& rows)
{
    auto* card = new TitledCard(title);
    rows = column(ds::spacingSmall);
    for (const Fact& fact : facts)
        rows->addWidget(new DietFactRow(fact));
    card->contentLayout()->addLayout(rows);
    return card;
}

} // namespace DietCards

namespace {

// Metrics these cards alone use.
constexpr double kBadgeOpacity = 0.11; // a badge's fill: its colour at 11 %

using DietCards::badgePadding;
using DietCards::column;
using DietCards::kMarkSide;
using DietCards::textLine;
using DietCards::toneColor;

CapsuleLabel::Colors badgeColors(Tone tone)
{
    return [tone] {
        const QColor color = toneColor(tone)();
        return std::pair{withAlpha(color, kBadgeOpacity), color};
    };
}

} // namespace

// ---- badges and rows ------------------------------------------------------------------------------

DietBadge::DietBadge(const QString& text, Tone tone, QWidget* parent)
    : CapsuleLabel(text, Fonts::ui(ds::fontCaption), badgePadding(), badgeColors(tone), parent), m_tone(tone)
{
}

DietSourceBadge::DietSourceBadge(DietNutritionSource source, double confidence, QWidget* parent)
    : DietBadge(sourceBadgeText(source, confidence), sourceTone(source), parent)
{
}

DietStatusBadge::DietStatusBadge(DietFactStatus status, QWidget* parent)
    : DietBadge(displayName(status), statusTone(status), parent)
{
}

DietFactRow::DietFactRow(const QString& label, const QString& value, const QString& icon, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacing);
    auto* tile = new TintBadge(kMarkSide, ds::radiusSmall, DSColor::indigoSoft, 1.0, icon, ds::fontSmall);
    tile->setSymbolColor(DSColor::indigo);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = column(ds::spacingHairline);
    texts->addWidget(textLine(label, ds::fontCaption, DSColor::gray400));
    texts->addWidget(textLine(value, ds::fontSmall, DSColor::gray700));
    layout->addLayout(texts, 1);
}

// ---- macro capsules -------------------------------------------------------------------------------

namespace {

QFont pillTextFont()
{
    return Fonts::ui(ds::fontCaption);
}

QFont pillFiguresFont()
{
    return Fonts::figures(ds::fontCaption);
}

} // namespace

int DietMacroCapsule::PillWidths::whole() const
{
    return 2 * ds::spacingList + label + value + unit + 2 * ds::spacingHairline;
}

DietMacroCapsule::DietMacroCapsule(const NutritionTotals& totals, QWidget* parent)
    : QWidget(parent), m_pills(macroPills(totals))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this);
    const QFontMetrics text(pillTextFont());
    const QFontMetrics figures(pillFiguresFont());
    for (std::size_t i = 0; i < m_pills.size(); ++i)
        m_widths[i] = {text.horizontalAdvance(m_pills[i].label), figures.horizontalAdvance(m_pills[i].value),
                       text.horizontalAdvance(m_pills[i].unit)};
    m_height = std::max(text.height(), figures.height()) + 2 * ds::spacingTight;
}

QSize DietMacroCapsule::sizeHint() const
{
    int width = ds::spacingCompact * int(m_pills.size() - 1);
    for (const PillWidths& pill : m_widths)
        width += pill.whole();
    return {width, m_height};
}

void DietMacroCapsule::paintEvent(QPaintEvent*)
{
    const QFont text = pillTextFont();
    const QFont figures = pillFiguresFont();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    for (std::size_t i = 0; i < m_pills.size(); ++i) {
        const MacroPill& pill = m_pills[i];
        const PillWidths& widths = m_widths[i];
        const QRectF pillRect(x, 0, widths.whole(), m_height);
        const QPainterPath shape = capsulePath(pillRect);
        p.fillPath(shape, SystemColor::controlBackground());
        strokeInside(p, pillRect, m_height / 2.0, DSColor::gray200(), 1.0);
        double textX = x + ds::spacingList;
        const auto draw = [&](const QString& label, const QFont& font, const QColor& color, int width) {
            p.setFont(font);
            p.setPen(color);
            p.drawText(QRectF(textX, 0, width, m_height), Qt::AlignLeft | Qt::AlignVCenter, label);
            textX += width + ds::spacingHairline;
        };
        draw(pill.label, text, BodyPalette::of(pill.role)(), widths.label);
        draw(pill.value, figures, SystemColor::label(), widths.value);
        draw(pill.unit, text, DSColor::gray400(), widths.unit);
        x = pillRect.right() + ds::spacingCompact;
    }
}

// ---- lazy column ----------------------------------------------------------------------------------

namespace {

//! A widget coming on screen posts the update that will paint it. Posted after the update that the
//! change replacing other widgets asked for, it would come once the page was painted and paint it
//! again: asked now, the one paint shows the new widgets.
void askPaintOfShown()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

//! A change of height reaches the scroll area over a pass for each layout it goes through.
constexpr int kLazyColumnLayoutPasses = 3;

//! Set while a widget is shown with the rows of its columns, which are built after the show.
bool g_showingWithRows = false;

} // namespace

DietLazyColumn::DietLazyColumn(std::size_t count, int spacing, int estimate, Build build, QWidget* parent)
    : QWidget(parent), m_rows(count, nullptr), m_spacing(spacing), m_estimate(estimate), m_build(std::move(build))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::size_t DietLazyColumn::builtCount() const
{
    return std::size_t(std::count_if(m_rows.begin(), m_rows.end(), [](QWidget* row) { return row != nullptr; }));
}

void DietLazyColumn::setCount(std::size_t count)
{
    for (std::size_t i = count; i < m_rows.size(); ++i) {
        if (m_rows[i]) {
            m_rows[i]->hide();
            m_rows[i]->deleteLater();
        }
    }
    m_rows.resize(count, nullptr);
    m_heights.clear();
    arrange();
    updateGeometry();
    scheduleBuild();
}

void DietLazyColumn::setBuildsOnlyInSight(bool only)
{
    if (only == m_onlyInSight)
        return;
    m_onlyInSight = only;
    if (!only)
        scheduleBuild();
}

int DietLazyColumn::rowHeight(std::size_t index, int width) const
{
    QWidget* row = m_rows[index];
    if (!row)
        return m_estimate;
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

int DietLazyColumn::heightForWidth(int width) const
{
    // Asked again, at a few widths, by every layout above at each pass, while most columns of a
    // page are unchanged.
    return m_heights.height(width, [&] {
        int height = 0;
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            height += rowHeight(i, width) + (i > 0 ? m_spacing : 0);
        return height;
    });
}

QSize DietLazyColumn::sizeHint() const
{
    int width = 0;
    for (QWidget* row : m_rows)
        if (row)
            width = std::max(width, row->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize DietLazyColumn::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* row : m_rows)
        if (row)
            width = std::max(width, row->minimumSizeHint().width());
    return {width, 0};
}

void DietLazyColumn::arrange()
{
    int y = 0;
    const int w = width();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int height = rowHeight(i, w);
        if (m_rows[i])
            m_rows[i]->setGeometry(0, y, w, height);
        y += height + m_spacing;
    }
}

void DietLazyColumn::buildNearView()
{
    buildNearView({this});
}

void DietLazyColumn::buildNearView(const QList<DietLazyColumn*>& columns)
{
    QList<DietLazyColumn*> shown;
    for (DietLazyColumn* column : columns) {
        column->m_scheduled = false;
        if (column->isVisible())
            shown.push_back(column);
    }
    // Until the rows near the view are all there: each built row's real height moves the rows
    // below it. Settled now, the page is painted once with them, not again after each pass.
    bool built = false;
    for (;;) {
        // The layouts asked for run first (a column's new count, the rows above, a card added
        // above): before they have placed it, a column seems to be at the top, as tall as its
        // built rows, and would build the rows where it seems the view is.
        for (int pass = 0; pass < kLazyColumnLayoutPasses; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bool builtNow = false;
        for (DietLazyColumn* column : shown)
            builtNow = column->buildPass() || builtNow;
        if (!builtNow)
            break;
        built = true;
        askPaintOfShown();
    }
    // The layouts may take more passes than were run: look again once they have settled.
    if (built)
        for (DietLazyColumn* column : shown)
            column->scheduleBuild();
}

void DietLazyColumn::showWithRows(QWidget* widget)
{
    {
        const QScopedValueRollback<bool> together(g_showingWithRows, true);
        widget->show();
    }
    buildNearView(widget->findChildren<DietLazyColumn*>());
    askPaintOfShown();
}

bool DietLazyColumn::buildPass()
{
    // The scroll area's view, in this column's coordinates and widened by its height both ways
    // (unless only the rows in sight are built); without a scroll area every row is near.
    QRect near(0, 0, width(), std::numeric_limits<int>::max() / 2);
    if (m_viewport) {
        const QRect view(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
        const int around = m_onlyInSight ? 0 : view.height();
        near = view.adjusted(0, -around, 0, around);
    }
    bool built = false;
    int y = 0;
    const int w = width();
    for (std::size_t i = 0; i < m_rows.size() && y <= near.bottom(); ++i) {
        if (!m_rows[i] && (m_inOrder || y + m_estimate >= near.top())) {
            QWidget* row = m_build(i);
            row->setParent(this);
            m_rows[i] = row;
            row->show();
            built = true;
        }
        y += rowHeight(i, w) + m_spacing;
    }
    if (built) {
        m_heights.clear();
        arrange();
        updateGeometry();
    }
    return built;
}

void DietLazyColumn::scheduleBuild()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { buildNearView(); });
}

bool DietLazyColumn::event(QEvent* event)
{
    // A row asked for another size.
    if (event->type() == QEvent::LayoutRequest) {
        m_heights.clear();
        arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

void DietLazyColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hidden, the rows' changes of size were not told.
    m_heights.clear();
    if (!m_viewport) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                m_viewport = area->viewport();
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &DietLazyColumn::scheduleBuild);
                break;
            }
        }
    }
    // The rows in sight come with the column, not a paint and a turn of the event loop after it
    // (with the other columns shown with it, when it is shown with its rows).
    if (!g_showingWithRows)
        buildNearView();
}

void DietLazyColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
    scheduleBuild();
}

void DietLazyColumn::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleBuild();
}

// ---- workspaces -----------------------------------------------------------------------------------

DietWorkspaceColumn::DietWorkspaceColumn(QWidget* parent) : QWidget(parent), m_column(column(ds::spacingColumn, this))
{
    // Cards keep their own heights when the page is taller than they are.
    m_column->setAlignment(Qt::AlignTop);
}

void DietWorkspaceColumn::clear()
{
    // Deleted at once: lazily built rows point into the dashboard the workspace is replacing.
    clearLayout(m_column, {WidgetDeletion::Now});
}

void DietWorkspaceColumn::addCard(QWidget* card)
{
    m_column->addWidget(card);
    // Shown at once, not on the next turn of the event loop: the rows it shows in sight are built
    // before the page is painted.
    if (isVisible())
        DietLazyColumn::showWithRows(card);
}

QVBoxLayout* DietWorkspaceColumn::factsCard(const QString& title, const std::vector<Fact>& facts)
{
    QVBoxLayout* rows = nullptr;
    addCard(DietCards::factsCard(title, facts, rows));
    return rows;
}

} // namespace kovalt
