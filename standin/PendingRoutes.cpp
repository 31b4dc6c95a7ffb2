// SPDX-License-Identifier: MIT
// The agent's pending items.
#include "standin/PendingBook.h"
#include "standin/Router.h"
#include "standin/Routes.h"

namespace kovalt::standin {

// Maps the HTTP calls for pending items onto PendingBook, always with the id of the calling user,
// so an item is looked up among that user's own. Each handler builds a short-lived PendingBook
// around the shared Services, which the handlers capture by reference and which must therefore
// outlive the router. Commit passes the whole user, because booking also needs the household and
// ledger name.
void addPendingRoutes(Router& router, Services& s)
{
    router.post("/pending", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("domain"), object("payload"), text("source_session").opt(),
                                     text("source_text").opt()};
        const Json body = c.body(shape);
        // Turns a missing key into nullopt, so that create leaves the field out of the stored
        // item.
        const auto optionalText = [&](const char* key) {
            return body.contains(key) ? std::optional(body[key].get<std::string>()) : std::nullopt;
        };
        return PendingBook(s).create(c.me().id, body["domain"], body["payload"], optionalText("source_session"),
                                     optionalText("source_text"));
    });
    router.get("/pending", [&s](Call& c) -> std::optional<Json> {
        // Both filters may be absent, and their values are not compared with the known statuses or
        // domains here.
        return PendingBook(s).list(c.me().id, c.param("status"), c.param("domain"));
    });
    router.get("/pending/{s}", [&s](Call& c) -> std::optional<Json> { return PendingBook(s).get(c.me().id, c.arg(0)); });
    router.patch("/pending/{s}", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{object("payload")};
        return PendingBook(s).updatePayload(c.me().id, c.arg(0), c.body(shape)["payload"]);
    });
    router.post("/pending/{s}/commit", [&s](Call& c) -> std::optional<Json> {
        c.body();
        return PendingBook(s).commit(c.me(), c.arg(0));
    });
    router.post("/pending/{s}/reject", [&s](Call& c) -> std::optional<Json> {
        c.body();
        return PendingBook(s).reject(c.me().id, c.arg(0));
    });
}

} // namespace kovalt::standin
