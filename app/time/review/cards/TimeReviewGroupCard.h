// SPDX-License-Identifier: MIT
// What the five review group cards share: the tinted rounded frame, the header (symbol, title and
// time line), the note bound to the host's notes, the buttons that a running group action
// disables, the spinner, and a refresh on every change of the host. Each kind adds its rows.
#pragma once

#include "app/time/review/TimeReviewGroupActions.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

namespace kovalt {

class DynamicColor;
class KitLabel;
class TimeActionGrid;
class CapsuleButton;
class TimeConfirmNoteField;

class TimeReviewGroupCard : public QWidget {
    Q_OBJECT
public:
    //! Fill and outline, asked for at every paint.
    using Look = std::function<std::pair<QColor, QColor>()>;
    static const QSize kButtonPadding;

    TimeReviewGroupActions& actions() const { return m_actions; }
    TimeReviewHost& host() const { return m_actions.host(); }

protected:
    TimeReviewGroupCard(TimeReviewGroupActions& actions, Look look, const QString& symbol, const QString& title,
                        const QString& timeLine, QWidget* parent);

    QVBoxLayout* column() const { return m_column; }
    //! A wrapped line of small text.
    KitLabel* addLine(const QString& text, const DynamicColor& color, const char* objectName);
    //! The note field, kept in the host's notes under `key`.
    TimeConfirmNoteField* addNote(const QString& placeholder, const QString& key);
    //! A grid of buttons with columns of at least `minimumColumn`, and the spinner after it.
    TimeActionGrid* addGrid(int minimumColumn);
    //! Adds `button` to `grid` under `objectName`, disabled while a group action runs.
    void addButton(TimeActionGrid* grid, QAbstractButton* button, const QString& objectName);
    //! A delete whose text and tooltip follow `key`'s arming; the second click runs `skip`.
    CapsuleButton* addDelete(TimeActionGrid* grid, const QString& idleText, std::function<QString()> key,
                                 std::function<std::vector<TimeEntry>()> entries, TimeReviewGroupActions::Skip skip,
                                 QString tooltip, QString armedTooltip);
    //! The kind's own part of a refresh.
    virtual void refreshKind() {}
    //! Re-reads the host; each kind calls it once its rows are built.
    void refresh();
    void paintEvent(QPaintEvent* event) override;

private:

    TimeReviewGroupActions& m_actions;
    Look m_look;
    QVBoxLayout* m_column;
    std::vector<QAbstractButton*> m_buttons;
    std::vector<std::function<void()>> m_refreshers;
    QWidget* m_spinner = nullptr; //!< the spinner's row
};

//! The card of a review group of any kind; `showsDate` in history lists.
TimeReviewGroupCard* reviewGroupCard(TimeReviewGroupActions& actions, const TimePendingReviewGroupItem& item,
                                     bool showsDate, QWidget* parent = nullptr);

} // namespace kovalt
