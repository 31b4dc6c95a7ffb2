// SPDX-License-Identifier: MIT
#include "tests/standin/EventStream.h"

#include <map>
#include <optional>

namespace kovalt::standin::test {

namespace {

using Json = nlohmann::json;

// Turns the raw text of an event stream into the events a client would act on, and separately
// reports where the text departs from the required form. readEventStream splits the body into
// lines, pairs names with payloads and stops at "[DONE]", skipping whatever it can't use. It then
// hands the untouched body to checkFraming, which walks it block by block and appends faults to
// the same EventStream. memberFaults is a later, independent step: it takes one parsed event and
// compares its members with a fixed table. Problems come back as text, so one run can show
// several.
std::vector<std::string> clientLines(const std::string& body)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            // Steps over the LF of a CRLF so that the pair ends one line. Without it "a\r\nb"
            // would give "a", "" and "b".
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line end; a body that ends in LF adds no empty line here.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // compare clamps the length to what text holds, so a text shorter than the prefix is unequal
    // and is not read past its end.
    return text.compare(0, prefix.size(), prefix) == 0;
}

void checkFraming(const std::string& body, EventStream& stream)
{
    const auto fault = [&](std::string text) { stream.framingFaults.push_back(std::move(text)); };
    // Reported once however many CRs there are. The scan goes on, and as "\r\n\r\n" holds no
    // "\n\n", a pure CRLF body is also reported as an unclosed block.
    if (body.find('\r') != std::string::npos)
        fault("a CR in the stream");
    for (const char* raw : {"\xE2\x80\xA8", "\xE2\x80\xA9"})
        if (body.find(raw) != std::string::npos)
            fault("an unescaped line or paragraph separator");
    bool done = false;
    std::size_t at = 0;
    while (at < body.size()) {
        const std::size_t end = body.find("\n\n", at);
        if (end == std::string::npos) {
            fault("a block without its closing blank line: " + body.substr(at));
            // Leaves before the final [DONE] check, so a cut-off stream is not also reported as
            // lacking its end.
            return;
        }
        const std::string block = body.substr(at, end - at);
        // Skips just the two LFs found. With a third one, the next block starts with LF and is
        // reported as unexpected.
        at = end + 2;
        // Tested before the known forms, so even a ping after [DONE] is a fault.
        if (done) {
            fault("a block after [DONE]: " + block);
        } else if (block == ": ping") {
        } else if (block == "data: [DONE]") {
            done = true;
        } else if (startsWith(block, "event: ")) {
            const std::size_t nl = block.find('\n');
            const std::string data = nl == std::string::npos ? std::string() : block.substr(nl + 1);
            // The order matters: the prefix test proves that substr(6) is in range. Parsing with
            // exceptions off turns bad JSON into a discarded value, which is not an object, so it
            // ends up as a fault too.
            if (!startsWith(data, "data: ") || data.find('\n') != std::string::npos ||
                !Json::parse(data.substr(6), nullptr, false).is_object())
                fault("an event block that is not one event line and one data line of an object: " + block);
        } else {
            fault("an unexpected block: " + block);
        }
    }
    if (!done)
        fault("no data: [DONE] at the end");
}

} // namespace

EventStream readEventStream(const std::string& body)
{
    EventStream stream;
    // Empty optional and empty string differ: a bare "event: " line sets an empty name, which
    // blocks the fallback to "type" and so drops the event.
    std::optional<std::string> pending;
    for (const std::string& line : clientLines(body)) {
        if (line == ": ping")
            ++stream.pings;
        if (startsWith(line, "event: ")) {
            pending = line.substr(7);
        } else if (startsWith(line, "data: ")) {
            const std::string payload = line.substr(6);
            if (payload == "[DONE]") {
                stream.done = true;
                break;
            }
            const Json data = Json::parse(payload, nullptr, false);
            std::string name = pending.value_or("");
            if (!pending && data.is_object() && data.contains("type") && data["type"].is_string())
                name = data["type"];
            if (data.is_object() && !name.empty())
                stream.events.push_back({name, data});
            // A name serves one data line, even when that payload was rejected; blank lines do not
            // clear it.
            pending.reset();
        }
    }
    // Needs the body as received, because clientLines has already erased the difference between
    // LF, CR and CRLF.
    checkFraming(body, stream);
    return stream;
}

std::vector<std::string> memberFaults(const StreamEvent& event)
{
    enum class T { Text, Number, Bool, Object, Array };
    // The members each event carries; the client substitutes defaults for missing ones, so a
    // well-behaved server sends them all with these types.
    static const std::map<std::string, std::vector<std::pair<const char*, T>>> members{
        {"session", {{"session_id", T::Text}, {"model", T::Text}}},
        {"text_delta", {{"text", T::Text}}},
        {"tool_call_start", {{"tool_use_id", T::Text}, {"tool", T::Text}, {"input", T::Object}}},
        {"tool_result", {{"tool_use_id", T::Text}, {"ok", T::Bool}, {"preview", T::Text}}},
        {"pending_card", {{"pending_id", T::Text}, {"domain", T::Text}, {"payload", T::Object}, {"source_text", T::Text}}},
        {"proposed_delete", {{"domain", T::Text}, {"target_id", T::Number}, {"preview", T::Text}, {"delete_endpoint", T::Text}}},
        {"query_result", {{"domain", T::Text}, {"title", T::Text}, {"summary", T::Text}, {"rows", T::Array}, {"id_hint", T::Text}}},
        {"time_effect", {{"kind", T::Text}}},
        {"rate_limit", {}},
        {"error", {{"code", T::Text}, {"message", T::Text}}},
        {"result", {{"reason", T::Text}, {"iterations", T::Number}, {"cost_usd", T::Number}}},
    };
    const auto known = members.find(event.name);
    if (known == members.end())
        return {"an event the client does not know: " + event.name};
    std::vector<std::string> faults;
    for (const auto& [key, type] : known->second) {
        // The contains test comes first because the const operator[] must not be used with an
        // absent key; it is also false when data is no object.
        const Json* value = event.data.contains(key) ? &event.data[key] : nullptr;
        const bool ok = value && (type == T::Text     ? value->is_string()
                                  : type == T::Number ? value->is_number()
                                  : type == T::Bool   ? value->is_boolean()
                                  : type == T::Object ? value->is_object()
                                                      : value->is_array());
        // Missing and mistyped members give the same text: a target_id sent as "12" yields
        // "proposed_delete.target_id". Extra members are not reported.
        if (!ok)
            faults.push_back(event.name + "." + key);
        else if (type == T::Array)
            for (const Json& row : *value)
                if (!row.is_object())
                    faults.push_back(event.name + "." + key + " holds a non-object");
    }
    return faults;
}

} // namespace kovalt::standin::test
