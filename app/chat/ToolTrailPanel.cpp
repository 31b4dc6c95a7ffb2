// SPDX-License-Identifier: MIT
#include "app/chat/ToolTrailPanel.h"

#include "app/chat/ToolTrailModel.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/chat/KovaltChatStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kovalt {

namespace {

// Draws the strip of tool calls and keeps it in step with the chat store. Each change signal of
// the store leads to refresh, which takes a snapshot, stops if it equals the last one shown, and
// otherwise updates the header and matches row widgets to entries by id. A click on a row's
// chevron travels as a signal to the panel, which owns the set of open ids and sets that row again
// with its stored entry. Both paths end in relayout, because the nested layouts cache their
// heights.
constexpr int kFrameRadius = 8;
constexpr int kPreviewRadius = 5;

QString glyphOf(const char16_t* name) { return Symbols::glyph(QStringView(name)); }

} // namespace

namespace ToolTrailColors {

const DynamicColor& statusTint(ToolTrailEntry::Status status)
{
    switch (status) {
    case ToolTrailEntry::Status::running:
        return DSColor::warning;
    case ToolTrailEntry::Status::ok:
        return DSColor::success;
    case ToolTrailEntry::Status::error:
        // Leaves the switch so that the return below serves both an error and a value that no case
        // names.
        break;
    }
    return DSColor::expense;
}

const DynamicColor& previewColor(ToolTrailEntry::Status status)
{
    return status == ToolTrailEntry::Status::error ? DSColor::expense : DSColor::gray700;
}

} // namespace ToolTrailColors

// ---- shared widgets -----------------------------------------------------------------------------

PanelFill::PanelFill(const DynamicColor& fill, double opacity, int radius, std::optional<DynamicColor> border,
                     QWidget* parent)
    : QWidget(parent), m_fill(fill), m_opacity(opacity), m_radius(radius), m_border(std::move(border))
{
    followTheme(this);
}

void PanelFill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The fill's opacity multiplies the colour's own alpha instead of replacing it: a token with
    // alpha 0.5 at opacity 0.6 gives 0.3.
    p.setBrush(withAlpha(m_fill(), m_opacity * m_fill().alphaF()));
    const QRectF r(rect());
    if (m_capsule)
        p.drawPath(capsulePath(r));
    else
        p.drawPath(roundedPath(r, m_radius));
    if (m_border)
        strokeInside(p, r, m_capsule ? r.height() / 2 : m_radius, (*m_border)(), 1);
}

// Changes colour and opacity together and asks for one repaint; the border and the radius stay as
// constructed.
void PanelFill::setFill(const DynamicColor& fill, double opacity)
{
    m_fill = fill;
    m_opacity = opacity;
    update();
}

PanelDivider::PanelDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    followTheme(this);
}

void PanelDivider::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), DSColor::gray200()); }

// ---- SymbolToggle --------------------------------------------------------------------------------

SymbolToggle::SymbolToggle(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_pixelSize(pixelSize), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    // Qt::TabFocus takes the focus by keyboard but not by mouse, so a click on a chevron leaves
    // the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    followTheme(this);
}

void SymbolToggle::setSymbol(const QString& symbol)
{
    // Rows pass their symbol on every set, so an equal one returns here without a repaint.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize SymbolToggle::sizeHint() const
{
    // Leaves 4 px around the glyph on each side: a 9 px chevron asks for 17 by 17. The minimum
    // size hint is the same, so layouts do not squeeze it.
    const int side = m_pixelSize + 8;
    return {side, side};
}

void SymbolToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (showsFocusRing(this))
        strokeInside(p, QRectF(rect()), 4, DSColor::indigo(), 1.5);
    const QColor ink = isEnabled() ? m_color() : withAlpha(m_color(), 0.3 * m_color().alphaF());
    Symbols::paint(p, QRectF(rect()), m_symbol, m_pixelSize, ink);
}

// ---- the status dot ------------------------------------------------------------------------------

