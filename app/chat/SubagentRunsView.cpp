// SPDX-License-Identifier: MIT
#include "app/chat/SubagentRunsView.h"

#include "app/chat/ChatDesignTokens.h"
#include "app/chat/ToolTrailPanel.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/chat/KovaltChatStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Draws the inspector panel and its rows and keeps them in step with the chat store. A change of
// the store, or a tick that moves m_now, ends in refresh(), which sorts the runs and matches them
// to row widgets by id. Each row takes its whole state through set() and reports a click on its
// chevron with toggled(); the panel keeps the open ids in m_expanded. build() has to run before
// the first refresh(), which writes to the widgets build() creates.
constexpr int kInspectorFrameRadius = 10;
constexpr int kOutputMaxHeight = 180;
constexpr int kIndent = 30;

namespace model = SubagentInspectorModel;

//! A text on a capsule: `inkColor` text inset 6 × 2 on `fill` at `opacity`.
PanelFill* capsuleOf(KitLabel* label, const DynamicColor& fill, double opacity, QWidget* parent)
{
    auto* capsule = new PanelFill(fill, opacity, 0, std::nullopt, parent);
    capsule->setCapsule(true);
    auto* box = new QHBoxLayout(capsule);
    box->setContentsMargins(6, 2, 6, 2);
    // The count label arrives without a parent and the kind label with the row as its parent; from
    // here on the capsule owns either one.
    label->setParent(capsule);
    box->addWidget(label);
    // Keeps the capsule at the size of its text, so the layout around it cannot stretch it.
    capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return capsule;
}

} // namespace

namespace SubagentRunColors {

const DynamicColor& tint(SubagentRun::Status status)
{
    switch (status) {
    case SubagentRun::Status::running:
        return ChatDesignTokens::accent();
    case SubagentRun::Status::done:
        return ChatDesignTokens::running();
    case SubagentRun::Status::failed:
        // Leaves the switch for the return below, so a value outside the enum gets the error
        // colour too.
        break;
    }
    return ChatDesignTokens::errorTint();
}

const DynamicColor& durationColor(SubagentRun::Status status)
{
    // Only a running run stands out; done and failed share the gray, as the badge already tells
    // them apart.
    return status == SubagentRun::Status::running ? ChatDesignTokens::accent() : DSColor::gray500;
}

const DynamicColor& outputColor(SubagentRun::Status status)
{
    return status == SubagentRun::Status::failed ? DSColor::expense : DSColor::gray700;
}

} // namespace SubagentRunColors

// ---- the kind badge -----------------------------------------------------------------------------

