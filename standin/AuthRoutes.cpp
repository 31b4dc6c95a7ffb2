// SPDX-License-Identifier: MIT
// Sign-in, the profile and the owner–member relations.
#include "standin/ApiError.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/Services.h"

namespace kovalt::standin {

// Registers the sign-in, profile and household-link handlers. Those that need Services hold it by
// reference, so `s` must outlive the router. Health and login are marked Open, while the others
// act for the user that c.me() gives. The link routes read the current relation through isAdmin,
// adminOf or membersOf first, and a refused check ends the handler before transfer, bind or unbind
// changes anything.
void addAuthRoutes(Router& router, Services& s)
{
    router.get("/health", [](Call&) -> std::optional<Json> {
        return Json{{"status", "ok"}, {"service", "orvane-standin"}};
    }, Router::Access::Open);

    router.post("/auth/login", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("username"), text("password")};
        const Json body = c.body(shape);
        const std::string username = body["username"];
        // A failed login gets one message that does not tell whether the name or the password was
        // wrong.
        const auto token = s.users.login(username, body["password"]);
        if (!token)
            fail(401, "用户名或密码错误");
        const auto user = s.users.byName(username);
        return Json{{"token", *token}, {"user_id", user->id}, {"username", user->username},
                    {"display_name", user->displayName}};
    }, Router::Access::Open);

    router.get("/auth/me", [&s](Call& c) -> std::optional<Json> { return s.users.profile(c.me()); });

    router.post("/auth/relations/transfer", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{integer("member_id")};
        const std::int64_t memberId = c.body(shape)["member_id"];
        if (!s.users.isAdmin(c.me().id))
            fail(403, "只有管理员可以转让管理员身份");
        // An unbound user and a member of someone else both differ from the caller's id here, so
        // both get the same 404.
        if (s.users.adminOf(memberId) != c.me().id)
            notFound("该成员");
        s.users.transfer(c.me().id, memberId);
        return Json{{"ok", true}, {"admin_id", memberId}};
    });

    router.post("/auth/relations", [&s](Call& c) -> std::optional<Json> {
        static const BodyShape shape{text("username"), text("role").among({"member"})};
        const Json body = c.body(shape);
        if (!s.users.isAdmin(c.me().id))
            fail(403, "成员不能再绑定其他成员");
        const auto other = s.users.byName(body["username"]);
        if (!other)
            notFound("用户");
        if (other->id == c.me().id)
            badInput("不能绑定自己");
        // Links stay one level deep: the other user may have neither an admin nor members of its
        // own.
        if (s.users.adminOf(other->id) || !s.users.membersOf(other->id).empty())
            fail(409, "该用户已经绑定了其他账号");
        s.users.bind(c.me().id, other->id);
        return Json{{"ok", true}, {"member_id", other->id}, {"role", "member"}};
    });

    router.del("/auth/relations/{n}", [&s](Call& c) -> std::optional<Json> {
        const std::int64_t other = c.id(0);
        // Either side can cut the link, and unbind gets the member's id both times. If 7 is the
        // admin of 9, user 7 deleting 9 and user 9 deleting 7 both unbind 9.
        if (s.users.adminOf(other) == c.me().id)
            s.users.unbind(other);
        else if (s.users.adminOf(c.me().id) == other)
            s.users.unbind(c.me().id); // a member may leave the household
        else
            notFound("绑定关系");
        return Json{{"ok", true}};
    });
}

} // namespace kovalt::standin
