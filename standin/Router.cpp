// SPDX-License-Identifier: MIT
#include "standin/Router.h"

#include "standin/ApiError.h"
#include "standin/Database.h"
#include "standin/UrlText.h"

#include <charconv>
#include <cstdio>

namespace kovalt::standin {

namespace {

bool isInteger(const std::string& s)
{
    std::int64_t value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return !s.empty() && ec == std::errc() && ptr == end;
}

std::vector<std::string> splitPattern(const std::string& pattern)
{
    return url::segments(pattern);
}

} // namespace

std::int64_t Call::id(std::size_t i) const
{
    std::int64_t value = 0;
    const std::string& s = args.at(i);
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

std::optional<std::string> Call::param(const std::string& key) const
{
    const auto it = query.find(key);
    return it == query.end() ? std::nullopt : std::optional(it->second);
}

std::string Call::requireParam(const std::string& key) const
{
    auto value = param(key);
    if (!value)
        badInput("缺少查询参数 " + key);
    return *value;
}

Json Call::body() const
{
    Json parsed;
    try {
        parsed = Json::parse(request.body);
    } catch (const Json::parse_error&) {
        badInput("请求体不是有效的 JSON");
    }
    if (!parsed.is_object())
        badInput("请求体应为 JSON 对象");
    return parsed;
}

std::string bearerToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return header.substr(prefix.size());
}

Router::Router(Database& db, Authenticator authenticate)
    : m_db(db)
    , m_authenticate(std::move(authenticate))
{
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler, Access access)
{
    m_routes.push_back(Route{method, splitPattern(pattern), std::move(handler), access});
}

void Router::get(const std::string& pattern, Handler handler, Access access)
{
    add("GET", pattern, std::move(handler), access);
}

void Router::post(const std::string& pattern, Handler handler, Access access)
{
    add("POST", pattern, std::move(handler), access);
}

void Router::put(const std::string& pattern, Handler handler)
{
    add("PUT", pattern, std::move(handler));
}

void Router::patch(const std::string& pattern, Handler handler)
{
    add("PATCH", pattern, std::move(handler));
}

void Router::del(const std::string& pattern, Handler handler)
{
    add("DELETE", pattern, std::move(handler));
}

bool Router::match(const Route& route, const std::vector<std::string>& segments, std::vector<std::string>& args)
{
    args.clear();
    const auto& p = route.pattern;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == "{*}") {
            if (i >= segments.size())
                return false;
            std::string rest = segments[i];
            for (std::size_t j = i + 1; j < segments.size(); ++j)
                rest += "/" + segments[j];
            if (rest.empty())
                return false;
            args.push_back(rest);
            return true;
        }
        if (i >= segments.size())
            return false;
        if (p[i] == "{n}") {
            if (!isInteger(segments[i]))
                return false;
            args.push_back(segments[i]);
        } else if (p[i] == "{s}") {
            if (segments[i].empty())
                return false;
            args.push_back(segments[i]);
        } else if (p[i] != segments[i]) {
            return false;
        }
    }
    return p.size() == segments.size();
}

void Router::writeJson(httplib::Response& response, const Json& body, int status)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void Router::writeError(httplib::Response& response, int status, const std::string& detail)
{
    writeJson(response, Json{{"detail", detail}}, status);
}

void Router::handle(const httplib::Request& request, httplib::Response& response) const
{
    const std::string& target = request.target;
    const auto q = target.find('?');
    const auto segments = url::segments(target.substr(0, q));
    const auto query = q == std::string::npos ? std::map<std::string, std::string>() : url::query(target.substr(q + 1));

    const Route* found = nullptr;
    bool pathKnown = false;
    std::vector<std::string> args;
    for (const auto& route : m_routes) {
        if (!match(route, segments, args))
            continue;
        pathKnown = true;
        if (route.method == request.method) {
            found = &route;
            break;
        }
    }
    if (!found) {
        if (pathKnown)
            writeError(response, 405, "不支持的请求方法");
        else
            writeError(response, 404, "没有这个接口");
        return;
    }

    Call call{request, response, args, query, std::nullopt};
    try {
        std::optional<Json> reply = m_db.transaction([&]() -> std::optional<Json> {
            if (found->access == Access::Bearer) {
                call.user = m_authenticate(bearerToken(request));
                if (!call.user)
                    fail(401, "登录已失效，请重新登录");
            }
            return found->handler(call);
        });
        if (reply)
            writeJson(response, *reply);
    } catch (const ApiError& e) {
        writeError(response, e.status(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane-standin: %s %s failed: %s\n", request.method.c_str(), target.substr(0, q).c_str(),
                     e.what());
        writeError(response, 500, "服务器内部错误");
    }
}

} // namespace kovalt::standin
