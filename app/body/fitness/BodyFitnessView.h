// SPDX-License-Identifier: MIT
// The health organ's fitness page: header with the week and its navigation, the volume card, the
// streak card and the week's workouts by day; "记录训练" opens the workout form, a row opens it for
// that workout, and its context menu or the Delete key deletes it at once.
#pragma once

#include "app/body/fitness/BodyFitnessModel.h"
#include "app/kit/buttons/DateStepper.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kovalt {

class BodyEmptyState;
class BodySectionShell;
class DSButton;
class FitnessEntryEditor;
class FitnessStreakCard;
class FitnessVolumeCard;
class KitLabel;
class LazyColumn;
class PageHeader;
class TitledCard;
class WorkoutRow;

class BodyFitnessView : public QWidget {
    Q_OBJECT
public:
    explicit BodyFitnessView(BodyStore& store, BodyScreenContext context = {}, QWidget* parent = nullptr);

    BodyFitnessModel& model() { return m_model; }
    BodySectionShell* shell() const { return m_shell; }
    PageHeader* header() const { return m_header; }
    DSButton* addButton() const { return m_add; }
    QAbstractButton* previousButton() const { return m_weeks->previousButton(); }
    QAbstractButton* nextButton() const { return m_weeks->nextButton(); }
    KitLabel* weekName() const { return m_weekName; }
    FitnessVolumeCard* volumeCard() const { return m_volume; }
    FitnessStreakCard* streakCard() const { return m_streak; }
    //! One card per day shown, latest first.
    std::vector<TitledCard*> groupCards() const;
    //! Every row built, in the order shown: a long week builds its rows as they come near the view,
    //! from the top down.
    std::vector<WorkoutRow*> rows() const;
    //! "还没有训练记录"; null while workouts are listed.
    BodyEmptyState* emptyList() const { return m_empty; }
    //! The workout form while it is open.
    FitnessEntryEditor* editor() const;

    //! Opens the form for a new workout, or for `entry`.
    void openEditor(std::optional<FitnessEntry> entry);
    //! Opens the form as it was when the backend refused its save; false while one is open.
    bool openUnsaved(const UnsavedEntry& entry);
    //! The row's context menu, as a right click shows it.
    void showRowMenu(WorkoutRow* row, const QPoint& at);

protected:
    void showEvent(QShowEvent* event) override;
    //! The Delete key on a focused row deletes its workout.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    //! Opens `editor`, whose save goes to the model and closes it.
    void present(FitnessEntryEditor* editor);
    void rebuildList(const std::vector<FitnessEntryGroup>& groups);
    //! Whether the list's rows may show other workouts: none has the focus, is pressed or has its
    //! menu open, as those act on the row's own workout until the list is made again.
    bool rowsAreIdle() const;
    //! Shows `groups` in the cards and rows already made, making or dropping only the difference.
    void refillList(const std::vector<FitnessEntryGroup>& groups);
    //! A day's card at the end of the list, its rows built as they come near the view in a column
    //! with a divider between each two.
    void addGroupCard(const FitnessEntryGroup& group);
    //! Rows built later join the window's focus chain at its end: Tab goes through them as shown.
    void chainRows();
    WorkoutRow* makeRow(const FitnessEntry& entry);
    std::function<void()> opener(const FitnessEntry& entry);

    BodyFitnessModel m_model;
    BodySectionShell* m_shell;
    PageHeader* m_header;
    DSButton* m_add;
    DateStepper* m_weeks;
    KitLabel* m_weekName;
    FitnessVolumeCard* m_volume;
    FitnessStreakCard* m_streak;
    QWidget* m_list = nullptr;
    struct DayGroup {
        TitledCard* card;
        LazyColumn* rows;
        std::vector<FitnessEntry> entries;
    };
    std::vector<DayGroup> m_groups;
    BodyEmptyState* m_empty = nullptr;
    //! What the list was last built from: rebuilt only when it changes.
    std::optional<std::pair<QStringList, std::vector<FitnessEntry>>> m_listed;
    //! The day and the store's list the groups were last made from.
    std::optional<std::pair<QDate, std::vector<FitnessEntry>>> m_groupedFrom;
    QPointer<FitnessEntryEditor> m_editor;
};

} // namespace kovalt