//! 22 × 22: the kind icon in its bottom-trailing 18 × 18, and the status badge over it, 4 px
//! further right and down.
class SubagentRunRow::Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent)
    {
        // Room for the status badge that hangs out of the 22 px box.
        setFixedSize(26, 26);
        followTheme(this);
    }
    void set(const QString& kindSymbol, SubagentRun::Status status)
    {
        m_kind = kindSymbol;
        m_status = status;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up on each paint and not stored, so set() needs to keep only the
        // status.
        const QColor tint = SubagentRunColors::tint(m_status)();
        const QRectF box(0, 0, 22, 22);
        // QRectF::right() is the true edge (22, where a QRect would say 21), so the icon covers 4
        // to 22 both ways.
        const QRectF icon(box.right() - 18, box.bottom() - 18, 18, 18);
        Symbols::paint(p, icon, m_kind, 13, tint);
        // Spans 11 to 22 before the shift and 15 to 26 after it, which ends exactly at the
        // widget's 26 px edge.
        const QRectF badge = QRectF(icon.right() - 11, icon.bottom() - 11, 11, 11).translated(4, 4);
        if (const auto symbol = model::statusSymbol(m_status)) {
            Symbols::paint(p, badge, *symbol, 9, tint);
            return;
        }
        // Running: a wide faint ring around a solid dot.
        const QPointF c = badge.center();
        // The pen straddles its path, so 1 px, half its width, comes off the radius: 5.5 × 1.5 − 1
        // = 7.25, with the ring's outer edge at 8.25. The opacity works out at 0.18.
        p.setPen(QPen(withAlpha(tint, 0.3 * 0.6), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 5.5 * 1.5 - 1, 5.5 * 1.5 - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(c, 3.5, 3.5);
    }

private:
    QString m_kind;
    SubagentRun::Status m_status = SubagentRun::Status::running;
};

// ---- SubagentRunRow ------------------------------------------------------------------------------

SubagentRunRow::SubagentRunRow(QWidget* parent) : QWidget(parent)
{
    // The parts are built once with empty texts and filled by set(), so one row can serve every
    // later state of its run.
    setObjectName(QStringLiteral("subagentRunRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(4);

    auto* main = new QHBoxLayout;
    main->setSpacing(8);
    m_badge = new Badge(this);
    main->addWidget(m_badge);
    m_label = new KitLabel(QString(), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900, this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // At most two lines: the rest is cut off.
    m_label->setMaximumHeight(QFontMetrics(m_label->font()).lineSpacing() * 2);
    // Ignored takes the text's own width out of the layout: a long label does not widen the row,
    // and the stretch of 1 gives it whatever the badge, figures and chevron leave.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    main->addWidget(m_label, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    m_duration = new KitLabel(QString(), Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
    m_duration->setObjectName(QStringLiteral("duration"));
    m_duration->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    figures->addWidget(m_duration, 0, Qt::AlignTrailing);
    m_cost = new KitLabel(QString(), Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray400, this);
    m_cost->setObjectName(QStringLiteral("cost"));
    figures->addWidget(m_cost, 0, Qt::AlignTrailing);
    main->addLayout(figures);
    m_toggle = new SymbolToggle(QStringLiteral("chevron.right"), 9, DSColor::gray400, this);
    m_toggle->setObjectName(QStringLiteral("expandButton"));
    // The id is read at the click and not when connecting, since m_run is still empty here and
    // set() fills it later.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { emit toggled(m_run.id); });
    main->addWidget(m_toggle);
    column->addLayout(main);

    auto* meta = new QHBoxLayout;
    meta->setContentsMargins(kIndent, 0, 0, 0);
    meta->setSpacing(4);
    m_kind = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
    // This fill is only a start value; set() replaces it with the tint of the status.
    m_kindCapsule = capsuleOf(m_kind, DSColor::gray100, 0.1, this);
    meta->addWidget(m_kindCapsule);
    // Both variants are faded separately and put into a new DynamicColor, so the text keeps a
    // light and a dark form. Fading one resolved colour would fix it to the theme of the moment.
    m_running = new KitLabel(model::kRunning, Fonts::ui(ds::fontFootnote, QFont::Medium),
                             DynamicColor(withAlpha(ChatDesignTokens::accent().light(), 0.75),
                                          withAlpha(ChatDesignTokens::accent().dark(), 0.75)),
                             this);
    meta->addWidget(m_running);
    meta->addStretch(1);
    column->addLayout(meta);

    // One block holds both the scrolled summary and the "no output" label: opening a row shows or
    // hides the block, while the choice between the two is made inside it.
    m_output = new QWidget(this);
    m_output->setObjectName(QStringLiteral("outputBlock"));
    auto* outputRow = new QVBoxLayout(m_output);
    outputRow->setContentsMargins(kIndent, 0, 0, 0);
    outputRow->setSpacing(0);
    m_outputScroll = new QScrollArea(m_output);
    m_outputScroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the summary wraps. That is needed with the
    // horizontal scroll bar off, as text beyond the edge would have no bar to reach it.
    m_outputScroll->setWidgetResizable(true);
    m_outputScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto* fill = new PanelFill(DSColor::gray100, 0.6, 5, std::nullopt);
    auto* fillBox = new QVBoxLayout(fill);
    fillBox->setContentsMargins(8, 8, 8, 8);
    m_outputText = new KitLabel(QString(), Fonts::mono(ds::fontCaption), DSColor::gray700, fill);
    m_outputText->setObjectName(QStringLiteral("outputText"));
    m_outputText->setWordWrap(true);
    m_outputText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_outputText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    fillBox->addWidget(m_outputText);
    m_outputScroll->setWidget(fill);
    m_outputScroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the automatic background on.
    fill->setAutoFillBackground(false);
    outputRow->addWidget(m_outputScroll);
    m_noOutput = new KitLabel(model::kNoOutput, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, m_output);
    m_noOutput->setObjectName(QStringLiteral("noOutput"));
    m_noOutput->setContentsMargins(0, 4, 0, 4);
    outputRow->addWidget(m_noOutput);
    column->addWidget(m_output);
    // Rows start closed, which is the state set() compares against on its first call.
    m_output->setVisible(false);
}

QWidget* SubagentRunRow::expandButton() const { return m_toggle; }
QString SubagentRunRow::kindSymbol() const { return model::kindSymbol(m_run); }
// A running run has no symbol and gives an empty string.
QString SubagentRunRow::statusSymbol() const { return model::statusSymbol(m_run.status).value_or(QString()); }

void SubagentRunRow::set(const SubagentRun& run, const QDateTime& now, bool expanded)
{
    // toggleRow() passes this row's own run() back in, so `run` can be m_run itself. Do not clear
    // or move m_run before the last use of `run`.
    m_run = run;
    const DynamicColor& tint = SubagentRunColors::tint(run.status);
    m_badge->set(model::kindSymbol(run), run.status);
    m_label->setText(run.label);
    m_duration->setText(model::durationLabel(run, now));
    m_duration->setColor(SubagentRunColors::durationColor(run.status));
    const auto cost = model::costText(run);
    m_cost->setText(cost.value_or(QString()));
    // Hidden and not just empty, so a run without a cost leaves no gap below its duration.
    m_cost->setVisible(cost.has_value());
    m_toggle->setEnabled(model::expandEnabled(run));
    m_toggle->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    m_toggle->setAccessibleName(expanded ? QStringLiteral("收起输出") : QStringLiteral("展开输出"));
    m_kind->setText(run.kind);
    m_kind->setColor(tint);
    // The cast relies on capsuleOf() having made this widget; the member is declared as a plain
    // QWidget.
    static_cast<PanelFill*>(m_kindCapsule)->setFill(tint, 0.1);
    m_running->setVisible(run.status == SubagentRun::Status::running);

    // The content is updated for closed rows too, so opening one has only to show the block.
    const auto output = model::outputText(run);
    m_outputScroll->setVisible(output.has_value());
    m_noOutput->setVisible(!output.has_value());
    if (output) {
        m_outputText->setText(*output);
        m_outputText->setColor(SubagentRunColors::outputColor(run.status));
        // Capped and scrolled, so a long summary does not grow the row.
        const int wanted = m_outputScroll->widget()->sizeHint().height();
        // A summary 60 px high gets 60 px; one of 400 px gets 180 and scrolls.
        m_outputScroll->setFixedHeight(std::min(wanted, kOutputMaxHeight));
    }
    // isVisibleTo() asks whether the block would show if the row did. isVisible() is false
    // whenever the panel is hidden, so closing a row at that time would look already done and the
    // block would come back with the panel.
    if (m_output->isVisibleTo(this) != expanded) {
        m_output->setVisible(expanded);
        // The row's cached height for its width still counts an output block that just closed.
        layout()->invalidate();
        updateGeometry();
    }
}

// ---- SubagentInspectorView -----------------------------------------------------------------------

SubagentInspectorView::SubagentInspectorView(KovaltChatStore& store, QWidget* parent)
    : SubagentInspectorView(store, Clock::system(), SubagentTicker::system(), parent)
{
}

// The clock is kept by reference and has to outlive the panel; the ticker is owned by it.
SubagentInspectorView::SubagentInspectorView(KovaltChatStore& store, const Clock& clock,
                                             std::unique_ptr<SubagentTicker> ticker, QWidget* parent)
    : QWidget(parent), m_store(&store), m_clock(clock), m_ticker(std::move(ticker)), m_now(clock.now())
{
    setObjectName(QStringLiteral("subagentInspector"));
    build();
    // The call after this one shows the runs the store already holds, without waiting for its next
    // change.
    connect(&store, &KovaltChatStore::changed, this, &SubagentInspectorView::refresh);
    refresh();
}

// The panel can be destroyed while still shown, without its hideEvent() having run, so the ticker
// is stopped here as well.
SubagentInspectorView::~SubagentInspectorView() { m_ticker->stop(); }

void SubagentInspectorView::build()
{
    followTheme(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 7, 10, 7);
    header->setSpacing(8);
    header->addWidget(new KitLabel(Symbols::glyph(u"cpu.fill"), Fonts::icon(11), ChatDesignTokens::accent(), this));
    header->addWidget(new KitLabel(QStringLiteral("子代理"), Fonts::ui(ds::fontFootnote, QFont::DemiBold), DSColor::gray700, this));
    header->addWidget(new KitLabel(QStringLiteral("Subagents"), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, this));
    header->addStretch(1);
    auto* count = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500);
    // refresh() and countText() find the label by this name, so all three places must agree.
    count->setObjectName(QStringLiteral("countText"));
    m_count = capsuleOf(count, DSColor::gray100, 1.0, this);
    header->addWidget(m_count);
    stack->addLayout(header);
    stack->addWidget(new PanelDivider(this));

    auto* bodyHost = new QWidget(this);
    // Shows one page at a time, the empty state or the list; refresh() picks which.
    m_body = new QStackedLayout(bodyHost);

    m_empty = new QWidget(bodyHost);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 40, 0, 40);
    empty->setSpacing(10);
    empty->addStretch(1);
    empty->addWidget(new KitLabel(Symbols::glyph(u"cpu"), Fonts::icon(28), DSColor::gray300, m_empty), 0, Qt::AlignHCenter);
    empty->addWidget(new KitLabel(model::kEmpty, Fonts::ui(ds::fontSmall), DSColor::gray400, m_empty), 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_body->addWidget(m_empty);

    m_scroll = scrollingPage(bodyHost, Qt::ScrollBarAlwaysOff); // scrolls without indicators
    m_scroll->setObjectName(QStringLiteral("runList"));
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 4, 0, 4);
    listColumn->setSpacing(0);
    // The rows get a host of their own, so refresh() can empty m_rowLayout without removing the
    // stretch that keeps a short list at the top.
    auto* rowsHost = new QWidget(list);
    m_rowLayout = new QVBoxLayout(rowsHost);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    listColumn->addWidget(rowsHost);
    listColumn->addStretch(1);
    m_scroll->setWidget(list);
    list->setAutoFillBackground(false); // setWidget turned it on; the panel paints its own background
    m_body->addWidget(m_scroll);
    stack->addWidget(bodyHost, 1);
}

QString SubagentInspectorView::countText() const
{
    return m_count->findChild<KitLabel*>(QStringLiteral("countText"))->text();
}

std::vector<SubagentRunRow*> SubagentInspectorView::rows() const
{
    // Read from the layout and not from m_rows, because the map is ordered by id and not by start
    // time.
    std::vector<SubagentRunRow*> out;
    for (int i = 0; i < m_rowLayout->count(); ++i)
        if (auto* row = qobject_cast<SubagentRunRow*>(m_rowLayout->itemAt(i)->widget()))
            out.push_back(row);
    return out;
}

void SubagentInspectorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(SystemColor::controlBackground());
    p.drawPath(roundedPath(r, kInspectorFrameRadius));
    strokeInside(p, r, kInspectorFrameRadius, DSColor::gray200(), 1);
}

void SubagentInspectorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The ticker runs only while the panel is on screen.
    QPointer<SubagentInspectorView> self(this);
    // start() does not tick at once: until the first callback the durations still use the m_now
    // from before the panel was hidden. The guarded pointer covers an injected ticker that calls
    // back after the panel is gone.
    m_ticker->start([self] {
        if (self)
            self->tick();
    });
}

