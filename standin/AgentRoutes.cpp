// SPDX-License-Identifier: MIT
// The agent stream (server-sent events) and the deletions it proposes.
#include "standin/ApiError.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/RuleAgent.h"

#include <memory>

namespace kovalt::standin {

void addAgentRoutes(Router& router, Services& s)
{
    router.post("/agent/chat", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("message"), text("chat_session_id").opt(), text("session_id").opt(),
                                     text("model").opt(), anyValue("images").opt()};
        const Json body = c.body(shape);
        // Images cannot be read here; the client reports this answer as an image failure.
        if (body.contains("images") && !(body["images"].is_array() && body["images"].empty()))
            fail(422, "图片处理失败：本地替身不识别图片");
        const auto optionalText = [&](const char* key) {
            return body.contains(key) ? std::optional(body[key].get<std::string>()) : std::nullopt;
        };
        AgentTurn turn{body["message"], optionalText("chat_session_id"), optionalText("session_id"), optionalText("model")};
        // The turn's records are written in this request's transaction, so every pending item exists
        // before its card is sent.
        auto frames = std::make_shared<std::vector<std::string>>();
        frames->push_back(": ping\n\n");
        for (const auto& event : RuleAgent(s, c.me()).run(turn))
            frames->push_back(sseFrame(event));
        frames->push_back("data: [DONE]\n\n");
        c.response.set_header("Cache-Control", "no-cache");
        c.response.set_chunked_content_provider("text/event-stream", [frames](std::size_t, httplib::DataSink& sink) {
            // The client hangs up after the closing event; a failed write just ends the stream.
            for (const auto& frame : *frames)
                if (!sink.write(frame.data(), frame.size()))
                    return false;
            sink.done();
            return true;
        });
        return std::nullopt;
    });
    router.post("/agent/delete/{s}/{n}", [&s](Call& c) -> std::optional<Json> {
        c.body();
        const std::string domain = c.arg(0);
        bool removed = false;
        if (domain == "finance") {
            removed = s.transactions.erase(c.me().household, c.id(1));
            s.db.run("DELETE FROM transaction_items WHERE scope = ? AND transaction_id = ?", {c.me().household, c.id(1)});
        } else if (domain == "time") {
            removed = s.timeEntries.erase(c.me().id, c.id(1));
        }
        if (!removed)
            notFound("记录");
        return Json{{"ok", true}};
    });
}

} // namespace kovalt::standin
