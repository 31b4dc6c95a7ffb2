// SPDX-License-Identifier: MIT
#include "app/chat/AgentPresenceView.h"

#include "app/chat/ChatDesignTokens.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/chat/KovaltChatStore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace kovalt {

namespace {

// Draws the status pill and its details popover from the values of a chat store. Each changed
// signal of the store runs evaluate(), which reads the inputs, lets the tracker compare them with
// the last ones, switches the loops if the state moved and hands the new look to changeLook(). The
// loops and the two progress animations only write numbers and ask for a repaint; paintEvent()
// mixes m_fromLook into m_look from them. The popover is made on first opening and refilled while
// open, and its closed() signal keeps m_showExpanded true to what is on screen.
constexpr int kIndicator = 20;

} // namespace

// Returns a reference, so a colour made here has to outlive the call, which is why faintFill is a
// static. Callers apply the result once more, as in presenceColor(role)(), to get the QColor to
// paint with.
const DynamicColor& presenceColor(PresenceColor role)
{
    // Black at 13 of 255, about 5 %, and white at 20 of 255, about 8 %. The colour carries its own
    // alpha, which paintEvent() multiplies by the look's opacity.
    static const DynamicColor faintFill(QColor(0, 0, 0, 13), QColor(255, 255, 255, 20));
    switch (role) {
    case PresenceColor::secondaryLabel: return SystemColor::secondaryLabel;
    case PresenceColor::idle: return ChatDesignTokens::idle();
    case PresenceColor::faintFill: return faintFill;
    case PresenceColor::neutralBorder: return DSColor::gray300;
    case PresenceColor::accent: return ChatDesignTokens::accent();
    case PresenceColor::waiting: return ChatDesignTokens::waiting();
    case PresenceColor::error: return ChatDesignTokens::errorTint();
    case PresenceColor::done: return ChatDesignTokens::running();
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new role gets no case.
    return SystemColor::secondaryLabel;
}

// ---- the popover ---------------------------------------------------------------------------------

AgentPresencePopover::AgentPresencePopover(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("agentPresencePopover"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    m_icon = new KitLabel(QString(), Fonts::icon(12), DSColor::gray500, this);
    head->addWidget(m_icon);
    m_title = new KitLabel(QString(), Fonts::ui(ds::fontSmall, QFont::DemiBold), DSColor::gray700, this);
    m_title->setObjectName(QStringLiteral("title"));
    head->addWidget(m_title);
    head->addStretch(1);
    column->addLayout(head);
    m_tool = new KitLabel(QString(), Fonts::mono(ds::fontCaption), SystemColor::secondaryLabel, this);
    m_tool->setObjectName(QStringLiteral("tool"));
    column->addWidget(m_tool);
    m_iteration = new KitLabel(QString(), Fonts::ui(ds::fontCaption), SystemColor::secondaryLabel, this);
    m_iteration->setObjectName(QStringLiteral("iteration"));
    column->addWidget(m_iteration);
    m_subagents = new KitLabel(QString(), Fonts::ui(ds::fontCaption), SystemColor::secondaryLabel, this);
    m_subagents->setObjectName(QStringLiteral("subagents"));
    m_subagents->setWordWrap(true);
    // At most two wrapped lines: with a line spacing of 15 px the label stops at 30 px, and a
    // longer list of sub-agents is cut there instead of stretching the popover.
    m_subagents->setMaximumHeight(QFontMetrics(m_subagents->font()).lineSpacing() * 2);
    column->addWidget(m_subagents);
    setMinimumWidth(220);
}

// Fills the whole popover anew on each call, so no row keeps a value from an earlier state.
void AgentPresencePopover::set(const AgentPresenceLook& look, const AgentPresenceDetails& details)
{
    m_icon->setText(Symbols::glyph(look.icon));
    m_icon->setColor(presenceColor(look.iconColor));
    m_title->setText(look.label);
    m_title->setColor(presenceColor(look.labelColor));
    // A row without a value is hidden as well as emptied, because the layout gives room to an
    // empty label but not to a hidden one.
    const auto row = [](KitLabel* label, const std::optional<QString>& text) {
        label->setText(text.value_or(QString()));
        label->setVisible(text.has_value());
    };
    row(m_tool, details.tool);
    row(m_iteration, details.iteration);
    row(m_subagents, details.subagents);
    // Comes last, as the size depends on which rows are visible. setPopoverOpen() centres by the
    // width that results.
    adjustSize();
}

void AgentPresencePopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), SystemColor::controlBackground());
    p.setPen(DSColor::gray200());
    // The half-pixel inset keeps the one-pixel outline inside the widget: at a width of 220 the
    // sides lie at 0.5 and 219.5, while a side at 220 would fall outside.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void AgentPresencePopover::mousePressEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // An open Qt::Popup also receives presses outside its own rectangle. The event's position is
    // in the popover's coordinates, so the test against the pill goes through the global point.
    if (!rect().contains(event->position().toPoint()) && parentWidget()
        && parentWidget()->rect().contains(parentWidget()->mapFromGlobal(global)))
        setAttribute(Qt::WA_NoMouseReplay); // a click on the pill closes the popover, nothing more
    // For a press outside the rectangle the base class closes the popup, which leads through
    // hideEvent() to closed().
    QFrame::mousePressEvent(event);
}

