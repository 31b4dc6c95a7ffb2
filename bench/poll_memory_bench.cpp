// SPDX-License-Identifier: MIT
// A day-long window, offscreen, against the stand-in's demo data: 1,000 rounds of the refreshes
// its timers run (the chat poll, the dashboard's finance card, the activity bar's running entry,
// the dashboard's time card), the clock moved 8 s per round. Prints the window process's resident
// and anonymous memory and heap in use at rounds 0, 20, 100 and 1,000 (and every 100), and beside
// them the stand-in's, which runs as a process of its own, as the backend does in use.
// Goals: RSS after round 1,000 within +10 MB of round 20; anonymous memory from round 100 to
// round 1,000 within +2 MB.
//
//   build/release/bench/poll_memory_bench [ROUNDS]
#include "bench/WindowSession.h"

#include "app/shell/GlobalActivityBarModel.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace kovalt::bench {
namespace {

double heapInUseMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void report(int round, const WindowSession& s)
{
    const qint64 standin = s.standin().pid();
    std::printf("round %4d: RSS %7.1f MB, anonymous %7.1f MB, heap in use %7.1f MB (stand-in: RSS %.1f MB, anonymous %.1f MB)\n",
                round, statusMB("VmRSS"), statusMB("RssAnon"), heapInUseMB(), statusMB("VmRSS", standin),
                statusMB("RssAnon", standin));
    std::fflush(stdout);
}

bool pollRound(WindowSession& s)
{
    s.clock().advance(8);
    if (!s.pollChat())
        return false;
    RightDashboard* dashboard = s.root()->rightPane();
    dashboard->financeCard()->model().refresh();
    s.root()->activityBar().refreshRunningEntry();
    dashboard->timeCard()->model().refresh(true);
    const bool idle = s.waitIdle() && test::waitUntil([&] { return !s.root()->activityBar().refreshInFlight(); });
    settle();
    return idle;
}

} // namespace
} // namespace kovalt::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kovalt::bench::installWindowLook();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    using namespace kovalt::bench;
    WindowSession session(0);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load: %s", load.readAll().constData());
    report(0, session);
    for (int round = 1; round <= rounds; ++round) {
        if (!pollRound(session)) {
            std::fprintf(stderr, "round %d did not end\n", round);
            return 1;
        }
        if (round == 20 || round % 100 == 0 || round == rounds)
            report(round, session);
    }
    return 0;
}
