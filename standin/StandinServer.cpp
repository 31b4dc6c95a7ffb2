// SPDX-License-Identifier: MIT
#include "standin/StandinServer.h"

#include "standin/Database.h"
#include "standin/DemoSeed.h"
#include "standin/HttpServer.h"
#include "standin/Router.h"
#include "standin/Routes.h"
#include "standin/SchemaSetup.h"
#include "standin/Secrets.h"
#include "standin/Services.h"
#include "standin/UserDirectory.h"

#include <httplib.h>

#include <sys/stat.h>

#include <stdexcept>
#include <thread>

namespace kovalt::standin {

namespace {

// Runs two HTTP servers on the loopback address, each with its own router, over one database held
// in State. start() prepares the folder and schema, seeds or adds the relay token, registers the
// routes, binds both ports and starts one listening thread per server. The State moves into m only
// once both run, so a start that throws before the threads exist leaves m empty and can be tried
// again. stop() ends the servers and joins their threads before it frees the State they use. The
// accessors read m and give 0 or an empty report while nothing runs.
constexpr const char* kHost = "127.0.0.1";

void ensureDirectory(const std::string& dir)
{
    // An existing folder is accepted and keeps its mode; a new one is open to its owner only. Just
    // the last path component is created, so the parent must exist.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create the data folder " + dir);
    // mkdir reports EEXIST for a plain file of that name as well, so the type is checked
    // separately. stat follows links, which lets a link to a folder pass.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw std::runtime_error(dir + " is not a folder");
}

} // namespace

// Holds all that lives between start and stop. Fields are initialised in the order of their
// declaration and later ones refer to earlier ones: the users need the database and clock, the
// servers call the routers. Keep that order. The callbacks capture this, so a State must stay at
// its address.
struct StandinServer::State {
    explicit State(const StandinOptions& o)
        : options(o)
        , db(o.dataDir + "/orvane-standin.sqlite3")
        , clock(o.clock)
        , users(db, clock, o.passwordIterations)
        , services(db, clock, users)
        , backend(db, [this](const std::string& token) { return users.byToken(token); })
        , relay(db, [this](const std::string& token) { return users.byRelayToken(token); })
        , backendServer(o.connections, [this](const httplib::Request& r) { return backend.bodyBound(r); },
                        [this](const httplib::Request& r, httplib::Response& out) { backend.handle(r, out); })
        , relayServer(o.connections, [this](const httplib::Request& r) { return relay.bodyBound(r); },
                      [this](const httplib::Request& r, httplib::Response& out) { relay.handle(r, out); })
    {
        services.dataDir = o.dataDir;
    }

    StandinOptions options;
    Database db;
    ServerClock clock;
    UserDirectory users;
    Services services;
    Router backend;
    Router relay;
    HttpServer backendServer;
    HttpServer relayServer;
    // Both threads must be joined before the State goes: destroying a joinable std::thread ends
    // the process.
    std::thread backendThread;
    std::thread relayThread;
    // The ports really bound, which differ from those in the options when these ask for 0.
    int port = 0;
    int relayPort = 0;
    StartReport report;
    std::unique_ptr<CaptureHealthWriter> healthWriter;
};

StandinServer::StandinServer() = default;

StandinServer::~StandinServer()
{
    stop();
}

void StandinServer::start(const std::string& dataDir, int port, int relayPort)
{
    StandinOptions options;
    options.dataDir = dataDir;
    options.port = port;
    options.relayPort = relayPort;
    start(options);
}

namespace {

void configure(httplib::Server& server)
{
    // Replies leave uncompressed. The servers answer only on this machine, where the library's
    // compression (brotli at its slowest setting, for any client that accepts it) costs far more
    // time than the bytes it saves; without the request's Accept-Encoding it compresses nothing.
    // The request is the library's own, not yet read by anything else.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        // Unhandled lets the request go on to the normal routing.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A reply leaves in more than one write; with Nagle on, each would wait for the peer's delayed ACK.
    server.set_tcp_nodelay(true);
    // An exception that gets this far becomes a plain 500; its text is not passed to the client.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Router::writeError(res, 500, "服务器内部错误");
    });
    // Statuses httplib answers on its own (a malformed request, a head that took too long) carry a
    // detail like every other error.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this handler for error replies of the routes too. Those that already have
        // a body are left alone, so their own detail survives.
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        Router::writeError(res, res.status, "请求无效");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

} // namespace

