// SPDX-License-Identifier: MIT
// The day page's timeline: a header that folds the rows away, the row count and the actions of
// the mode ("选择" and "录入", or "取消" and the batch delete), then one row per entry with its
// context menu, or the empty state. What a row or button asks for goes to the page. The header
// unfolds and folds the rows over 0.18 s (ease-in-out).
#pragma once

#include "app/kit/cards/Cards.h"
#include "app/time/editor/TimeEntryEditorModel.h"

#include <vector>

class QVBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;
class Reveal;
class SymbolLabel;
class TimeDayViewModel;

class TimeDayTimelineCard : public Card {
    Q_OBJECT
public:
    explicit TimeDayTimelineCard(TimeDayViewModel& model, QWidget* parent = nullptr);
    //! Shows the model's rows and mode; rebuilds the rows only when what they show changed.
    void refresh();
    //! The rows under the header, folded away while the card is collapsed.
    QWidget* body() const { return m_body; }

signals:
    void editRequested(const kovalt::TimeEditorMode& mode);
    void deleteRequested(const kovalt::TimeEntry& entry);
    void batchDeleteRequested();

private:
    QWidget* buildHeader();
    void rebuildRows();
    QWidget* rowFor(const TimeEntry& entry, bool last);

    TimeDayViewModel& m_model;
    SymbolLabel* m_chevron = nullptr;
    KitLabel* m_count = nullptr;
    DSButton* m_select = nullptr;
    DSButton* m_add = nullptr;
    DSButton* m_cancel = nullptr;
    DSButton* m_batchDelete = nullptr;
    QWidget* m_body = nullptr;
    Reveal* m_bodyReveal = nullptr;
    QVBoxLayout* m_rows = nullptr;
    //! What the rows were last built from.
    QString m_shownKey;
};

} // namespace kovalt
