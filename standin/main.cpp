// SPDX-License-Identifier: MIT
// orvane-standin --data DIR [--port 8787] [--relay-port 8788]   (port 0: any free one, printed at start)
//                [--seed demo [--transactions N] [--pending-segments N]]
//                [--demo-password P | --demo-password-file F] [--relay-token T | --relay-token-file F]
//                [--capture-health FILE fresh|away|stale|untrusted]
#include "standin/CaptureHealthWriter.h"
#include "standin/StandinServer.h"

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace {

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr,
                 "orvane-standin: %s\n"
                 "usage: orvane-standin --data DIR [--port 8787] [--relay-port 8788]\n"
                 "                      [--seed demo [--transactions N] [--pending-segments N]]\n"
                 "                      [--demo-password P | --demo-password-file F]\n"
                 "                      [--relay-token T | --relay-token-file F]\n"
                 "                      [--capture-health FILE fresh|away|stale|untrusted]\n",
                 why);
    std::exit(2);
}

int portArg(const std::string& text)
{
    try {
        std::size_t used = 0;
        const int port = std::stoi(text, &used);
        if (used == text.size() && port >= 0 && port < 65536)
            return port;
    } catch (const std::exception&) {
    }
    usage("a port is a number from 0 (any free port) to 65535");
}

// A seeded size: from 1 up to `most`.
std::int64_t countArg(const std::string& text, long long most, const char* why)
{
    try {
        std::size_t used = 0;
        const long long count = std::stoll(text, &used);
        if (used == text.size() && text[0] != '+' && text[0] != ' ' && count > 0 && count <= most)
            return count;
    } catch (const std::exception&) {
    }
    usage(why);
}

// The first line of a file; secrets travel this way so they never show in the process list.
std::string secretFromFile(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty())
        usage(("cannot read a secret from " + path).c_str());
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    kovalt::standin::StandinOptions options;
    options.port = 8787;
    options.relayPort = 8788;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--capture-health") {
            if (i + 2 >= argc)
                usage("--capture-health needs a file and a state");
            const std::string file = argv[++i];
            const auto mode = kovalt::standin::captureHealthMode(argv[++i]);
            if (file.empty() || !mode)
                usage("--capture-health FILE takes fresh, away, stale or untrusted");
            options.captureHealth = kovalt::standin::StandinOptions::CaptureHealth{file, *mode};
            continue;
        }
        if (i + 1 >= argc)
            usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--data")
            options.dataDir = value;
        else if (arg == "--port")
            options.port = portArg(value);
        else if (arg == "--relay-port")
            options.relayPort = portArg(value);
        else if (arg == "--seed" && value == "demo")
            options.seedDemo = true;
        else if (arg == "--transactions") // up to a million rows: many years of a ledger
            options.demoTransactions = countArg(value, 1'000'000, "--transactions is a number from 1 to 1000000");
        else if (arg == "--pending-segments")
            options.demoPendingSegments = countArg(value, 100'000, "--pending-segments is a number from 1 to 100000");
        else if (arg == "--demo-password")
            options.demoPassword = value;
        else if (arg == "--relay-token")
            options.relayToken = value;
        else if (arg == "--demo-password-file")
            options.demoPassword = secretFromFile(value);
        else if (arg == "--relay-token-file")
            options.relayToken = secretFromFile(value);
        else
            usage(("unknown option " + arg + " " + value).c_str());
    }
    if (options.dataDir.empty())
        usage("--data DIR is required");
    if (options.demoTransactions > 0 && !options.seedDemo)
        usage("--transactions fills the demo ledger: give --seed demo too");
    if (options.demoPendingSegments > 0 && !options.seedDemo)
        usage("--pending-segments fills the demo's segments to confirm: give --seed demo too");

    // Request bodies of megabytes come and go on many threads. Above this size each is mapped on its
    // own and given back when it goes; otherwise malloc raises the size as bodies are freed and
    // keeps them in each thread's arena, and the stand-in keeps the memory of every body at once.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);

    // The servers' threads inherit the blocked signals, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kovalt::standin::StandinServer server;
    try {
        server.start(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane-standin: %s\n", e.what());
        return 1;
    }
    const auto& report = server.report();
    if (report.generatedDemoPassword)
        std::printf("demo accounts owner and member, password (shown once): %s\n", report.generatedDemoPassword->c_str());
    if (report.generatedRelayToken)
        std::printf("relay token (shown once): %s\n", report.generatedRelayToken->c_str());
    std::printf("backend: %s\nrelay: %s\n", server.baseUrl().c_str(), server.relayUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    std::printf("orvane-standin: stopped\n");
    return 0;
}
