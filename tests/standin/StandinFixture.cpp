// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

#include <QTimeZone>

namespace kovalt::standin::test {

Json Reply::json() const
{
    return Json::parse(text, nullptr, false);
}

std::string Reply::detail() const
{
    const Json body = json();
    return body.is_object() && body.contains("detail") && body["detail"].is_string() ? body["detail"].get<std::string>() : "";
}

QDateTime pinnedNow()
{
    return QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))).toUTC();
}

StandinOptions StandinFixture::options() const
{
    StandinOptions o;
    o.dataDir = dir.path().toStdString();
    o.seedDemo = true;
    o.demoPassword = kPassword;
    o.relayToken = "relay-secret-1";
    o.passwordIterations = 1000;
    o.clock = [] { return pinnedNow(); };
    return o;
}

void StandinFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    server.start(options());
    owner = login("owner");
    member = login("member");
}

void StandinFixture::TearDown()
{
    server.stop();
}

void StandinFixture::restart()
{
    server.stop();
    server.start(options());
}

namespace {

Reply fromResult(const httplib::Result& result)
{
    if (!result)
        return Reply{0, "transport error " + httplib::to_string(result.error()), ""};
    return Reply{result->status, result->body, result->get_header_value("Content-Type")};
}

} // namespace

Reply StandinFixture::call(const std::string& method, const std::string& path, const std::string& token,
                           const std::string& body, const std::string& contentType)
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(std::chrono::seconds(20));
    httplib::Headers headers{{"Content-Type", contentType}};
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    if (method == "GET")
        return fromResult(client.Get(path, headers));
    if (method == "DELETE")
        return fromResult(client.Delete(path, headers));
    if (method == "POST")
        return fromResult(client.Post(path, headers, body, contentType));
    if (method == "PUT")
        return fromResult(client.Put(path, headers, body, contentType));
    if (method == "PATCH")
        return fromResult(client.Patch(path, headers, body, contentType));
    ADD_FAILURE() << "unknown method " << method;
    return {};
}

Reply StandinFixture::relay(const std::string& method, const std::string& path, const std::optional<std::string>& token,
                            const std::string& body)
{
    httplib::Client client("127.0.0.1", server.relayPort());
    httplib::Headers headers;
    if (token)
        headers.emplace("Authorization", "Bearer " + *token);
    if (method == "GET")
        return fromResult(client.Get(path, headers));
    return fromResult(client.Post(path, headers, body, "application/json"));
}

Reply StandinFixture::upload(const std::string& path, const std::string& token, const httplib::MultipartFormDataItems& items)
{
    httplib::Client client("127.0.0.1", server.port());
    return fromResult(client.Post(path, httplib::Headers{{"Authorization", "Bearer " + token}}, items));
}

std::string StandinFixture::login(const std::string& username)
{
    const Reply r = call("POST", "/auth/login", "", Json{{"username", username}, {"password", kPassword}}.dump());
    EXPECT_EQ(r.status, 200) << r.text;
    const Json body = r.json();
    return body.is_object() && body.contains("token") ? body["token"].get<std::string>() : std::string();
}

std::size_t StandinFixture::count(const std::string& path, const std::string& token)
{
    const Reply r = get(path, token);
    EXPECT_EQ(r.status, 200) << path << ": " << r.text;
    const Json body = r.json();
    if (body.is_array())
        return body.size();
    for (const char* key : {"items", "entries"})
        if (body.is_object() && body.contains(key))
            return body[key].size();
    ADD_FAILURE() << path << " gave no list: " << r.text;
    return 0;
}

} // namespace kovalt::standin::test
