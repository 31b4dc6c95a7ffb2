// SPDX-License-Identifier: MIT
// The diet page's today workspace: the command deck, the quick record card, the pending card (the
// parsed one with its actions, else the dashboard's first one read-only), the night rescue plan
// and the eating baseline, in one column. Its state lives as long as it does: leaving the
// workspace drops the typed sentence, the waiting card and the message.
#pragma once

#include "app/body/diet/DietTodayExecutionModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace kovalt {

class DietCommandDeck;
class DietHabitProfileCard;
class DietNightRescueCard;
class DietPendingPreviewCard;
class DietQuickRecordCard;

class DietTodayExecutionView : public QWidget {
    Q_OBJECT
public:
    //! `onAddRecord` is the page's add action (the deck's "记录一餐").
    DietTodayExecutionView(BodyStore& store, BodyScreenContext context, std::function<void()> onAddRecord,
                           QWidget* parent = nullptr);

    DietTodayExecutionModel& model() { return m_model; }
    //! The page's inputs: the viewed day (today), its loaded diet when it is of that day, the
    //! targets, and the merged dashboard.
    void setDay(const QString& date, const DietDay* day, const BodyTargets& targets);
    void setDashboard(const DietDashboardV2& dashboard);

    DietCommandDeck* deck() const;
    DietQuickRecordCard* quickRecord() const { return m_quick; }
    //! The pending card shown; null when there is none.
    DietPendingPreviewCard* preview() const;
    DietNightRescueCard* rescueCard() const;
    DietHabitProfileCard* habitCard() const;

private:
    void sync();
    //! Puts `fresh` (or nothing) into `holder` in place of what it held.
    void place(QWidget* holder, QWidget* fresh);

    DietTodayExecutionModel m_model;
    std::function<void()> m_onAddRecord;
    QWidget* m_deckHolder;
    QWidget* m_previewHolder;
    QWidget* m_rescueHolder;
    QWidget* m_habitHolder;
    QPointer<DietCommandDeck> m_deck;
    DietQuickRecordCard* m_quick;
    QPointer<DietPendingPreviewCard> m_preview;
    QPointer<DietNightRescueCard> m_rescue;
    QPointer<DietHabitProfileCard> m_habit;

    // What the rebuilt cards show now: each is built again only when its part changes.
    QStringList m_deckKey;
    struct PreviewKey {
        std::optional<DietPendingCard> card;
        bool actionable = false;
        bool working = false;
        bool operator==(const PreviewKey&) const = default;
    };
    std::optional<PreviewKey> m_previewKey;
    std::optional<std::optional<DietRescuePlan>> m_rescueKey;
    std::optional<DietHabitProfile> m_habitKey;
};

} // namespace kovalt
