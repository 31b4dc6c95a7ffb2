// SPDX-License-Identifier: MIT
// A small rule-based agent for the chat: an amount sentence becomes a finance card, a clock-time range
// a time card, a meal a diet card, a transfer or a new account their cards, a delete request a
// proposed deletion, a question a query result, "开始计时 …" / "结束计时" a timer change, a research
// request a sub-agent run, "模拟一次限流" / "模拟一次出错" the stream's rate-limit and error events, and
// anything else a short reply. Cards are stored as pending items before they are announced.
#pragma once

#include "standin/Services.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kovalt::standin {

struct AgentTurn {
    std::string message;
    std::optional<std::string> chatSessionId;
    std::optional<std::string> sessionId;
    std::optional<std::string> model;
};

//! One server-sent event: its name and data object.
using AgentEvent = std::pair<std::string, Json>;

class RuleAgent {
public:
    RuleAgent(Services& services, const User& user)
        : s(services)
        , m_user(user)
    {
    }

    //! Every event of the turn, from "session" to the closing "result".
    std::vector<AgentEvent> run(const AgentTurn& turn);

private:
    void financeCard(const AgentTurn& turn, std::vector<AgentEvent>& out);
    bool timeCard(const AgentTurn& turn, std::vector<AgentEvent>& out);
    bool dietCard(const AgentTurn& turn, std::vector<AgentEvent>& out);
    void proposeDelete(const AgentTurn& turn, std::vector<AgentEvent>& out);
    void startTimer(const AgentTurn& turn, std::vector<AgentEvent>& out);
    void stopTimer(std::vector<AgentEvent>& out);
    void subagent(const AgentTurn& turn, std::vector<AgentEvent>& out);
    bool transferCard(const AgentTurn& turn, std::vector<AgentEvent>& out);
    void accountCard(const AgentTurn& turn, std::vector<AgentEvent>& out);
    void answer(const AgentTurn& turn, std::vector<AgentEvent>& out);
    void tool(std::vector<AgentEvent>& out, const std::string& name, const Json& input, const std::string& preview);
    void card(const AgentTurn& turn, const std::string& domain, const Json& payload, std::vector<AgentEvent>& out);

    Services& s;
    const User& m_user;
    int m_tools = 0;
};

//! The text of one event on the wire: "event: …" and a single "data: …" line.
std::string sseFrame(const AgentEvent& event);

} // namespace kovalt::standin