void SubagentInspectorView::hideEvent(QHideEvent* event)
{
    // Changes of the store still reach refresh() while hidden, but m_now stands still.
    m_ticker->stop();
    QWidget::hideEvent(event);
}

void SubagentInspectorView::tick()
{
    // Uses the runs of the last refresh(). With none running, afterTick() hands m_now back and the
    // tick ends at the comparison below, without touching a widget.
    const QDateTime next = model::afterTick(m_now, m_clock.now(), m_sorted);
    if (next == m_now)
        return;
    m_now = next;
    refresh();
}

void SubagentInspectorView::refresh()
{
    // The pointer turns null when the store is destroyed before the panel; the rows then stay as
    // they were.
    if (!m_store)
        return;
    m_sorted = model::sortedRuns(m_store->subagentRuns());
    const auto count = model::countText(m_sorted.size());
    m_count->findChild<KitLabel*>(QStringLiteral("countText"))->setText(count.value_or(QString()));
    m_count->setVisible(count.has_value());
    m_body->setCurrentWidget(m_sorted.empty() ? m_empty : static_cast<QWidget*>(m_scroll));

    // The layout is emptied completely because a new or changed run can alter the order; the loop
    // below adds the rows again in sorted order.
    while (m_rowLayout->count() > 0)
        delete m_rowLayout->takeAt(0); // the item only; the row widget is kept
    // Rows still in use move from m_rows to `kept`, so what remains in m_rows belongs to runs that
    // are gone. With rows A and B and a store holding B and C, B is moved, C is created and A is
    // deleted. Reusing B keeps its scroll position and text selection.
    std::map<QUuid, SubagentRunRow*> kept;
    for (const auto& run : m_sorted) {
        SubagentRunRow* row = nullptr;
        if (auto it = m_rows.find(run.id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else {
            row = new SubagentRunRow(m_rowLayout->parentWidget());
            // Connected only on creation. A second connection on a reused row would run
            // toggleRow() twice per click, and the row would open and close again.
            connect(row, &SubagentRunRow::toggled, this, &SubagentInspectorView::toggleRow);
        }
        row->set(run, m_now, m_expanded.contains(run.id));
        m_rowLayout->addWidget(row);
        // A child created under a parent that is already visible stays hidden until it is shown;
        // for a reused row this changes nothing.
        row->show();
        kept.emplace(run.id, row);
    }
    // Deleting a widget also takes it out of its parent, so the panel keeps no trace of it but a
    // possible id in m_expanded.
    for (auto& [id, row] : m_rows)
        delete row;
    m_rows = std::move(kept);
}

void SubagentInspectorView::toggleRow(const QUuid& id)
{
    // remove() tells whether the id was in the set, so one call both closes an open row and
    // detects a closed one. refresh() does not prune the set: a run that leaves the store and
    // returns is open again.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    // Only this row is set again, from its own copy of the run, since order and count do not
    // depend on which rows are open.
    if (auto it = m_rows.find(id); it != m_rows.end())
        it->second->set(it->second->run(), m_now, m_expanded.contains(id));
}

} // namespace kovalt