void StandinServer::start(const StandinOptions& options)
{
    if (m)
        throw std::logic_error("the stand-in is already running");
    // A client started once the servers answer reads the file at once: it is there before them.
    std::unique_ptr<CaptureHealthWriter> healthWriter;
    if (options.captureHealth)
        healthWriter =
            std::make_unique<CaptureHealthWriter>(options.captureHealth->file, options.captureHealth->mode, options.clock);
    // Must come before the State is built, since its constructor opens the database file inside
    // this folder and SQLite creates no folders.
    ensureDirectory(options.dataDir);
    auto state = std::make_unique<State>(options);
    createSchema(state->db);

    if (options.seedDemo)
        state->report = seedDemo(state->services, options.demoPassword, options.relayToken, options.demoTransactions,
                                 options.demoPendingSegments);
    else if (!options.relayToken.empty())
        state->db.transaction([&] {
            // Without seeding, a given relay token is attached to the existing account "owner".
            // When there is no such account the token is not stored and the start goes on.
            if (const auto owner = state->users.byName("owner"))
                state->users.addRelayToken(owner->id, options.relayToken);
        });

    // Routes are registered before the listening threads start, so no request meets a half-filled
    // router.
    Router& backend = state->backend;
    addAuthRoutes(backend, state->services);
    addPendingRoutes(backend, state->services);
    addLedgerRoutes(backend, state->services);
    addReviewRoutes(backend, state->services);
    addAccountRoutes(backend, state->services);
    addAssetRoutes(backend, state->services);
    addTimeRoutes(backend, state->services);
    addAnalysisRoutes(backend, state->services);
    addServerRoutes(backend, state->services);
    addBodyRoutes(backend, state->services);
    addDietRoutes(backend, state->services);
    addDeadlineRoutes(backend, state->services);
    addMailRoutes(backend, state->services);
    addReportRoutes(backend, state->services);
    addChatRoutes(backend, state->services);
    addAgentRoutes(backend, state->services);
    addRelayRoutes(state->relay, state->services);

    configure(state->backendServer);
    configure(state->relayServer);
    // Binding happens on the calling thread, so a port in use surfaces as an exception from
    // start(), and the real port numbers are known before anything listens.
    state->port = state->backendServer.bindPort(kHost, options.port);
    state->relayPort = state->relayServer.bindPort(kHost, options.relayPort);
    if (state->port <= 0 || state->relayPort <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1 (port in use?)");
    // The threads get the State's address rather than the unique_ptr. Moving the pointer into m
    // below leaves the object where it is.
    State* s = state.get();
    s->backendThread = std::thread([s] { s->backendServer.listen_after_bind(); });
    s->relayThread = std::thread([s] { s->relayServer.listen_after_bind(); });
    // Polls every millisecond, so that start() returns with both servers running.
    while (!s->backendServer.is_running() || !s->relayServer.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s->healthWriter = std::move(healthWriter);
    m = std::move(state);
}

void StandinServer::stop()
{
    if (!m)
        return;
    m->healthWriter.reset();
    // Stopping a server makes its listen call return, which is what lets the joins below finish.
    m->backendServer.stop();
    m->relayServer.stop();
    if (m->backendThread.joinable())
        m->backendThread.join();
    if (m->relayThread.joinable())
        m->relayThread.join();
    // Frees the State, and with it closes the database, only after both threads that point into it
    // have ended.
    m.reset();
}

int StandinServer::port() const
{
    return m ? m->port : 0;
}

int StandinServer::relayPort() const
{
    return m ? m->relayPort : 0;
}

std::string StandinServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

std::string StandinServer::relayUrl() const
{
    return "http://127.0.0.1:" + std::to_string(relayPort());
}

const StartReport& StandinServer::report() const
{
    // The function returns a reference, so the empty report has to outlive the call. A reference
    // to a real report is valid until stop().
    static const StartReport none;
    return m ? m->report : none;
}

} // namespace kovalt::standin