// Both ways of closing, hide() from the pill and a click elsewhere, pass through here, so closed()
// is sent for either and the pill's open flag cannot go stale.
void AgentPresencePopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

// ---- the pill --------------------------------------------------------------------------------------

AgentPresenceView::AgentPresenceView(KovaltChatStore& store, QWidget* parent)
    : AgentPresenceView(store, AgentPresenceTimer::system(), parent)
{
}

AgentPresenceView::AgentPresenceView(KovaltChatStore& store, std::unique_ptr<AgentPresenceTimer> flashTimer,
                                     QWidget* parent)
    : QWidget(parent), m_store(&store), m_tracker(std::move(flashTimer))
{
    setObjectName(QStringLiteral("agentPresence"));
    setFixedSize(150, 32);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab only; a click on the pill leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    trackKeyboardFocus(this);
    followTheme(this);

    // Each loop rests at its start: no turn, the small ring, the faint ring, no shift.
    m_spin = new Loop(this, MotionCurve::linear(1.0), false, [this](double t) {
        m_spinAngle = 360.0 * t;
        update();
    });
    // The ring grows while it fades: scale 0.6 and opacity 0.8 at the start, 1.1 and 0.4 half-way,
    // 1.6 and 0 at the end. Since it ends invisible, the jump back to the small ring does not show
    // as a shrink.
    m_pulse = new Loop(this, MotionCurve::easeOut(1.2), false, [this](double t) {
        m_pulseScale = 0.6 + 1.0 * t;
        m_pulseOpacity = 0.8 * (1.0 - t);
        update();
    });
    m_breath = new Loop(this, MotionCurve::easeInOut(1.5), true, [this](double t) {
        m_breathPhase = t;
        update();
    });
    m_nudge = new Loop(this, MotionCurve::easeInOut(0.4), true, [this](double t) {
        m_nudgeOffset = 2.0 * t;
        update();
    });

    // One progress from 0 to 1 serves the colours and the symbol; the label has its own below, so
    // a change of colour alone does not fade the text.
    m_lookChange = new QVariantAnimation(this);
    m_lookChange->setStartValue(0.0);
    m_lookChange->setEndValue(1.0);
    connect(m_lookChange, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_lookProgress = v.toDouble();
        update();
    });
    m_labelChange = new QVariantAnimation(this);
    m_labelChange->setStartValue(0.0);
    m_labelChange->setEndValue(1.0);
    connect(m_labelChange, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_labelProgress = v.toDouble();
        update();
    });

    // The flash ends by its timer, without a signal from the store, so this callback itself starts
    // the move to the look without the flash and refills an open popover.
    m_tracker.onFlashEnded = [this] {
        changeLook(MotionCurve::easeOut(0.4));
        refreshPopover();
        update();
    };
    // Has to follow the set-up above: evaluate() uses the four loops and goes on to changeLook(),
    // whose first run only records the look and starts no animation.
    connectStore();
    evaluate();
}

