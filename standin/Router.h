// SPDX-License-Identifier: MIT
// Routes a raw request target to its handler: literal segments, "{n}" (a signed decimal integer),
// "{s}" (one segment) and "{*}" (the rest, "/" kept). Routes are tried in the order they were added,
// so literals are added before the parameters that would shadow them. Every handler runs inside
// one database transaction: a request that fails leaves nothing behind.
#pragma once

#include "standin/BodyShape.h"
#include "standin/Limits.h"
#include "standin/User.h"

#include <httplib.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kovalt::standin {

class Database;

struct Call {
    const httplib::Request& request;
    httplib::Response& response;
    std::vector<std::string> args; //!< captured path parameters, decoded once
    std::map<std::string, std::string> query;
    std::optional<User> user;

    const User& me() const { return *user; }
    //! The integer path parameter `i`.
    std::int64_t id(std::size_t i) const;
    const std::string& arg(std::size_t i) const { return args.at(i); }
    std::optional<std::string> param(const std::string& key) const;
    //! A query value the request must carry; 422 otherwise.
    std::string requireParam(const std::string& key) const;
    //! The JSON body; 422 when it is not a JSON object.
    Json body() const;
    Json body(const BodyShape& expected) const { return expected.check(body()); }
};

//! A handler returns the JSON to answer with (status 200), or nothing when it wrote the response.
using Handler = std::function<std::optional<Json>(Call&)>;
//! Finds the account of a bearer token; none when unknown.
using Authenticator = std::function<std::optional<User>(const std::string& token)>;

class Router {
public:
    enum class Access { Bearer, Open };

    Router(Database& db, Authenticator authenticate);

    void add(const std::string& method, const std::string& pattern, Handler handler, Access access = Access::Bearer,
             std::size_t bodyBound = limits::kMaxJsonBody);
    void get(const std::string& pattern, Handler handler, Access access = Access::Bearer);
    void post(const std::string& pattern, Handler handler, Access access = Access::Bearer);
    //! A POST that takes a file as a multipart body, up to limits::kMaxUpload.
    void upload(const std::string& pattern, Handler handler);
    void put(const std::string& pattern, Handler handler);
    void patch(const std::string& pattern, Handler handler);
    void del(const std::string& pattern, Handler handler);

    void handle(const httplib::Request& request, httplib::Response& response) const;
    //! The most bytes the body of `request` may hold: its route's bound, that of a JSON body when
    //! no route takes it.
    std::size_t bodyBound(const httplib::Request& request) const;

    //! Writes `{"detail": …}` with the status.
    static void writeError(httplib::Response& response, int status, const std::string& detail);
    static void writeJson(httplib::Response& response, const Json& body, int status = 200);
    //! Answers 200 with a JSON array of `count` elements, `element(i)` making each one. The array
    //! leaves a page at a time as it is made, so a long list starts arriving at once (the client
    //! gives up on a reply that stays silent), and no more are made once the client has gone.
    //! `ended` hears, when the reply is over, how many elements were made. `before` and `after`
    //! wrap the array when it is one member of an object.
    static void streamJsonArray(httplib::Response& response, std::size_t count,
                                std::function<Json(std::size_t)> element,
                                std::function<void(std::size_t built)> ended = {}, std::string before = {},
                                std::string after = {});

private:
    struct Route {
        std::string method;
        std::vector<std::string> pattern;
        Handler handler;
        Access access;
        std::size_t bodyBound;
    };

    static bool match(const Route& route, const std::vector<std::string>& segments, std::vector<std::string>& args);
    //! The route of `method` on `segments`, its path parameters in `args`; `pathKnown` says whether
    //! a route of any method takes the path.
    const Route* find(const std::string& method, const std::vector<std::string>& segments, std::vector<std::string>& args,
                      bool& pathKnown) const;

    Database& m_db;
    Authenticator m_authenticate;
    std::vector<Route> m_routes;
};

//! The token of an "Authorization: Bearer <token>" header, exactly that form; empty otherwise.
std::string bearerToken(const httplib::Request& request);

} // namespace kovalt::standin