class ToolTrailRow::Dot : public QWidget {
public:
    // One animation object serves every status change: it runs a fraction from 0 to 1, and the
    // handler derives both ring values from it, so scale and opacity stay in step.
    explicit Dot(QWidget* parent) : QWidget(parent), m_fade(new QVariantAnimation(this))
    {
        setFixedSize(14, 14);
        followTheme(this);
        m_fade->setDuration(350);
        m_fade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const double t = v.toDouble();
            // Halfway from a running ring {1.6, 0.7} to an ended one {1.0, 0.0}, t is 0.5 and the
            // ring is {1.3, 0.35}.
            m_ring = {m_from.scale + (m_to.scale - m_from.scale) * t, m_from.opacity + (m_to.opacity - m_from.opacity) * t};
            update();
        });
    }

    void setStatus(ToolTrailEntry::Status status, bool animate)
    {
        // The first status counts as a change because m_status is still empty. An unchanged status
        // leaves the ring alone, so a repeated set does not cut short an animation that is under
        // way.
        const bool changed = !m_status || *m_status != status;
        m_status = status;
        m_tint = &ToolTrailColors::statusTint(status);
        const auto target = ToolTrailModel::ring(status);
        if (changed && animate) {
            // The solid dot takes its tint at once; only the ring eases to its new size.
            m_from = m_ring;
            m_to = target;
            // Stopped first so that the run starts again from 0. The start ring was taken from the
            // current m_ring, so a change in mid-animation goes on from what is on screen without
            // a jump.
            m_fade->stop();
            m_fade->setStartValue(0.0);
            m_fade->setEndValue(1.0);
            m_fade->start();
        } else if (changed) {
            // A run still in progress would overwrite the ring set here with its next value.
            m_fade->stop();
            m_ring = target;
        }
        update();
    }
    // Gives an invalid QColor until the first setStatus has chosen a tint.
    QColor color() const { return m_tint ? (*m_tint)() : QColor(); }
    double ringOpacity() const { return m_ring.opacity; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_tint)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const QColor tint = (*m_tint)();
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(c, 3.5, 3.5);
        // An ended call has ring opacity 0 and gets the solid dot alone.
        if (m_ring.opacity > 0) {
            p.setOpacity(m_ring.opacity);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withAlpha(tint, 0.3), 2));
            // At the running scale of 1.6 the radius is 5.6; with half of the 2 px pen the ring
            // reaches 6.6, just inside the 7 px that the 14 px widget leaves around its centre.
            const double r = 3.5 * m_ring.scale;
            p.drawEllipse(c, r, r);
        }
    }

private:
    std::optional<ToolTrailEntry::Status> m_status;
    // Points at the colour token and not at a resolved colour, so each paint asks for the theme's
    // current value. The reference from statusTint therefore has to outlive the dot.
    const DynamicColor* m_tint = nullptr;
    ToolTrailModel::Ring m_ring{1.0, 0.0};
    ToolTrailModel::Ring m_from{1.0, 0.0};
    ToolTrailModel::Ring m_to{1.0, 0.0};
    QVariantAnimation* m_fade;
};

// ---- ToolTrailRow --------------------------------------------------------------------------------

ToolTrailRow::ToolTrailRow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toolTrailRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(3);

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_dot = new Dot(this);
    line->addWidget(m_dot);
    m_iter = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, this);
    m_iter->setFixedWidth(28);
    m_iter->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    line->addWidget(m_iter);
    m_tool = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray900, this);
    line->addWidget(m_tool);
    line->addStretch(1);
    m_duration = new KitLabel(QString(), Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
    line->addWidget(m_duration);
    m_toggle = new SymbolToggle(QStringLiteral("chevron.right"), 9, DSColor::gray400, this);
    m_toggle->setObjectName(QStringLiteral("rowToggle"));
    // The id is read at the click, so this one connection stays right whatever entry the row
    // holds. The row does not open itself; it waits for the panel to call set.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { emit toggled(m_entry.id); });
    line->addWidget(m_toggle);
    column->addLayout(line);

    m_previewBox = new PanelFill(DSColor::gray100, 0.6, kPreviewRadius, std::nullopt, this);
    auto* box = new QVBoxLayout(m_previewBox);
    box->setContentsMargins(38, 4, 8, 4);
    m_preview = new KitLabel(QString(), Fonts::mono(ds::fontCaption), DSColor::gray700, m_previewBox);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setWordWrap(true);
    box->addWidget(m_preview);
    column->addWidget(m_previewBox);
    // Starts closed; set compares against this state to decide whether the row's height changes.
    m_previewBox->setVisible(false);
}

