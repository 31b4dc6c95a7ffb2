// SPDX-License-Identifier: MIT
// The agent's server-sent events, read from byte chunks as they arrive.
//
// A line ends at LF, CR or CR LF (also when the pair is split across chunks). "event: <name>" sets
// the pending name verbatim; every "data: <json>" line is dispatched on its own: an object becomes
// an event named by the pending name, else by its "type" text; the pending name is then cleared.
// Data is read by the strict JSON core: a NUL after the object makes the line no JSON at all.
// "data: [DONE]" ends the stream. Every other line (blank, ": comment", "id:", "retry:",
// "event:" or "data:" without the blank) is ignored. Bytes are only decoded per complete line,
// so a character split across chunks stays whole.
#pragma once

#include "core/chat/AgentEvent.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace kovalt {

class SSEEventReader {
public:
    //! Reads one chunk; appends the events its complete lines make. Nothing after [DONE] is read.
    void feed(std::string_view chunk, std::vector<AgentEvent>& out);
    //! The body ended: a last line without its terminator still counts.
    void finish(std::vector<AgentEvent>& out);
    //! "data: [DONE]" was read.
    bool done() const { return m_done; }

    //! One event from its name and data object; none for a name outside the event table or a
    //! "text_delta" without text. Members of the wrong JSON type count as missing.
    static std::optional<AgentEvent> parseSSEEvent(std::string_view type, const nlohmann::json& obj);

private:
    void line(std::string_view text, std::vector<AgentEvent>& out);

    std::string m_partial;
    std::string m_pendingName;
    bool m_hasPendingName = false;
    bool m_skipLF = false; //!< the last chunk ended in CR: a leading LF belongs to it
    bool m_done = false;
};

} // namespace kovalt
