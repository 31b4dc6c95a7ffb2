// SPDX-License-Identifier: MIT
// The card of one captured segment: when it ran, its applications, what the rules guess, the
// suggested and seven quick confirmations with a note, a two-click deletion, and the rest-quality
// question after a leisure confirmation. Done, it hides and says so once.
#pragma once

#include "app/time/review/cards/TimeConfirmCardModel.h"

#include <QWidget>

#include <vector>

class QAbstractButton;

namespace kovalt {

class KitLabel;
class RestQualityRow;
class Spinner;
class CapsuleButton;
class CapsuleLabel;
class ConfirmationCardFrame;
class TimeConfirmNoteField;
class TimeDeleteCapsule;

class TimeConfirmCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQuickColumnMinimum = 82;

    TimeConfirmCard(TimeStore& store, TimeConfirmCardInput input, QWidget* parent = nullptr);

    TimeConfirmCardModel& model() { return m_model; }
    //! TimeConfirmCardModel::setInput.
    void setInput(TimeConfirmCardInput input) { m_model.setInput(std::move(input)); }

signals:
    //! The segment is confirmed (and its rest quality answered or skipped) or deleted; once.
    void confirmed();
    //! A tap on the card while nothing is armed and the rest-quality row is not shown.
    void editRequested(const TimeEntry& entry);

private:
    QWidget* buildActions();
    void refresh();
    void tap();

    TimeConfirmCardModel m_model;
    ConfirmationCardFrame* m_frame;
    KitLabel* m_reviewHint;
    KitLabel* m_categoryHint;
    KitLabel* m_error;
    KitLabel* m_armedNotice;
    QWidget* m_habit;
    QWidget* m_actions = nullptr;
    TimeConfirmNoteField* m_note = nullptr;
    std::vector<QAbstractButton*> m_buttons;
    CapsuleButton* m_suggested = nullptr;
    TimeDeleteCapsule* m_delete = nullptr;
    Spinner* m_spinner = nullptr;
    RestQualityRow* m_restRow = nullptr;
};

//! True for a single segment's card, of either kind, still at work on its segment: its request is
//! out (the store may already list without the segment), or it is confirmed and asks the
//! rest-quality question. A reload that no longer lists the segment must not take such a card.
bool staysThroughReload(QWidget* card);
//! Puts each of `held` into `listed` just before the first widget that follows it in `layout` and
//! is listed, so a held card keeps its place among the reloaded ones.
void keepHeldInPlace(const QLayout& layout, const std::vector<QWidget*>& held, std::vector<QWidget*>& listed);

} // namespace kovalt
