// SPDX-License-Identifier: MIT
#include "app/chat/ToolTrailModel.h"

namespace kovalt::ToolTrailModel {

// Turns the state of the tool trail into the texts, flags and ring values that the strip shows.
// The functions keep no state of their own: the caller owns the set of expanded ids, toggle edits
// it, and previewShown reads it together with the entry, since an id may be in the set while its
// entry has no preview.
bool visible(const std::vector<ToolTrailEntry>& trail, bool agentLoopActive)
{
    return !trail.empty() || agentLoopActive;
}

Header header(const std::vector<ToolTrailEntry>& trail, bool agentLoopActive, std::int64_t currentLoopIteration,
              const std::optional<QString>& currentToolCall)
{
    Header h;
    h.showsLoop = agentLoopActive;
    if (agentLoopActive) {
        h.iterText = QStringLiteral("· iter ") + QString::number(currentLoopIteration);
        if (currentToolCall)
            h.toolText = QStringLiteral("· ") + *currentToolCall;
    }
    h.countText = callCountText(trail.size());
    return h;
}

QString callCountText(std::size_t count)
{
    return QStringLiteral("· ") + QString::number(count) + (count == 1 ? QStringLiteral(" call") : QStringLiteral(" calls"));
}

QString iterLabel(const ToolTrailEntry& entry)
{
    return QLatin1Char('[') + QString::number(entry.iter) + QLatin1Char(']');
}

std::optional<QString> durationText(const ToolTrailEntry& entry)
{
    const auto ms = entry.durationMs();
    if (!ms)
        return std::nullopt;
    return QString::number(*ms) + QStringLiteral("ms");
}

bool toggleEnabled(const ToolTrailEntry& entry)
{
    return entry.resultPreview.has_value();
}

bool previewShown(const QSet<QUuid>& expanded, const ToolTrailEntry& entry)
{
    return expanded.contains(entry.id) && entry.resultPreview.has_value();
}

void toggle(QSet<QUuid>& expanded, const QUuid& id)
{
    // QSet::remove returns false for an id that was absent, so one call both tests and removes,
    // and two toggles in a row leave the set as it was.
    if (!expanded.remove(id))
        expanded.insert(id);
}

Ring ring(ToolTrailEntry::Status status)
{
    if (status == ToolTrailEntry::Status::running)
        return {1.6, 0.7};
    return {1.0, 0.0};
}

} // namespace kovalt::ToolTrailModel
