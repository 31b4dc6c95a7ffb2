// SPDX-License-Identifier: MIT
// What the tool trail strip shows of the chat store's current turn: whether it shows at all, the
// header texts, and per call its iteration, duration and whether its preview can open. The
// status colours are the panel's (ToolTrailColors).
#pragma once

#include "core/chat/ChatEvent.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace kovalt::ToolTrailModel {

//! The strip takes space exactly while the turn has calls or a turn runs.
bool visible(const std::vector<ToolTrailEntry>& trail, bool agentLoopActive);

struct Header {
    //! Iteration, running tool and spinner are shown only while a turn runs.
    bool showsLoop = false;
    QString iterText;                //!< "· iter 3"
    std::optional<QString> toolText; //!< "· read_ledger" while a call has no result yet
    QString countText;               //!< "· 1 call", "· 4 calls"
};
Header header(const std::vector<ToolTrailEntry>& trail, bool agentLoopActive, std::int64_t currentLoopIteration,
              const std::optional<QString>& currentToolCall);

//! "· 0 calls", "· 1 call", "· 2 calls".
QString callCountText(std::size_t count);
//! "[2]".
QString iterLabel(const ToolTrailEntry& entry);
//! "1234ms" once the call has ended.
std::optional<QString> durationText(const ToolTrailEntry& entry);
//! A row opens only once its call has a (non-empty) preview.
bool toggleEnabled(const ToolTrailEntry& entry);
bool previewShown(const QSet<QUuid>& expanded, const ToolTrailEntry& entry);
//! Adds or removes the entry's id.
void toggle(QSet<QUuid>& expanded, const QUuid& id);

//! The ring over the status dot: pulsing wide while the call runs, gone once it has ended.
struct Ring {
    double scale;
    double opacity;
};
Ring ring(ToolTrailEntry::Status status);

} // namespace kovalt::ToolTrailModel
