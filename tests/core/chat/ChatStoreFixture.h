// SPDX-License-Identifier: MIT
// A chat store wired to a fake backend: the REST client and the agent client both talk to the
// same FakeServer (or the agent to a StreamPeer), the clock is fixed and the account is "amy".
#pragma once

#include "core/chat/CommitConfirmation.h"
#include "core/chat/KovaltChatStore.h"
#include "core/store/WidgetCache.h"
#include "tests/core/client/ClientFixture.h"
#include "tests/support/Async.h"
#include "tests/support/ChatEvents.h"
#include "tests/support/TestClock.h"

#include <nlohmann/json.hpp>

#include <QFile>

namespace kovalt::test {

using SseEvent = std::pair<std::string, nlohmann::json>;

//! An agent reply: one "event:"/"data:" block per event, then [DONE].
inline QByteArray sse(const std::vector<SseEvent>& events, bool done = true)
{
    std::string out = ": ping\n\n";
    for (const auto& [name, data] : events)
        out += "event: " + name + "\ndata: " + data.dump() + "\n\n";
    if (done)
        out += "data: [DONE]\n\n";
    return QByteArray::fromStdString(out);
}

inline FakeReply sseReply(const std::vector<SseEvent>& events)
{
    return FakeReply{200, sse(events), "text/event-stream"};
}

inline nlohmann::json pendingJson(const std::string& id, const std::string& domain, nlohmann::json payload,
                                  const std::string& status = "pending")
{
    return {{"id", id}, {"domain", domain}, {"payload", std::move(payload)}, {"status", status},
            {"created_at", "2026-03-09T22:30:00Z"}, {"source_session", "S1"}};
}

class ChatStoreTest : public ClientTest {
protected:
    void SetUp() override
    {
        signIn();
        server.on("POST", "/chat/sessions/S1/messages", FakeReply::json(R"({"ok":true,"seq":1})"));
        server.on("PATCH", "/chat/sessions/S1",
                  FakeReply::json(R"({"id":"S1","is_pinned":false,"is_archived":false})"));
        server.on("DELETE", "/chat/sessions/S1/messages", FakeReply::json(R"({"ok":true})"));
        server.on("GET", "/pending", FakeReply::json("[]"));
    }

    std::unique_ptr<AgentClient> agentFor(QUrl base)
    {
        AgentClientOptions o;
        o.baseURL = std::move(base);
        o.credentials = &credentials;
        o.retryPause = std::chrono::milliseconds(10);
        return std::make_unique<AgentClient>(std::move(o));
    }

    //! Stores live until the test's end, when their background work has ended.
    KovaltChatStore* makeStore(AgentClient& agent, bool replay = false, QString session = QStringLiteral("S1"))
    {
        ChatStoreOptions o;
        o.client = &client;
        o.agent = &agent;
        o.clock = &clock;
        o.account = QStringLiteral("amy");
        stores.push_back(std::make_unique<KovaltChatStore>(session, replay, o));
        return stores.back().get();
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] {
            return std::none_of(stores.begin(), stores.end(), [](const auto& s) { return s->hasBackgroundWork(); });
        })) << "background work still running";
        stores.clear();
    }

    static bool idle(const KovaltChatStore& store)
    {
        return !store.agentLoopActive() && store.inFlight() == 0 && store.queuedSubmissions() == 0;
    }

    //! The log's rows as JSON objects, in file order, once the rows queued before are written.
    static std::vector<nlohmann::json> logRows(const KovaltChatStore& store)
    {
        std::vector<nlohmann::json> rows;
        for (const QString& line : await(store.writer().readLines()))
            rows.push_back(nlohmann::json::parse(line.toStdString()));
        return rows;
    }
    static std::vector<std::string> rowTypes(const KovaltChatStore& store)
    {
        std::vector<std::string> out;
        for (const auto& r : logRows(store))
            out.push_back(r["type"]);
        return out;
    }

    //! The kinds of the messages uploaded to the server, in arrival order.
    std::vector<std::string> uploadedKinds()
    {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.method == "POST" && r.path == "/chat/sessions/S1/messages")
                out.push_back(nlohmann::json::parse(r.body.toStdString())["kind"]);
        return out;
    }
    std::vector<nlohmann::json> agentRequests()
    {
        std::vector<nlohmann::json> out;
        for (const auto& r : server.requests())
            if (r.path == "/agent/chat")
                out.push_back(nlohmann::json::parse(r.body.toStdString()));
        return out;
    }

    std::vector<std::unique_ptr<KovaltChatStore>> stores;
    TestClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC)};
};

} // namespace kovalt::test