AgentPresenceView::~AgentPresenceView()
{
    // The callback captures this, and m_tracker is destroyed only after this body, so the link is
    // cut first.
    m_tracker.onFlashEnded = nullptr;
}

// The tracker is kept, so the new store's values are compared with the old one's. evaluate() is
// called directly because the new store may have no change to announce.
void AgentPresenceView::setStore(KovaltChatStore& store)
{
    m_store = &store;
    connectStore();
    evaluate();
}

void AgentPresenceView::connectStore()
{
    // Without this the former store would go on calling evaluate(), and setting the same store
    // twice would evaluate each change twice. On the first call the connection is empty and the
    // call does nothing.
    disconnect(m_storeConnection);
    if (m_store)
        m_storeConnection = connect(m_store, &KovaltChatStore::changed, this, &AgentPresenceView::evaluate);
}

// The look that the latest values ask for, without regard to a running animation. m_look is the
// copy that changeLook() last took and that paintEvent() moves to.
AgentPresenceLook AgentPresenceView::currentLook() const
{
    return AgentPresenceModel::look(m_tracker.state(), m_inputs, m_tracker.showDoneFlash());
}

void AgentPresenceView::evaluate()
{
    // The pointer is a QPointer and turns null when the store is destroyed; the pill then stays at
    // its last values.
    if (!m_store)
        return;
    // Kept as a member because the popover and the end of the flash need the same values later,
    // when no store signal has come.
    m_inputs = AgentPresenceInputs::from(*m_store);
    const auto change = m_tracker.observe(m_inputs);
    if (change.stateChanged) {
        stopAnimations();
        startAnimationsOf(m_tracker.state(), true);
    }
    // A state change goes before a flash change. The last branch covers a look that moved within
    // one state, such as a new label; if nothing visible changed, changeLook() returns without
    // starting anything.
    if (change.stateChanged)
        changeLook(MotionCurve::spring(0.3, 0.7));
    else if (change.flashChanged && m_tracker.showDoneFlash())
        changeLook(MotionCurve::spring(0.25, 0.7));
    else
        changeLook(MotionCurve::spring(0.3, 0.7));
    setAccessibleName(currentLook().label);
    refreshPopover();
    update();
}

bool AgentPresenceView::looping() const
{
    return m_spin->running() || m_pulse->running() || m_breath->running() || m_nudge->running();
}

bool AgentPresenceView::lookChanging() const
{
    return m_lookChange->state() == QAbstractAnimation::Running;
}

bool AgentPresenceView::labelChanging() const
{
    return m_labelChange->state() == QAbstractAnimation::Running;
}

void AgentPresenceView::changeLook(const MotionCurve& curve)
{
    const AgentPresenceLook next = currentLook();
    if (!m_lookKnown) {
        // A pill that appears draws its look at once.
        m_look = m_fromLook = next;
        m_lookKnown = true;
        return;
    }
    // A store signal that leaves the look as it is must not restart a blend that is still running.
    if (next == m_look)
        return;
    // From what is drawn now: a change that comes mid-way starts from the look it was leaving
    // for, the label from the text it was showing.
    const bool labelChanged = next.label != m_look.label;
    m_fromLook = m_look;
    m_look = next;
    // Set back together with the swap of looks: left at 1, a paint before the first tick of the
    // animation would show the new look in full and then fall back to the old one.
    m_lookProgress = 0;
    Motion::start(*m_lookChange, curve);
    // With the same text in both looks, paintEvent() skips the fade and draws the label at full
    // strength.
    if (labelChanged) {
        m_labelProgress = 0;
        Motion::start(*m_labelChange, MotionCurve::spring(0.25, 0.8));
    }
}

