// SPDX-License-Identifier: MIT
// Page switches in the signed-in window, offscreen, against the stand-in's demo data: a round
// opens every page of the window in turn through its route (home, the conversation, every
// section's every sub-page), each shown until its loads have ended, its web view's document
// included. The first round builds every page once; the memory the later rounds add is what a
// switch leaves behind.
// `page_switch_memory`: the heap in use (and the anonymous resident memory) after the first round
// that follows, and after `rounds` more; each the least seen while the round's pages were shown,
// with their loads ended. Goal: the heap in use grows by ≤ 1 MB over 500 rounds after the first.
//
//   build/release/bench/page_switch_bench [--benchmark_filter=...]
//   KOVALT_PAGE_SWITCH_ROUNDS=N overrides the 500 rounds (a quick look, or under a heap profiler).
#include "bench/WindowSession.h"

#include "app/kit/html/HtmlView.h"
#include "app/shell/RootViewModel.h"

#include <QApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <optional>
#include <vector>

namespace kovalt::bench {
namespace {

double heapInUseMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

//! Every route a window shows: home, the conversation and each section's sub-pages, in the
//! sidebar's order.
std::vector<KovaltRoute> everyPage()
{
    std::vector<KovaltRoute> routes{KovaltRoute::home(), KovaltRoute::conversation()};
    for (OrganID organ : kAllOrgans)
        for (const OrganSubScreen& sub : subScreens(organ))
            routes.push_back(KovaltRoute::organRoute(organ, sub.id));
    return routes;
}

//! What a round of page switches leaves: the least heap in use and anonymous memory seen with a
//! page shown and its loads ended (a page's passing objects and a poll's answer come and go with
//! the moment; what stays, stays under every page), or the title of a page whose loads did not end.
struct Round {
    double heapMB = 0;
    double anonymousMB = 0;
    std::optional<QString> stuck;
};

//! Whether the web views of a page just opened have loaded the document each was handed last.
//! The engine takes longer to start and load than a page's requests take to end: without this
//! wait the first round left the report page before its document was shown, and the engine's
//! first document, with what it leaves, came in the rounds measured.
class DocumentsLoaded {
public:
    explicit DocumentsLoaded(QWidget* root) : m_root(root)
    {
        // Connected before the page's loads run: a document is handed over once its text came.
        for (HtmlView* view : root->findChildren<HtmlView*>())
            QObject::connect(view, &HtmlView::loadFinished, &m_context,
                             [this, view] { m_loaded[view] = view->documentLoads(); });
    }

    bool operator()() const
    {
        for (HtmlView* view : m_root->findChildren<HtmlView*>())
            if (view->isVisible() && view->documentLoads() > 0 && m_loaded.value(view) != view->documentLoads())
                return false;
        return true;
    }

private:
    QWidget* m_root;
    QObject m_context;
    QHash<HtmlView*, int> m_loaded;
};

//! Opens every page once.
Round switchRound(WindowSession& s, const std::vector<KovaltRoute>& routes)
{
    Round round{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), std::nullopt};
    for (const KovaltRoute& route : routes) {
        s.root()->model().setRoute(route);
        const DocumentsLoaded loaded(s.root());
        if (!s.waitIdle(std::chrono::seconds(60)) || !test::waitUntil([&] { return loaded(); }, std::chrono::seconds(60)) ||
            !s.waitIdle(std::chrono::seconds(60))) {
            round.stuck = s.root()->model().routeTitle();
            return round;
        }
        round.heapMB = std::min(round.heapMB, heapInUseMB());
        round.anonymousMB = std::min(round.anonymousMB, statusMB("RssAnon"));
    }
    return round;
}

void page_switch_memory(benchmark::State& state)
{
    const char* override = std::getenv("KOVALT_PAGE_SWITCH_ROUNDS");
    const int rounds = override ? std::atoi(override) : int(state.range(0));
    WindowSession s(0);
    const std::vector<KovaltRoute> routes = everyPage();
    for (auto _ : state) {
        Round first = switchRound(s, routes); // builds every page once
        if (!first.stuck)
            first = switchRound(s, routes);
        Round last = first;
        for (int round = 1; round <= rounds && !last.stuck; ++round) {
            last = switchRound(s, routes);
            if (!last.stuck && round % std::max(rounds / 5, 1) == 0) {
                std::fprintf(stderr, "round %d after the first: heap in use %+.3f MB, anonymous %+.1f MB\n", round,
                             last.heapMB - first.heapMB, last.anonymousMB - first.anonymousMB);
            }
        }
        if (last.stuck) {
            state.SkipWithError(("the loads of " + *last.stuck + " did not end").toStdString().c_str());
            return;
        }
        const double heapKB = (last.heapMB - first.heapMB) * 1024;
        state.counters["pages"] = double(routes.size());
        state.counters["rounds"] = rounds;
        state.counters["heap_growth_KB"] = heapKB;
        state.counters["heap_per_round_B"] = heapKB * 1024 / rounds;
        state.counters["anon_growth_KB"] = (last.anonymousMB - first.anonymousMB) * 1024;
    }
    s.root()->model().setRoute(KovaltRoute::home());
    s.waitIdle();
}
BENCHMARK(page_switch_memory)->ArgName("rounds")->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace kovalt::bench

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The reports section's viewer shows its report in a web view.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    kovalt::bench::installWindowLook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
