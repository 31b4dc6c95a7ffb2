// SPDX-License-Identifier: MIT
#include "standin/Router.h"

#include "standin/ApiError.h"
#include "standin/Database.h"
#include "standin/Limits.h"
#include "standin/UrlText.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <cstdio>

namespace kovalt::standin {

namespace {

// True when the whole text is one decimal integer that fits 64 bits. from_chars skips no blanks
// and takes no plus sign, so "-7" and "007" pass while "+7", " 7", "7a" and the empty text fail. A
// number past the range is refused too, so such a path simply does not fit a "{n}" route.
bool isInteger(const std::string& s)
{
    std::int64_t value = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return !s.empty() && ec == std::errc() && ptr == end;
}

// Patterns are cut by the same function as request paths, so match() can compare the two index by
// index.
std::vector<std::string> splitPattern(const std::string& pattern)
{
    return url::segments(pattern);
}

// Before parsing: the parser takes a NUL for the end of the input, and a body nested deeper than
// the limit would exhaust the stack of whatever walks it later (dump, SQLite's JSON functions).
void checkRawJson(const std::string& body)
{
    // Only brackets outside strings count: {"a":"[["} reaches depth 1.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        if (c == '\0')
            badInput("请求体不是有效的 JSON");
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before the test, so exactly kMaxDepth levels pass and the next opening
            // bracket fails.
            if (++depth > limits::kMaxDepth)
                fail(400, "请求体嵌套过深（最多 " + std::to_string(limits::kMaxDepth) + " 层）");
        } else if (c == ']' || c == '}') {
            // The two kinds of bracket are not paired here: "[}" comes back to zero and is left
            // for the parser to refuse.
            --depth;
        }
    }
}

} // namespace

// `i` counts captures, not path segments: in "a/{n}/b/{n}" the second number is 1. The conversion
// result goes unchecked because match() lets a "{n}" segment through only after isInteger() took
// it; on a "{s}" capture without leading digits this gives 0. An index past the captures throws.
std::int64_t Call::id(std::size_t i) const
{
    std::int64_t value = 0;
    const std::string& s = args.at(i);
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

// A key that is in the map with an empty value gives an empty string rather than none, so
// requireParam() accepts it as present.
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
    // Must come before the parse, and a failure here throws past it.
    checkRawJson(request.body);
    Json parsed;
    try {
        // out_of_range derives from Json::exception, so its handler has to stand first; 1e999 ends
        // there, a missing brace in the second one.
        parsed = Json::parse(request.body);
    } catch (const Json::out_of_range&) {
        fail(400, "请求体中的数字超出范围");
    } catch (const Json::exception&) {
        badInput("请求体不是有效的 JSON");
    }
    // Valid JSON such as [] or 3 is still refused, so handlers can look up members straight away.
    if (!parsed.is_object())
        badInput("请求体应为 JSON 对象");
    return parsed;
}

std::string bearerToken(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The scheme is compared case by case and at least one character must follow it: "bearer x"
    // and a bare "Bearer " both give an empty token.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return {};
    return header.substr(prefix.size());
}

Router::Router(Database& db, Authenticator authenticate)
    : m_db(db)
    , m_authenticate(std::move(authenticate))
{
}

// The pattern is split once, here. Add every route before requests are served: handle() keeps a
// pointer into m_routes while the handler runs, and a push_back may move the elements.
void Router::add(const std::string& method, const std::string& pattern, Handler handler, Access access,
                 std::size_t bodyBound)
{
    m_routes.push_back(Route{method, splitPattern(pattern), std::move(handler), access, bodyBound});
}

void Router::get(const std::string& pattern, Handler handler, Access access)
{
    add("GET", pattern, std::move(handler), access);
}

void Router::post(const std::string& pattern, Handler handler, Access access)
{
    add("POST", pattern, std::move(handler), access);
}

void Router::upload(const std::string& pattern, Handler handler)
{
    add("POST", pattern, std::move(handler), Access::Bearer, limits::kMaxUpload);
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
    // find() reuses one vector for all routes, so captures left by a route that failed halfway
    // must go first.
    args.clear();
    const auto& p = route.pattern;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Takes the rest of the path and ends the match, so "files/{*}" on files/a/b captures
        // "a/b". At least one segment with some text in it is required.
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
    // The loop only covers the pattern, so a path with segments to spare is turned down here.
    return p.size() == segments.size();
}

