// SPDX-License-Identifier: MIT
// The pending-time prompt sheet: the title with the count line, "24h 后提醒" and close, the
// recommended batch card, the batch row of two-click deletions, the status line, the capture
// warning, the today/history picker and the queue of group and single cards. Its presenter owns
// the model; the sheet only shows it and forwards clicks.
#pragma once

#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QDialog;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace kovalt {

class Crossfade;
class KitLabel;
class SegmentedPill;
class TintedPanel;
class TimeCaptureHealthBanner;
class TimeRecommendedBatchCard;

class TimePendingPromptSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kRegularSize{720, 620};
    static constexpr QSize kMinimumSize{640, 520};

    explicit TimePendingPromptSheet(TimePendingPromptSheetPageModel& model, QWidget* parent = nullptr);

    //! A window-modal dialog over `parent`'s window holding a sheet of `model`; it closes itself on
    //! the model's dismissal and Escape, and is deleted when closed. The model is not its own.
    static QDialog* present(TimePendingPromptSheetPageModel& model, QWidget* parent);

    TimePendingPromptSheetPageModel& model() const { return *m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildLines();
    QWidget* buildQueue();
    QWidget* buildBacklogCard();
    void refresh();
    void refreshBatchRow();
    //! A list crossfading to another scope lets its old cards go at once, under the old picture.
    void refreshQueue(bool crossfading = false);
    //! Shows more of the list when what is shown ends within a screen of the view's bottom.
    void showMoreCardsWhenNearTheEnd();
    QWidget* keptCard(const QString& key, const std::function<QWidget*()>& make);

    QPointer<TimePendingPromptSheetPageModel> m_model;
    KitLabel* m_summary = nullptr;
    TimeRecommendedBatchCard* m_recommended = nullptr;
    QWidget* m_batchRow = nullptr;
    QWidget* m_batchStrip = nullptr;
    QHBoxLayout* m_batchButtons = nullptr;
    std::vector<TimeBatchDeletionButton> m_shownDeletions;
    bool m_shownBusy = false;
    QWidget* m_statusLine = nullptr;
    KitLabel* m_error = nullptr;
    QWidget* m_notice = nullptr;
    KitLabel* m_noticeText = nullptr;
    QWidget* m_healthRow = nullptr;
    TimeCaptureHealthBanner* m_health = nullptr;
    SegmentedPill* m_scopes = nullptr;
    QWidget* m_backlog = nullptr;
    KitLabel* m_backlogSubtitle = nullptr;
    KitLabel* m_backlogCount = nullptr;
    KitLabel* m_heading = nullptr;
    TintedPanel* m_todayEmpty = nullptr;
    TintedPanel* m_historyEmpty = nullptr;
    QVBoxLayout* m_queue = nullptr;
    QScrollArea* m_queueScroll = nullptr;
    Crossfade* m_queueFade = nullptr;
    TimePendingPromptSheetPageModel::PromptScope m_shownScope = TimePendingPromptSheetPageModel::PromptScope::Today;
    std::map<QString, QPointer<QWidget>> m_cards;
    //! How many cards of the list are shown, and how many listed items are not.
    int m_cardLimit;
    int m_unshownItems = 0;
};

} // namespace kovalt
