// SPDX-License-Identifier: MIT
// The narrow panel beside the conversation that lists the sub-agents the agent spawned in the
// session, newest first, with a live duration while they run. It only reads the chat store;
// open rows and the ticking clock are the panel's own and are lost with it.
#pragma once

#include "app/chat/SubagentRunsModel.h"
#include "app/kit/theme/Theme.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include <QScrollArea>
class QStackedLayout;
class QVBoxLayout;

namespace kovalt {

class KitLabel;
class KovaltChatStore;
class SubagentRunRow;
class SymbolToggle;

//! The colours of a run's status: the badge, the duration and the open summary.
namespace SubagentRunColors {
const DynamicColor& tint(SubagentRun::Status status);
const DynamicColor& durationColor(SubagentRun::Status status);
const DynamicColor& outputColor(SubagentRun::Status status);
} // namespace SubagentRunColors

class SubagentInspectorView : public QWidget {
    Q_OBJECT
public:
    explicit SubagentInspectorView(KovaltChatStore& store, QWidget* parent = nullptr);
    //! With the clock the durations are measured against and the ticker that advances it.
    SubagentInspectorView(KovaltChatStore& store, const Clock& clock, std::unique_ptr<SubagentTicker> ticker,
                          QWidget* parent = nullptr);
    ~SubagentInspectorView() override;

    const QSet<QUuid>& expanded() const { return m_expanded; }
    const QDateTime& now() const { return m_now; }
    const SubagentTicker& ticker() const { return *m_ticker; }

    // The parts a test looks at.
    //! The header's count capsule, hidden without runs.
    QWidget* countCapsule() const { return m_count; }
    QString countText() const;
    QWidget* emptyState() const { return m_empty; }
    QWidget* runList() const { return m_scroll; }
    //! The rows in the order shown.
    std::vector<SubagentRunRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void refresh();
    void tick();
    void toggleRow(const QUuid& id);

    QPointer<KovaltChatStore> m_store;
    const Clock& m_clock;
    std::unique_ptr<SubagentTicker> m_ticker;
    QSet<QUuid> m_expanded;
    QDateTime m_now;
    std::vector<SubagentRun> m_sorted;

    QWidget* m_count = nullptr;
    QWidget* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QStackedLayout* m_body = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    std::map<QUuid, SubagentRunRow*> m_rows;
};

//! One run: kind badge, label, duration and cost, expand button, kind capsule, output block.
class SubagentRunRow : public QWidget {
    Q_OBJECT
public:
    explicit SubagentRunRow(QWidget* parent = nullptr);
    void set(const SubagentRun& run, const QDateTime& now, bool expanded);
    const SubagentRun& run() const { return m_run; }

    KitLabel* label() const { return m_label; }
    KitLabel* duration() const { return m_duration; }
    KitLabel* cost() const { return m_cost; }
    QWidget* expandButton() const;
    KitLabel* kindText() const { return m_kind; }
    KitLabel* runningText() const { return m_running; }
    //! The open output block: the summary, or "无输出".
    QWidget* outputBlock() const { return m_output; }
    KitLabel* outputText() const { return m_outputText; }
    QString kindSymbol() const;
    QString statusSymbol() const;

signals:
    void toggled(const QUuid& id);

private:
    class Badge;
    SubagentRun m_run;
    Badge* m_badge = nullptr;
    KitLabel* m_label = nullptr;
    KitLabel* m_duration = nullptr;
    KitLabel* m_cost = nullptr;
    SymbolToggle* m_toggle = nullptr;
    QWidget* m_kindCapsule = nullptr;
    KitLabel* m_kind = nullptr;
    KitLabel* m_running = nullptr;
    QWidget* m_output = nullptr;
    QScrollArea* m_outputScroll = nullptr;
    KitLabel* m_outputText = nullptr;
    KitLabel* m_noOutput = nullptr;
};

} // namespace kovalt