void AgentPresenceView::stopAnimations()
{
    // Each loop goes back to its rest.
    for (Loop* loop : {m_spin, m_pulse, m_breath, m_nudge})
        loop->setWanted(false);
}

// Sets all four loops on each call, so those the state does not use are switched off by the same
// lines.
void AgentPresenceView::startAnimationsOf(const AgentPresenceState& state, bool entering)
{
    // The loops run while the pill is on screen and animations are on.
    const AgentPresenceAnimation animation = AgentPresenceModel::animation(state);
    m_spin->setWanted(animation == AgentPresenceAnimation::spin);
    m_pulse->setWanted(animation == AgentPresenceAnimation::pulse);
    m_breath->setWanted(animation == AgentPresenceAnimation::breathe);
    // The wiggle goes with the breathing ring, but only on a change into the state. showEvent()
    // passes false, so coming back on screen does not repeat it.
    m_nudge->setWanted(animation == AgentPresenceAnimation::breathe && entering);
}

void AgentPresenceView::paintEvent(QPaintEvent*)
{
    using Kind = AgentPresenceState::Kind;
    const AgentPresenceLook& look = m_look;
    const AgentPresenceLook& from = m_fromLook;
    // A spring with damping below 1 runs past its end before it settles, and the values beyond 1
    // must not reach the opacities and colour mixes below.
    const double t = std::clamp(m_lookProgress, 0.0, 1.0);
    // The role's colour can have an alpha of its own, so the two are multiplied: 13 of 255, about
    // 0.05, at an opacity of 0.5 gives about 0.025.
    const auto fill = [](const AgentPresenceLook& l) {
        const QColor background = presenceColor(l.background)();
        return withAlpha(background, l.backgroundOpacity * background.alphaF());
    };
    const auto border = [](const AgentPresenceLook& l) { return withAlpha(presenceColor(l.border)(), l.borderOpacity); };
    // Rings, turning and wiggle follow the live state at once, while colours and symbol are still
    // on their way from the former look.
    const Kind kind = m_tracker.state().kind;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(rect());
    p.setClipPath(capsulePath(pill));
    p.fillRect(pill, mixed(fill(from), fill(look), t));
    p.setClipping(false);
    strokeInside(p, pill, pill.height() / 2, mixed(border(from), border(look), t), 1);

    const double shift = kind == Kind::waiting ? m_nudgeOffset : 0.0;
    // In the 32 px pill the frame starts at y = 6, and its centre is at (20, 16) when the shift is
    // 0.
    const QRectF indicator(10 + shift, (height() - kIndicator) / 2.0, kIndicator, kIndicator);
    const QPointF c = indicator.center();
    const double ringRadius = (kIndicator - 2) / 2.0; // a 2 px border inside the 20 px frame
    if (kind == Kind::thinking) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(ChatDesignTokens::accent()(), m_pulseOpacity), 2));
        // The full radius is 9, so the pulse runs from 5.4 to 14.4 px and still fits into the half
        // height of 16.
        p.drawEllipse(c, ringRadius * m_pulseScale, ringRadius * m_pulseScale);
    } else if (kind == Kind::waiting) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(ChatDesignTokens::waiting()(), 0.5 + 0.5 * m_breathPhase), 2));
        p.drawEllipse(c, ringRadius, ringRadius);
    }
    // With the origin at the indicator's centre the rotation turns the symbol about its own
    // middle. The restore below keeps the label out of it.
    p.save();
    p.translate(c);
    if (kind == Kind::working)
        p.rotate(m_spinAngle);
    const QRectF symbol(-kIndicator / 2.0, -kIndicator / 2.0, kIndicator, kIndicator);
    const QColor iconColor = mixed(presenceColor(from.iconColor)(), presenceColor(look.iconColor)(), t);
    // At t = 0.25 the old symbol is drawn at 0.75 and the new one at 0.25. The same symbol in both
    // looks stays at full opacity and only its colour moves.
    if (from.icon != look.icon && t < 1) {
        // One symbol fades into the other.
        p.setOpacity(1 - t);
        Symbols::paint(p, symbol, from.icon, 12, iconColor);
        p.setOpacity(t);
    }
    Symbols::paint(p, symbol, look.icon, 12, iconColor);
    p.setOpacity(1);
    p.restore();

    const QFont font = Fonts::ui(ds::fontCaption, QFont::Medium);
    p.setFont(font);
    p.setPen(mixed(presenceColor(from.labelColor)(), presenceColor(look.labelColor)(), t));
    const double left = 10 + kIndicator + 6;
    // Starts at x = 36 and ends 10 px before the right edge, which leaves 104 px in the 150 px
    // pill; longer labels are elided.
    const QRectF text(left, 6, width() - 10 - left, height() - 12);
    const auto drawLabel = [&](const QString& label) {
        p.drawText(text, Qt::AlignLeading | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(label, Qt::ElideRight, int(text.width())));
    };
    // The label's own progress, as its spring differs from that of the colours.
    const double u = std::clamp(m_labelProgress, 0.0, 1.0);
    if (from.label != look.label && u < 1) {
        p.setOpacity(1 - u);
        drawLabel(from.label);
        p.setOpacity(u);
    }
    drawLabel(look.label);
    p.setOpacity(1);

    if (showsFocusRing(this))
        strokeInside(p, pill, pill.height() / 2, DSColor::indigo(), 1.5);
}

void AgentPresenceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A pill that appears while thinking pulses at once, one that appears working spins, and one
    // that appears waiting breathes (its wiggle waits for the next change into waiting).
    stopAnimations();
    startAnimationsOf(m_tracker.state(), false);
}

void AgentPresenceView::hideEvent(QHideEvent* event)
{
    // A pill off screen does not animate; it starts again, as on first appearance, when shown.
    stopAnimations();
    QWidget::hideEvent(event);
}

void AgentPresenceView::mousePressEvent(QMouseEvent* event)
{
    // Acting on the press: the press that closes the open popover over the pill is not passed
    // on to it (see the popover), so that click only closes it.
    if (event->button() == Qt::LeftButton) {
        activate();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Space, Return and Enter act like a click. Other keys go to the base class, which ignores them so
// that a parent widget can use them.
void AgentPresenceView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AgentPresenceView::activate()
{
    if (AgentPresenceModel::clickJumpsToPending(m_tracker.state())) {
        if (m_store)
            m_store->raiseJumpToPendingTick();
        return;
    }
    setPopoverOpen(!m_showExpanded);
}

// The flag is set before anything else because refreshPopover() does nothing while it is false.
void AgentPresenceView::setPopoverOpen(bool open)
{
    m_showExpanded = open;
    if (!open) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    // Made on the first opening and then reused. The pill is its parent: it owns the popover, and
    // the popover's mousePressEvent() tests presses against it.
    if (!m_popover) {
        m_popover = new AgentPresencePopover(this);
        // Closed by the platform (a click elsewhere) as well as by the pill.
        connect(m_popover, &AgentPresencePopover::closed, this, [this] { m_showExpanded = false; });
    }
    // Fills the popover before it is placed, since the text decides its width. At 220 px under a
    // 150 px pill it starts 35 px to the left of the pill's edge and 6 px below it.
    refreshPopover();
    const QPoint below = mapToGlobal(QPoint(width() / 2, height()));
    m_popover->move(below.x() - m_popover->width() / 2, below.y() + 6);
    m_popover->show();
}

void AgentPresenceView::refreshPopover()
{
    // A closed popover is left with old values, as opening it fills it again.
    if (m_popover && m_showExpanded)
        m_popover->set(currentLook(), AgentPresenceModel::details(m_inputs));
}

} // namespace kovalt
