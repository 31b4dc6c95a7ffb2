// SPDX-License-Identifier: MIT
// The card of one captured segment away from the screen: how long and when, where the system
// located the user, eight quick labels, "其他…" for a typed label, a two-click deletion and the
// rest-quality question after "休息". Done, it hides and says so once.
#pragma once

#include "app/time/review/cards/TimeOffscreenConfirmCardModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace kovalt {

class KitLabel;
class RestQualityRow;
class Spinner;
class ConfirmationCardFrame;
class TimeDeleteCapsule;

class TimeOffscreenConfirmCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActionColumnMinimum = 76;

    //! `onCustomActivity` is accepted for the hosts' sake and never called: "其他…" opens the
    //! card's own label sheet.
    TimeOffscreenConfirmCard(TimeStore& store, TimeEntry entry, std::optional<QString> reviewHint,
                             std::function<void(const TimeEntry&)> onCustomActivity = {}, QWidget* parent = nullptr);

    TimeOffscreenConfirmCardModel& model() { return m_model; }

signals:
    //! The segment is confirmed (after "休息", answered or skipped) or deleted; once.
    void confirmed();

private:
    void refresh();
    void openLabelSheet();

    TimeOffscreenConfirmCardModel m_model;
    ConfirmationCardFrame* m_frame;
    KitLabel* m_error;
    KitLabel* m_armedNotice;
    QWidget* m_actions;
    std::vector<QAbstractButton*> m_buttons;
    TimeDeleteCapsule* m_delete = nullptr;
    Spinner* m_spinner = nullptr;
    RestQualityRow* m_restRow = nullptr;
};

} // namespace kovalt
