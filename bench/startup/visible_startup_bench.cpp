// The visible start-up on an X server (its own Xvfb): from the start of the
// process to the main window painted on its splash sheet, over an embedded
// database holding one shift with 1000 orders; beside it, a bare Qt program
// showing one window. Each iteration starts a fresh process (this binary, as
// the program or as the bare program: the same libraries are loaded), which
// reports when its first window is painted, its peak memory then, and ends.
// The ratio program/bare of the medians is printed at the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/startup/program_home.h"
#include "bench/support/child_process.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Main.h"
#include "platform/office/classes.h"
#include "platform/ui/application.h"
#include "platform/ui_qt/qt_host.h"

extern char** environ;

namespace {

constexpr const char* kProgramFlag = "--visible-program";
constexpr const char* kBareFlag = "--visible-bare";

// The peak resident memory of this process, in KiB.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Reports once the window `isWindow` names has painted: the moment the
// event loop comes back after its first paint event, and the peak memory;
// then ends the process without the teardown, which is no part of the
// start-up.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QObject*)> isWindow) : isWindow_(std::move(isWindow)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !seen_ && isWindow_(o)) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                std::printf("%lld %ld\n", static_cast<long long>(bench::MonotonicNs()), PeakKiB());
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    std::function<bool(QObject*)> isWindow_;
    bool seen_ = false;
};

int ProgramChild(int argc, char** argv) {
    uiqt::QtHost host(argc, argv);
    ui::Application app(host);
    office::register_office_classes();
    if (core::startup::StartProgram(app) != core::startup::Start::Started || !DataReady) return 2;
    // The splash is the main window on its first sheet.
    PaintWatch watch([&](QObject* o) {
        auto* w = qobject_cast<QWidget*>(o);
        return w && w->window() == host.widgetOf(*Form_Main);
    });
    app.Run();
    return 3;
}

int BareChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Vorlanto"));
    w.resize(800, 600);
    PaintWatch watch([&](QObject* o) { return o == &w; });
    w.show();
    app.exec();
    return 3;
}

// An X server of its own for the run, on a free display. Two servers
// starting at once can pick the same display, and the loser dies after
// naming it: one that is gone a moment later is started again.
struct Xvfb {
    pid_t pid = 0;
    std::string display;
    Xvfb() {
        for (int attempt = 0; attempt < 5 && display.empty(); ++attempt) {
            start();
            ::usleep(500'000);
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) != 0) {
                pid = 0;
                display.clear();
            }
        }
    }
    void start() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) pid = 0;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        char buf[32] = {};
        const ssize_t n = pid ? ::read(fds[0], buf, sizeof buf - 1) : 0;
        ::close(fds[0]);
        if (n > 0) display = ":" + std::string(buf, static_cast<std::size_t>(n - (buf[n - 1] == '\n')));
    }
    ~Xvfb() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

Xvfb& Server() {
    static Xvfb x;
    return x;
}

void Run(benchmark::State& state, const char* flag) {
    Xvfb& x = Server();
    if (x.display.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    ::setenv("DISPLAY", x.display.c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    static bench::ProgramHome home;
    std::vector<double> peaks;
    for (auto _ : state) {
        const bench::ChildRun c = bench::RunChild({flag});
        long long at = 0;
        long peak = 0;
        if (!c.exitedZero || std::sscanf(c.output.c_str(), "%lld %ld", &at, &peak) != 2) {
            state.SkipWithError(("the window was not painted (exit code " + std::to_string(c.exitCode) + ", display " + x.display + ")").c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(at - c.spawnedNs) / 1e9);
        peaks.push_back(static_cast<double>(peak) / 1024.0);
    }
    std::sort(peaks.begin(), peaks.end());
    if (!peaks.empty()) state.counters["peak_MiB"] = peaks[peaks.size() / 2];
}

void BM_VisibleStartup(benchmark::State& state) { Run(state, kProgramFlag); }
void BM_BareQtWindow(benchmark::State& state) { Run(state, kBareFlag); }

BENCHMARK(BM_VisibleStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.aggregate_name == "median") median[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == kProgramFlag) return ProgramChild(argc, argv);
    if (argc > 1 && std::string(argv[1]) == kBareFlag) return BareChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter rep;
    benchmark::RunSpecifiedBenchmarks(&rep);
    auto prog = rep.median.find("BM_VisibleStartup"), bare = rep.median.find("BM_BareQtWindow");
    if (prog != rep.median.end() && bare != rep.median.end())
        std::printf("visible start-up / bare Qt window = %.2f (medians %.0f ms / %.0f ms)\n",
                    prog->second / bare->second, prog->second, bare->second);
    benchmark::Shutdown();
    return 0;
}
