// SPDX-License-Identifier: MIT
// The time section's "confirm" page: a centred column in a scroll area with the header row, the
// scope picker, the recommended batch card, the capture health and status banners, the notice
// line and the queue of group and single cards (or the empty state). Cards are kept by group and
// segment, so a reload keeps their state and the scroll position.
#pragma once

#include "app/time/review/queue/TimeConfirmQueuePageModel.h"
#include "app/time/TimeViewModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kovalt {

class AppState;
class Crossfade;
class DSButton;
class KitLabel;
class TintedPanel;
class TimeCaptureHealthBanner;
class TimeRecommendedBatchCard;
class TimeSectionShell;
class TimeStatusBanner;

class TimeConfirmQueueView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 760;

    //! `healthFile`: the capture agent's status file, TimeCaptureHealth::filePath() when empty.
    explicit TimeConfirmQueueView(AppState& app, TimeScreenContext context = {}, QString healthFile = {},
                                  QWidget* parent = nullptr);

    TimeConfirmQueuePageModel& model() const { return *m_model; }
    TimeSectionShell* shell() const { return m_shell; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildHeader();
    QWidget* buildRecommendedCard();
    QWidget* buildEmptyState();
    void refresh();
    void refreshDeletions();
    void refreshScopes();
    void refreshRecommended();
    //! The list the queue shows now: its scope and day.
    QString listName() const;
    //! True when it holds a card whose rest-quality question waits though its segment left the list.
    //! A list crossfading to another scope lets its old cards go at once, under the old picture.
    bool refreshList(bool crossfading);
    //! The card of `key`, made by `make` when the page has none.
    QWidget* keptCard(const QString& key, const std::function<QWidget*()>& make);
    QWidget* singleCard(const TimeEntry& entry);
    void openEditor(const TimeEntry& entry);
    //! Fades and folds a card that left the queue over 0.2 s (ease-out), then deletes it; at once
    //! with `atOnce`.
    void fadeAway(QWidget* card, bool atOnce);

    TimeConfirmQueuePageModel* m_model;
    TimeSectionShell* m_shell = nullptr;
    QWidget* m_capsule = nullptr;
    KitLabel* m_capsuleText = nullptr;
    QHBoxLayout* m_deletionRow = nullptr;
    std::vector<TimeBatchDeletionButton> m_shownDeletions;
    bool m_shownBusy = false;
    QHBoxLayout* m_scopeRow = nullptr;
    std::vector<TimeQueueScopeChoice> m_shownScopes;
    TimeRecommendedBatchCard* m_recommended = nullptr;
    TimeCaptureHealthBanner* m_health = nullptr;
    TimeStatusBanner* m_status = nullptr;
    TintedPanel* m_notice = nullptr;
    KitLabel* m_noticeText = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    Crossfade* m_listFade = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    KitLabel* m_listHeader = nullptr;
    TintedPanel* m_todayEmpty = nullptr;
    TintedPanel* m_historyEmpty = nullptr;
    std::map<QString, QPointer<QWidget>> m_cards;
    //! The list the cards were made for: the scope and its day.
    QString m_shownList;
};

} // namespace kovalt
