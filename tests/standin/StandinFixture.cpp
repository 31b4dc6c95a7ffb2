// SPDX-License-Identifier: MIT
#include "tests/standin/StandinFixture.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>

namespace kovalt::standin::test {

Json Reply::json() const
{
    // Text that does not parse gives a discarded value instead of an exception. It is neither
    // object nor array, so the type checks in detail(), login() and count() turn it away.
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

namespace {

//! What the demo seed depends on, or none when a seed must be made afresh: a generated password or
//! relay token is new at each seed, and a clock that is not pinned reads another today. The body
//! records end on the device's day, so its zone counts too.
std::optional<std::string> seedKey(const StandinOptions& o)
{
    if (!o.seedDemo || o.demoPassword.empty() || o.relayToken.empty() || !o.clock)
        return std::nullopt;
    // The line breaks keep neighbouring fields apart: 1 and 23 would otherwise read like 12 and 3.
    // The folder and ports are left out, so options that differ there alone share a seed.
    return o.demoPassword + '\n' + o.relayToken + '\n' + std::to_string(o.demoTransactions) + '\n' +
        std::to_string(o.demoPendingSegments) + '\n' + std::to_string(o.passwordIterations) + '\n' +
        o.clock().toUTC().toString(Qt::ISODateWithMs).toStdString() + '\n' + qgetenv("TZ").toStdString();
}

void copyFiles(const QString& from, const QString& to)
{
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + name;
        // QFile::copy does not overwrite, so a file of that name already in the target folder
        // leads to the exception.
        if (!QFile::copy(from + QLatin1Char('/') + name, target))
            throw std::runtime_error("cannot copy the demo seed to " + target.toStdString());
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Tries a bind and gives the port back at once, so the answer holds for that moment and reserves
// nothing.
bool portFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return bound;
}

} // namespace

std::pair<int, int> fixedPorts()
{
    // The process id picks the first pair, which spreads test processes running side by side: id
    // 12345 gives 20000 + 2345 * 2 = 24690. The search goes upwards in steps of two and does not
    // wrap round.
    for (int port = 20000 + int(::getpid() % 5000) * 2; port < 32000; port += 2)
        if (portFree(port) && portFree(port + 1))
            return {port, port + 1};
    throw std::runtime_error("no two free ports below 32000");
}

void startStandin(StandinServer& server, const StandinOptions& options)
{
    const std::optional<std::string> key = seedKey(options);
    const QString dataDir = QString::fromStdString(options.dataDir);
    // A folder with anything in it is opened as it is, so a seed is not copied over existing data.
    if (!key || !QDir(dataDir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        server.start(options);
        return;
    }
    // One folder per set of options, kept for the process: a stand-in seeds it and closes its
    // database, which folds the write-ahead log into the file.
    static std::map<std::string, std::unique_ptr<QTemporaryDir>> seeds;
    // A reference into the map, null on first use. It is filled once seeding has succeeded, so a
    // seed that throws is tried afresh at the next call. Nothing locks the map, so calls must not
    // overlap.
    std::unique_ptr<QTemporaryDir>& seeded = seeds[*key];
    if (!seeded) {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid())
            throw std::runtime_error("cannot make a folder for the demo seed");
        StandinOptions o = options;
        o.dataDir = made->path().toStdString();
        // Port 0 lets the system choose, so the seeding server does not claim the ports named in
        // the options.
        o.port = 0;
        o.relayPort = 0;
        StandinServer seeding;
        seeding.start(o);
        seeding.stop();
        seeded = std::move(made);
    }
    QDir().mkpath(dataDir);
    copyFiles(seeded->path(), dataDir);
    server.start(options);
}

// The fixed password, token and clock give these options a seedKey(), so tests can share a seed.
// SetUp() and restart() both call this, so an override takes effect in both.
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
    startStandin(server, options());
    owner = login("owner");
    member = login("member");
}

void StandinFixture::TearDown()
{
    server.stop();
}

// Asks options() afresh, so settings that a test changed in its own copy do not carry over. The
// tokens in owner and member are left as they were.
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

httplib::Client standinClient(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(120));
    client.set_write_timeout(std::chrono::seconds(120));
    return client;
}

Reply StandinFixture::call(const std::string& method, const std::string& path, const std::string& token,
                           const std::string& body, const std::string& contentType)
{
    httplib::Client client = standinClient(server.port());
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

// A missing token leaves the header out, whereas an empty one still sends it. A method other than
// GET goes out as a POST.
Reply StandinFixture::relay(const std::string& method, const std::string& path, const std::optional<std::string>& token,
                            const std::string& body)
{
    httplib::Client client = standinClient(server.relayPort());
    httplib::Headers headers;
    if (token)
        headers.emplace("Authorization", "Bearer " + *token);
    if (method == "GET")
        return fromResult(client.Get(path, headers));
    return fromResult(client.Post(path, headers, body, "application/json"));
}

Reply StandinFixture::upload(const std::string& path, const std::string& token, const httplib::MultipartFormDataItems& items)
{
    httplib::Client client = standinClient(server.port());
    return fromResult(client.Post(path, httplib::Headers{{"Authorization", "Bearer " + token}}, items));
}

// A failed sign-in is recorded as a test failure and gives an empty token, with which call() sends
// no Authorization header.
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