void ToolTrailRow::set(const ToolTrailEntry& entry, bool open)
{
    // Must be worked out before m_entry is overwritten. A fresh row takes its ring at once, and
    // only a further set for the same call lets it ease.
    const bool animate = m_hasEntry && m_entry.id == entry.id;
    // When the panel toggles a row it passes the row's own m_entry back in, so entry may refer to
    // this very member.
    m_entry = entry;
    m_hasEntry = true;
    m_dot->setStatus(entry.status, animate);
    m_iter->setText(ToolTrailModel::iterLabel(entry));
    m_tool->setText(entry.tool);
    const auto duration = ToolTrailModel::durationText(entry);
    m_duration->setText(duration.value_or(QString()));
    m_duration->setVisible(duration.has_value());
    m_toggle->setEnabled(ToolTrailModel::toggleEnabled(entry));
    m_toggle->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_toggle->setAccessibleName(open ? QStringLiteral("收起结果") : QStringLiteral("展开结果"));
    // Being open is not enough: without a preview the box stays closed, and dereferencing the
    // optional below relies on this check.
    const bool shown = open && entry.resultPreview.has_value();
    if (shown) {
        m_preview->setText(*entry.resultPreview);
        m_preview->setColor(ToolTrailColors::previewColor(entry.status));
    }
    // isVisibleTo asks whether the box would show if the row did. isVisible would be false for an
    // open box in a collapsed strip, and closing it there would then be skipped.
    if (m_previewBox->isVisibleTo(this) != shown) {
        m_previewBox->setVisible(shown);
        // The row's cached height for its width still counts a preview that just closed.
        layout()->invalidate();
        updateGeometry();
    }
}

QColor ToolTrailRow::dotColor() const { return m_dot->color(); }
double ToolTrailRow::ringOpacity() const { return m_dot->ringOpacity(); }

// ---- ToolTrailPanel ------------------------------------------------------------------------------

ToolTrailPanel::ToolTrailPanel(KovaltChatStore& store, QWidget* parent) : QWidget(parent), m_store(&store)
{
    setObjectName(QStringLiteral("toolTrailPanel"));
    // Never taller than its content: the history above takes the spare height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 4, 12, 4);
    outer->setSpacing(0);
    m_frame = new PanelFill(SystemColor::controlBackground, 1.0, kFrameRadius, DSColor::gray200, this);
    outer->addWidget(m_frame);

    auto* stack = new QVBoxLayout(m_frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 6, 10, 6);
    header->setSpacing(8);
    header->addWidget(new KitLabel(glyphOf(u"wand.and.stars"), Fonts::icon(11), DSColor::indigo, m_frame));
    header->addWidget(new KitLabel(QStringLiteral("Tool Trail"), Fonts::ui(ds::fontFootnote, QFont::DemiBold),
                                   DSColor::gray700, m_frame));
    m_iter = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, m_frame);
    m_iter->setObjectName(QStringLiteral("iterText"));
    header->addWidget(m_iter);
    m_tool = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::indigo, m_frame);
    m_tool->setObjectName(QStringLiteral("toolText"));
    header->addWidget(m_tool);
    m_spinner = new Spinner(11, m_frame); // the small spinner drawn at 0.65 of its size
    header->addWidget(m_spinner);
    m_count = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, m_frame);
    m_count->setObjectName(QStringLiteral("countText"));
    header->addWidget(m_count);
    header->addStretch(1);
    m_panelToggle = new SymbolToggle(QStringLiteral("chevron.down"), 10, DSColor::gray500, m_frame);
    m_panelToggle->setObjectName(QStringLiteral("panelToggle"));
    m_panelToggle->setAccessibleName(QStringLiteral("收起工具调用"));
    connect(m_panelToggle, &QAbstractButton::clicked, this, &ToolTrailPanel::togglePanel);
    header->addWidget(m_panelToggle);
    stack->addLayout(header);

    m_divider = new PanelDivider(m_frame);
    stack->addWidget(m_divider);
    m_rowList = new QWidget(m_frame);
    m_rowList->setObjectName(QStringLiteral("rowList"));
    m_rowLayout = new QVBoxLayout(m_rowList);
    m_rowLayout->setContentsMargins(0, 4, 0, 4);
    m_rowLayout->setSpacing(2);
    stack->addWidget(m_rowList);

    connect(&store, &KovaltChatStore::changed, this, &ToolTrailPanel::refresh);
    // The signal reports later changes only, so the present state is read here. m_shown is still
    // empty, which keeps the first refresh from returning early.
    refresh();
}

ToolTrailPanel::~ToolTrailPanel() = default;

