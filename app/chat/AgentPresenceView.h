// SPDX-License-Identifier: MIT
// The status pill in the conversation header: ready, thinking, working, waiting for the user or
// failed, with a "完成" flash when the session's work ends. A click jumps to the first open
// pending card while items wait, and otherwise opens a popover with the turn's details. A change
// of state moves its colours and symbol on a spring (response 0.3 s, damping 0.7), a new label
// fades in on one of 0.25 s and 0.8; the flash comes on a spring of 0.25 s and 0.7 and leaves
// over 0.4 s (ease-out).
#pragma once

#include "app/chat/AgentPresenceModel.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Theme.h"

#include <QFrame>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace kovalt {

class KitLabel;
class KovaltChatStore;

//! The colour of a role of the pill.
const DynamicColor& presenceColor(PresenceColor role);

//! The details below the pill: its symbol and label, then the tool, the iteration and the
//! running sub-agents where there are any.
class AgentPresencePopover : public QFrame {
    Q_OBJECT
public:
    explicit AgentPresencePopover(QWidget* parent = nullptr);
    void set(const AgentPresenceLook& look, const AgentPresenceDetails& details);

    KitLabel* title() const { return m_title; }
    KitLabel* tool() const { return m_tool; }
    KitLabel* iteration() const { return m_iteration; }
    KitLabel* subagents() const { return m_subagents; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KitLabel* m_icon = nullptr;
    KitLabel* m_title = nullptr;
    KitLabel* m_tool = nullptr;
    KitLabel* m_iteration = nullptr;
    KitLabel* m_subagents = nullptr;
};

class AgentPresenceView : public QWidget {
    Q_OBJECT
public:
    explicit AgentPresenceView(KovaltChatStore& store, QWidget* parent = nullptr);
    //! With the timer that ends the done flash.
    AgentPresenceView(KovaltChatStore& store, std::unique_ptr<AgentPresenceTimer> flashTimer, QWidget* parent = nullptr);
    ~AgentPresenceView() override;

    //! Another session's store: the pill keeps its own state and compares the new store's values
    //! with the last it saw, so leaving a busy session for an idle one flashes "完成".
    void setStore(KovaltChatStore& store);

    const AgentPresenceState& presenceState() const { return m_tracker.state(); }
    bool showDoneFlash() const { return m_tracker.showDoneFlash(); }
    AgentPresenceLook currentLook() const;
    bool popoverOpen() const { return m_showExpanded; }
    AgentPresencePopover* popover() const { return m_popover; }

    //! The look and label drawn now, at rest or on the way from the previous ones.
    const AgentPresenceLook& shownLook() const { return m_look; }
    bool lookChanging() const;
    bool labelChanging() const;

    //! One of the busy loops (spin, pulse, breath, wiggle) is running.
    bool looping() const;
    double spinAngle() const { return m_spinAngle; }
    double pulseScale() const { return m_pulseScale; }
    double pulseOpacity() const { return m_pulseOpacity; }
    double nudgeOffset() const { return m_nudgeOffset; }
    double breathPhase() const { return m_breathPhase; }

    QSize sizeHint() const override { return {150, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectStore();
    void evaluate();
    void startAnimationsOf(const AgentPresenceState& state, bool entering);
    //! Moves the drawn look to the current one with `curve` (the label with its own spring).
    void changeLook(const MotionCurve& curve);
    void stopAnimations();
    void activate();
    void setPopoverOpen(bool open);
    void refreshPopover();

    QPointer<KovaltChatStore> m_store;
    QMetaObject::Connection m_storeConnection;
    AgentPresenceTracker m_tracker;
    AgentPresenceInputs m_inputs;

    double m_breathPhase = 0;
    double m_pulseScale = 0.6;
    double m_pulseOpacity = 0.8;
    double m_spinAngle = 0;
    double m_nudgeOffset = 0;
    bool m_showExpanded = false;

    Loop* m_spin = nullptr;
    Loop* m_pulse = nullptr;
    Loop* m_breath = nullptr;
    Loop* m_nudge = nullptr;
    bool m_lookKnown = false;
    AgentPresenceLook m_look;
    AgentPresenceLook m_fromLook;
    double m_lookProgress = 1;
    QVariantAnimation* m_lookChange = nullptr;
    double m_labelProgress = 1;
    QVariantAnimation* m_labelChange = nullptr;
    AgentPresencePopover* m_popover = nullptr;
};

} // namespace kovalt
