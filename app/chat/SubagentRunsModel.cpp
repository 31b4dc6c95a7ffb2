// SPDX-License-Identifier: MIT
#include "app/chat/SubagentRunsModel.h"

#include "app/chat/ChatDesignText.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace kovalt {

namespace {

// Turns a run into the strings, symbols and flags of the inspector, and supplies the timer that
// drives its clock. The functions hold no state: the time is passed in, so the same run and the
// same `now` give the same label. On a tick the panel passes its time through afterTick(), and
// what comes back is the `now` that durationLabel() measures against.
class TimerTicker final : public SubagentTicker {
public:
    TimerTicker()
    {
        m_timer.setInterval(1000);
        // The lambda captures `this` without a context object. That holds because the timer is a
        // member: the connection goes when the ticker goes.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_onTick)
                m_onTick();
        });
    }
    void start(std::function<void()> onTick) override
    {
        m_onTick = std::move(onTick);
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_onTick;
};

//! printf-style fixed decimals, independent of the process locale.
QString fixed(double value, int decimals)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

} // namespace

std::unique_ptr<SubagentTicker> SubagentTicker::system() { return std::make_unique<TimerTicker>(); }

namespace SubagentInspectorModel {

std::vector<SubagentRun> sortedRuns(const std::vector<SubagentRun>& runs)
{
    std::vector<SubagentRun> out = runs;
    std::stable_sort(out.begin(), out.end(),
                     [](const SubagentRun& a, const SubagentRun& b) { return a.startedAt > b.startedAt; });
    return out;
}

QString durationLabel(const SubagentRun& run, const QDateTime& now)
{
    // A recorded duration wins over the status, so `now` does not matter here: 3240 ms gives
    // "3.2s".
    if (const auto ms = run.durationMs())
        return fixed(double(*ms) / 1000.0, 1) + QLatin1Char('s');
    if (run.status == SubagentRun::Status::running) {
        // A run that started after the idle clock's last tick would read negative until the
        // next tick: it has run for no time yet.
        const qint64 elapsed = std::max<qint64>(0, run.startedAt.msecsTo(now));
        // Whole seconds, cut and not rounded: 42,900 ms still reads "42s".
        return QString::number(elapsed / 1000) + QLatin1Char('s');
    }
    return QStringLiteral("\u2013");
}

std::optional<QString> costText(const SubagentRun& run)
{
    // A cost that is NaN or infinite counts as no cost, so it never reaches the label as text.
    if (!run.costUSD || !std::isfinite(*run.costUSD))
        return std::nullopt;
    return QLatin1Char('$') + fixed(*run.costUSD, 4);
}

std::optional<QString> countText(std::size_t runs)
{
    if (runs == 0)
        return std::nullopt;
    return QString::number(runs);
}

bool expandEnabled(const SubagentRun& run)
{
    // A finished run without a summary can still be opened; its row then shows kNoOutput.
    return !(run.status == SubagentRun::Status::running && !run.outputSummary);
}

std::optional<QString> outputText(const SubagentRun& run)
{
    // Missing and empty summaries are treated alike here, while expandEnabled() tells them apart.
    if (!run.outputSummary || run.outputSummary->isEmpty())
        return std::nullopt;
    return run.outputSummary;
}

std::optional<QString> statusSymbol(SubagentRun::Status status)
{
    switch (status) {
    case SubagentRun::Status::running:
        return std::nullopt;
    case SubagentRun::Status::done:
        return QStringLiteral("checkmark.circle.fill");
    case SubagentRun::Status::failed:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return QStringLiteral("exclamationmark.triangle.fill");
}

QString kindSymbol(const SubagentRun& run) { return ChatDesignTokens::subagentKindIcon(run.kind); }

bool anyRunning(const std::vector<SubagentRun>& runs)
{
    return std::any_of(runs.begin(), runs.end(),
                       [](const SubagentRun& r) { return r.status == SubagentRun::Status::running; });
}

QDateTime afterTick(const QDateTime& now, const QDateTime& tick, const std::vector<SubagentRun>& runs)
{
    return anyRunning(runs) ? tick : now;
}

} // namespace SubagentInspectorModel
} // namespace kovalt
