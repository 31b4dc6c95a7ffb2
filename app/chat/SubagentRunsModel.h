// SPDX-License-Identifier: MIT
// What the sub-agent inspector shows of the chat store's runs: their order, durations, costs,
// symbols, and the one-second ticker that moves the clock of running runs. The status colours are
// the panel's (SubagentRunColors).
#pragma once

#include "core/Clock.h"
#include "core/chat/ChatSessionModels.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovalt {

//! Calls back about once a second while started. Injected so tests tick by hand.
class SubagentTicker {
public:
    virtual ~SubagentTicker() = default;
    virtual void start(std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    //! A 1 s timer on the main event loop.
    static std::unique_ptr<SubagentTicker> system();
};

namespace SubagentInspectorModel {

//! Latest start first; runs that started together keep the store's order.
std::vector<SubagentRun> sortedRuns(const std::vector<SubagentRun>& runs);
//! "3.2s" from the run's duration; while running without an end "42s" against `now`; else "–".
QString durationLabel(const SubagentRun& run, const QDateTime& now);
//! "$0.0123", none without a cost.
std::optional<QString> costText(const SubagentRun& run);
//! The header's count, none when there are no runs.
std::optional<QString> countText(std::size_t runs);
//! Disabled only while running with no summary at all (an empty summary counts).
bool expandEnabled(const SubagentRun& run);
//! The summary shown when a row opens; none shows "无输出".
std::optional<QString> outputText(const SubagentRun& run);
inline const QString kNoOutput = QStringLiteral("无输出");
inline const QString kRunning = QStringLiteral("运行中");
inline const QString kEmpty = QStringLiteral("暂无子代理活动");

//! The badge over the kind icon: none (a ring and a dot) while running.
std::optional<QString> statusSymbol(SubagentRun::Status status);
//! The kind icon of the run.
QString kindSymbol(const SubagentRun& run);

bool anyRunning(const std::vector<SubagentRun>& runs);
//! The clock after a tick at `tick`: it moves only while some run is running, so an idle
//! inspector does not redraw every second.
QDateTime afterTick(const QDateTime& now, const QDateTime& tick, const std::vector<SubagentRun>& runs);

} // namespace SubagentInspectorModel
} // namespace kovalt
