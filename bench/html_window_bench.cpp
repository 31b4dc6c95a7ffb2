// SPDX-License-Identifier: MIT
// The window and its first HTML document under a real X display, an Xvfb of the program's own
// (offscreen never loads OpenGL, so it would hide both faults looked for here). The signed-in
// window against the stand-in (the demo's own month), prepared as the application prepares it:
//   rss_start_MB, gl_at_start  3 s after the window was loaded: the resident memory, and whether
//                              an OpenGL library (Mesa's driver, LLVM, the GLX integration) is
//                              mapped; the start must not pay for the web engine's graphics;
//   first_report_ms            from opening the reports to the first report loaded and painted;
//   black_frames, recreated    while the first report comes up, screen samples in which the
//                              window or the report's area is mostly black, and whether the
//                              window's native surface was made anew; both must stay 0;
//   gl_after_report, rss_MB    the same figures once the report is shown.
// A run where a check fails is reported as an error, and the program ends with status 1.
//
//   build/release/bench/html_window_bench
#include "bench/WindowSession.h"

#include "app/kit/html/HtmlView.h"
#include "app/shell/RootViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kovalt::bench {
namespace {

bool g_failed = false;

//! Whether a library of the OpenGL stack is mapped into this process. libGLX, libEGL and
//! libGLdispatch are linked by Qt's GUI library itself and are small; the driver and its LLVM are
//! what the web engine's share context brought in.
bool glMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    for (const char* library : {"_dri.so", "libLLVM", "libgallium", "libGLX_mesa", "qxcb-glx-integration", "qxcb-egl-integration"})
        if (all.contains(library))
            return true;
    return false;
}

//! Whether most of the window's area on screen is black.
bool mostlyBlack(const QImage& image)
{
    int black = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            const QRgb p = image.pixel(x, y);
            black += qRed(p) + qGreen(p) + qBlue(p) < 24 ? 1 : 0;
            ++samples;
        }
    }
    return samples > 0 && black * 10 >= samples * 6;
}

void firstReport(benchmark::State& state)
{
    for (auto _ : state) {
        WindowSession session(0);
        QWidget* window = session.root()->window();
        test::waitUntil([] { return false; }, std::chrono::seconds(3));
        state.counters["rss_start_MB"] = statusMB("VmRSS");
        const bool glAtStart = glMapped();
        state.counters["gl_at_start"] = glAtStart ? 1 : 0;

        const WId surface = window->winId();
        QScreen* screen = window->screen();
        int blackFrames = 0;
        QElapsedTimer sinceLook;
        sinceLook.start();
        // A look every 10 ms at most: grabbing the screen takes the engine's time too.
        const auto look = [&] {
            if (sinceLook.elapsed() < 10)
                return;
            sinceLook.restart();
            const QRect area = window->geometry();
            const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
            // The whole window, and the report's own area once it is there.
            QImage report;
            if (HtmlView* view = window->findChild<HtmlView*>(); view && view->isVisible())
                report = shot.copy(QRect(view->mapTo(window, QPoint(0, 0)), view->size()));
            if (mostlyBlack(shot) || (!report.isNull() && mostlyBlack(report)))
                ++blackFrames;
        };
        QElapsedTimer timer;
        timer.start();
        session.root()->model().setRoute(KovaltRoute::organRoute(OrganID::Reports, QStringLiteral("viewer")));
        HtmlView* html = nullptr;
        const bool shown = test::waitUntil(
            [&] {
                look();
                html = window->findChild<HtmlView*>();
                return html && html->isVisible() && html->lastLoadedHtml() && html->page() && !html->isLoading() &&
                       !html->contentsSize().isEmpty();
            },
            std::chrono::seconds(60));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["first_report_ms"] = double(timer.elapsed());
        // The window keeps being looked at a while after: a surface made anew shows late.
        QElapsedTimer after;
        after.start();
        test::waitUntil(
            [&] {
                look();
                return after.elapsed() > 1500;
            },
            std::chrono::seconds(5));
        const bool recreated = window->winId() != surface;
        state.counters["black_frames"] = blackFrames;
        state.counters["recreated"] = recreated ? 1 : 0;
        state.counters["gl_after_report"] = glMapped() ? 1 : 0;
        state.counters["rss_MB"] = statusMB("VmRSS");
        if (!shown) {
            state.SkipWithError("the first report was not shown within 60 s");
            g_failed = true;
        } else if (glAtStart || blackFrames > 0 || recreated) {
            std::fprintf(stderr, "rss_start_MB %.0f gl_at_start %d black_frames %d recreated %d first_report_ms %.0f rss_MB %.0f\n",
                         double(state.counters["rss_start_MB"]), glAtStart ? 1 : 0, blackFrames, recreated ? 1 : 0,
                         double(state.counters["first_report_ms"]), double(state.counters["rss_MB"]));
            state.SkipWithError("OpenGL was mapped at start, or the window turned black or was made anew");
            g_failed = true;
        }
    }
}
BENCHMARK(firstReport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

//! An X server of this program's own on a free display, ended with the program.
class OwnDisplay {
public:
    OwnDisplay()
    {
        int numbers[2];
        if (::pipe(numbers) != 0)
            std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(numbers[0]);
            const std::string fd = std::to_string(numbers[1]);
            // A black root: a window unmapped for a moment shows as black, as a black frame does.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     "-br", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(numbers[1]);
        std::string display;
        char c = 0;
        while (::read(numbers[0], &c, 1) == 1 && c != '\n')
            display += c;
        ::close(numbers[0]);
        if (display.empty()) {
            std::fprintf(stderr, "Xvfb did not start (scripts/bootstrap installs it)\n");
            std::exit(1);
        }
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~OwnDisplay()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
};

} // namespace
} // namespace kovalt::bench

int main(int argc, char** argv)
{
    const kovalt::bench::OwnDisplay display;
    // The engine's sandbox refuses to start as root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    int status = 0;
    {
        QApplication app(argc, argv);
        kovalt::bench::installWindowLook();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        status = kovalt::bench::g_failed ? 1 : 0;
    }
    return status;
}