// Walks the layout because m_rows is sorted by id, while the layout holds the rows in the order of
// the trail.
std::vector<ToolTrailRow*> ToolTrailPanel::rows() const
{
    std::vector<ToolTrailRow*> out;
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (auto* row = qobject_cast<ToolTrailRow*>(m_rowLayout->itemAt(i)->widget()))
            out.push_back(row);
    return out;
}

void ToolTrailPanel::refresh()
{
    // The QPointer turns null when the store is destroyed before the panel.
    if (!m_store)
        return;
    Snapshot now{m_store->toolTrail(), m_store->agentLoopActive(), m_store->currentLoopIteration(),
                 m_store->currentToolCall()};
    // The store signals every streamed character; only the calls and the loop redraw the strip.
    if (m_shown && *m_shown == now)
        return;

    // Hidden, the strip takes no space in the host's layout. It shows again only what it hid
    // itself, so a strip that was never shown does not pop up as a window of its own.
    if (!ToolTrailModel::visible(now.trail, now.agentLoopActive))
        hide();
    else if (testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden())
        show();

    const auto head = ToolTrailModel::header(now.trail, now.agentLoopActive, now.iteration, now.currentToolCall);
    m_iter->setText(head.iterText);
    m_iter->setVisible(head.showsLoop);
    m_tool->setText(head.toolText.value_or(QString()));
    m_tool->setVisible(head.toolText.has_value());
    m_spinner->setVisible(head.showsLoop);
    m_count->setText(head.countText);

    // Rows are kept by entry id, so a call that finishes keeps its widget and eases its ring.
    while (m_rowLayout->count() > 0)
        delete m_rowLayout->takeAt(0); // the item only; the row widget is kept
    // Rows still in use move from m_rows to kept, so what is left in m_rows afterwards belongs to
    // calls no longer in the trail. With rows A and B and a trail of B and C, B moves over, C is
    // made, and A is left to be deleted.
    std::map<QUuid, ToolTrailRow*> kept;
    for (const auto& entry : now.trail) {
        ToolTrailRow* row = nullptr;
        if (auto it = m_rows.find(entry.id); it != m_rows.end()) {
            row = it->second;
            // Without this the loop that deletes the leftovers would destroy a row that was just
            // kept.
            m_rows.erase(it);
        } else {
            // Connected only on creation, since a kept row still has its connection and a second
            // one would toggle it twice per click.
            row = new ToolTrailRow(m_rowList);
            connect(row, &ToolTrailRow::toggled, this, &ToolTrailPanel::toggleRow);
        }
        row->set(entry, m_expanded.contains(entry.id));
        m_rowLayout->addWidget(row);
        // A child made after its parent was shown stays hidden until it is shown itself; for a
        // kept row this changes nothing.
        row->show();
        // Relies on ids being unique within the trail, as emplace keeps the first row stored under
        // an id.
        kept.emplace(entry.id, row);
    }
    for (auto& [id, row] : m_rows)
        delete row;
    m_rows = std::move(kept);
    // Moved last, since the header and the rows above still read from it; the next refresh
    // compares against this copy.
    m_shown = std::move(now);
    relayout();
}

// Works from the inside out, row list, then frame, then panel, because each level has a layout
// with its own cache; the last updateGeometry tells the host's layout.
void ToolTrailPanel::relayout()
{
    // Heights cached for a width outlive a row that opened or closed; drop them up to the host.
    m_rowLayout->invalidate();
    m_rowList->updateGeometry();
    m_frame->layout()->invalidate();
    m_frame->updateGeometry();
    layout()->invalidate();
    updateGeometry();
}

// Hides the divider and the rows while the header stays. refresh does not look at this flag, so
// rows keep up with the store while collapsed and are current when the strip opens again.
void ToolTrailPanel::togglePanel()
{
    m_panelExpanded = !m_panelExpanded;
    m_panelToggle->setSymbol(m_panelExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_panelToggle->setAccessibleName(m_panelExpanded ? QStringLiteral("收起工具调用") : QStringLiteral("展开工具调用"));
    m_divider->setVisible(m_panelExpanded);
    m_rowList->setVisible(m_panelExpanded);
    relayout();
}

// Updates the row directly, because the open ids are not part of the snapshot and refresh would
// see nothing new. The entry is unchanged, so the status ring does not move.
void ToolTrailPanel::toggleRow(const QUuid& id)
{
    ToolTrailModel::toggle(m_expanded, id);
    if (auto it = m_rows.find(id); it != m_rows.end())
        it->second->set(it->second->entry(), m_expanded.contains(id));
    relayout();
}

} // namespace kovalt