void Router::writeJson(httplib::Response& response, const Json& body, int status)
{
    response.status = status;
    // Bytes that are not valid UTF-8 become replacement characters; the default handler would
    // throw instead.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// The library calls the provider after the handler has returned, when its transaction is over, so
// `element` and `ended` must own or outlive whatever they use.
void Router::streamJsonArray(httplib::Response& response, std::size_t count, std::function<Json(std::size_t)> element,
                             std::function<void(std::size_t built)> ended, std::string before, std::string after)
{
    constexpr std::size_t kPageElements = 500;
    // Shared because the provider and the release callback are separate closures that need the
    // same count.
    const auto built = std::make_shared<std::size_t>(0);
    response.status = 200;
    // Sent as it is, never compressed: the HTTP library would compress a list of years for a client
    // that accepts brotli at the slowest setting, which keeps it busy long past the client's limits.
    // It compresses only the bare "application/json", so the charset keeps it out.
    response.set_chunked_content_provider(
        "application/json; charset=utf-8",
        [count, built, element = std::move(element), before = std::move(before),
         after = std::move(after)](std::size_t, httplib::DataSink& sink) {
            std::size_t& next = *built;
            std::string page = next == 0 ? before + "[" : "";
            try {
                // 1200 elements leave as 500, 500 and 200. `next` advances only after an element
                // is made, so one that throws is not counted.
                for (const std::size_t end = std::min(count, next + kPageElements); next < end; ++next) {
                    if (next > 0)
                        page += ',';
                    page += element(next).dump(-1, ' ', false, Json::error_handler_t::replace);
                }
            } catch (const std::exception& e) {
                // The headers are out: all that is left is to cut the reply short, which the client sees.
                std::fprintf(stderr, "orvane-standin: a streamed list failed: %s\n", e.what());
                return false;
            }
            // With a count of 0 the first page already closes, giving "[]" between `before` and
            // `after`.
            if (next == count)
                page += "]" + after;
            // A failed write means the client went away: the remaining pages are never built.
            if (!sink.write(page.data(), page.size()))
                return false;
            if (next == count)
                sink.done();
            return true;
        },
        [built, ended = std::move(ended)](bool) {
            if (ended)
                ended(*built);
        });
}

void Router::writeError(httplib::Response& response, int status, const std::string& detail)
{
    writeJson(response, Json{{"detail", detail}}, status);
}

const Router::Route* Router::find(const std::string& method, const std::vector<std::string>& segments,
                                  std::vector<std::string>& args, bool& pathKnown) const
{
    pathKnown = false;
    for (const auto& route : m_routes) {
        if (!match(route, segments, args))
            continue;
        pathKnown = true;
        // A route with the right path but another method only sets pathKnown and the search goes
        // on, which lets handle() tell 405 from 404.
        if (route.method == method)
            return &route;
    }
    return nullptr;
}

std::size_t Router::bodyBound(const httplib::Request& request) const
{
    std::vector<std::string> args;
    bool pathKnown = false;
    // Uses the same find() as handle(), so the bound belongs to the route that will answer.
    // Without a "?" the whole target is the path.
    const Route* route = find(request.method, url::segments(request.target.substr(0, request.target.find('?'))), args, pathKnown);
    return route ? route->bodyBound : limits::kMaxJsonBody;
}

void Router::handle(const httplib::Request& request, httplib::Response& response) const
{
    const std::string& target = request.target;
    const auto q = target.find('?');
    const auto segments = url::segments(target.substr(0, q));
    const auto query = q == std::string::npos ? std::map<std::string, std::string>() : url::query(target.substr(q + 1));

    bool pathKnown = false;
    std::vector<std::string> args;
    const Route* found = find(request.method, segments, args, pathKnown);
    if (!found) {
        if (pathKnown)
            writeError(response, 405, "不支持的请求方法");
        else
            writeError(response, 404, "没有这个接口");
        return;
    }

    Call call{request, response, args, query, std::nullopt};
    try {
        // The token is looked up inside the transaction too, and a refusal leaves it by exception
        // before the handler runs.
        std::optional<Json> reply = m_db.transaction([&]() -> std::optional<Json> {
            if (found->access == Access::Bearer) {
                call.user = m_authenticate(bearerToken(request));
                if (!call.user)
                    fail(401, "登录已失效，请重新登录");
            }
            return found->handler(call);
        });
        // Written only once the transaction has returned, so a failure in it is answered with an
        // error and not with 200.
        if (reply)
            writeJson(response, *reply);
    } catch (const ApiError& e) {
        writeError(response, e.status(), e.what());
    } catch (const std::exception& e) {
        // The cause goes to the log without the query string; the client gets a general message.
        std::fprintf(stderr, "orvane-standin: %s %s failed: %s\n", request.method.c_str(), target.substr(0, q).c_str(),
                     e.what());
        writeError(response, 500, "服务器内部错误");
    }
}

} // namespace kovalt::standin
