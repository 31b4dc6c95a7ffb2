// SPDX-License-Identifier: MIT
// The agent stream as the client reads it, and the checks of the form the stand-in must send it in.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kovalt::standin::test {

struct StreamEvent {
    std::string name;
    nlohmann::json data;
};

struct EventStream {
    //! What the client dispatches, in order.
    std::vector<StreamEvent> events;
    //! Whether "data: [DONE]" came; the client reads nothing after it.
    bool done = false;
    std::size_t pings = 0;
    //! Every departure from the sending form: one "event: <name>\ndata: <json>\n\n" block per event,
    //! ": ping" comments, "data: [DONE]" last, LF line ends, U+2028/U+2029 escaped.
    std::vector<std::string> framingFaults;
};

//! Reads `body` line by line as the client does: a line ends at LF, CR or CRLF; "event: " sets the
//! pending name verbatim; a "data: " line holds one JSON object, named by the pending name, else by
//! its "type"; every other line is ignored.
EventStream readEventStream(const std::string& body);

//! The members of one event that are missing or of the wrong JSON type, or a note that the event's
//! name is not one the client knows.
std::vector<std::string> memberFaults(const StreamEvent& event);

} // namespace kovalt::standin::test
