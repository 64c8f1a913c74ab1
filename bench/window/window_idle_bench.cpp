// The game in a real window on a private X server (Xvfb) while nothing or little moves, against bare
// SDL windows in the same run, each in a child process of its own (this program run again with
// --child=MODE):
//   bare          a window shown once, then waiting for events: the floor for wake-ups and CPU
//   bare-redraw   a window cleared and presented at 60 Hz: what redrawing everything costs
//   idle          the main scene of a player past the first-run guide, music off, once its mergeable
//                 pair's hint has pulsed its three times and rests (measured from 17 s on)
//   pulsing       the same from 3 s on: the pair pulses at 5 and 10 s
//   still         the same with nothing left to merge on the board: nothing on screen moves
//   hand          the main scene of a first run, music off: the guide's hand bobs over a generator
//   music         the idle main scene with its music playing (for information: the sound must run)
// For each: wake-ups per second (voluntary context switches of all the child's threads, and of the
// frame loop's thread alone), the child's CPU, the X server's CPU over the same seconds, the child's
// peak resident memory, and for the game the time from its start to the first main-scene frame on
// screen (wall, and the process's CPU up to then, which a busy machine disturbs less). The time of
// a benchmark is the CPU seconds of the child plus the X server (manual time), so the ratios printed
// compare CPU. --smoke (or ATELIER_BENCH_SMOKE=1) runs each child for a moment only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "app/game_app.h"
#include "bench/support/ratio_reporter.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/render/render_device.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture_cache.h"
#include "game/merge/board_guide.h"
#include "game/merge/element_model.h"
#include "tests/support/child_process.h"
#include "tests/support/test_paths.h"
#include "tests/support/x_server.h"

namespace {

bool sSmoke = false;
double MeasuredSeconds() { return sSmoke ? 0.5 : 10; }
double SettleSeconds() { return sSmoke ? 0.2 : 3; }
// The hint pulses 5, 10 and 15 s after the main scene starts, 1.2 s each.
double SettleSecondsUntilTheHintRests() { return sSmoke ? 0.2 : 17; }

using SteadyClock = std::chrono::steady_clock;
double Since(SteadyClock::time_point t0) { return std::chrono::duration<double>(SteadyClock::now() - t0).count(); }

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A field of a /proc file, as a number ("VmHWM" in kB, "voluntary_ctxt_switches", "se.sum_exec_runtime").
double StatusField(const std::filesystem::path& file, const std::string& field) {
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.rfind(field, 0) != 0) continue;
        if (line.find_first_not_of(' ', field.size()) == colon) return std::atof(line.c_str() + colon + 1);
    }
    return 0;
}

// Times any thread of this process went to sleep: each is one wake-up later.
double SleepsSoFar() {
    double sum = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec))
        sum += StatusField(task.path() / "status", "voluntary_ctxt_switches");
    return sum;
}

// Times the calling thread (the frame loop's) went to sleep.
double ThisThreadSleepsSoFar() { return StatusField("/proc/thread-self/status", "voluntary_ctxt_switches"); }

// CPU seconds the process `pid` has run, all its threads, to the microsecond.
double CpuSecondsOf(pid_t pid) {
    double ms = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        ms += StatusField(task.path() / "sched", "se.sum_exec_runtime");
    return ms / 1000;
}

// The measured stretch of a child: "begin" and "end" on standard output around it (the parent
// reads the X server's CPU then), and a line of figures after.
class Window {
public:
    void Begin() {
        std::printf("begin\n");
        std::fflush(stdout);
        mCpu = ProcessCpuSeconds();
        mSleeps = SleepsSoFar();
        mMainSleeps = ThisThreadSleepsSoFar();
        mStart = SteadyClock::now();
    }
    bool running() const { return Since(mStart) < MeasuredSeconds(); }
    double left() const { return MeasuredSeconds() - Since(mStart); }
    void End(double textureMb = 0, double textMb = 0, double firstFrameMs = 0, double firstFrameCpuMs = 0) {
        const double seconds = Since(mStart), cpu = ProcessCpuSeconds() - mCpu, sleeps = SleepsSoFar() - mSleeps,
                     mainSleeps = ThisThreadSleepsSoFar() - mMainSleeps;
        std::printf("end\n");
        std::printf("measured %.6f %.3f %.6f %.3f %.3f %.3f %.1f %.1f %.3f\n", seconds, sleeps, cpu,
                    StatusField("/proc/self/status", "VmHWM") / 1024, textureMb, textMb, firstFrameMs, firstFrameCpuMs,
                    mainSleeps);
        std::fflush(stdout);
    }

private:
    double mCpu = 0, mSleeps = 0, mMainSleeps = 0;
    SteadyClock::time_point mStart;
};

int BareWindow(bool redraw) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the game without a graphics device
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    int status = 1;
    {
        const Engine::UniqueWindow window(
            SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, 0));
        const Engine::UniqueRenderer renderer(window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE)
                                                     : nullptr);
        if (renderer) {
            SDL_RenderClear(renderer.get());
            SDL_RenderPresent(renderer.get());
            const auto settle = SteadyClock::now();
            for (SDL_Event e; Since(settle) < SettleSeconds();) SDL_WaitEventTimeout(&e, 50);
            Window w;
            w.Begin();
            auto next = SteadyClock::now();
            int frame = 0;
            while (w.running()) {
                SDL_Event e;
                if (!redraw) {
                    SDL_WaitEventTimeout(&e, int(w.left() * 1000) + 1);
                    continue;
                }
                while (SDL_PollEvent(&e)) {}
                SDL_SetRenderDrawColor(renderer.get(), Uint8(frame++ & 0xFF), 60, 90, 255);
                SDL_RenderClear(renderer.get());
                SDL_RenderPresent(renderer.get());
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
            w.End();
            status = 0;
        }
    }
    SDL_Quit();
    return status;
}

// The first board without its second level-1 item: nothing left to merge, so no pair pulses.
constexpr const char* kBoardWithoutPair =
    R"({"elements":[{"pos":{"x":0,"y":4},"id":101},{"pos":{"x":2,"y":4},"id":102},{"pos":{"x":4,"y":4},"id":103},)"
    R"({"pos":{"x":0,"y":0},"id":111},{"pos":{"x":3,"y":0},"id":211},{"pos":{"x":5,"y":0},"id":311},)"
    R"({"pos":{"x":2,"y":0},"id":121}]})";

// A data folder as the player leaves it: music off, and past the first-run guide unless `firstRun`.
void PrepareFolder(const std::filesystem::path& dataDir, bool firstRun, bool music, bool still) {
    std::filesystem::create_directories(dataDir);
    Engine::PlayerPrefs::SetFile(dataDir / "preferences.dat");
    Engine::PlayerPrefs::SetInt("music", music ? 1 : 0);
    if (!firstRun) Engine::PlayerPrefs::SetInt(BoardGuide::kStepKey, int(BoardGuide::Step::Done));
    if (still) Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, kBoardWithoutPair);
    (void)Engine::PlayerPrefs::Save();
    Engine::PlayerPrefs::Reload();
}

int Game(const std::string& mode, const std::string& dataDir) {
    PrepareFolder(dataDir, mode == "hand", mode == "music", mode == "still");
    const auto t0 = SteadyClock::now();
    App::LaunchOptions options;
    options.headless = false;
    options.resourcesDir = TestSupport::ResourcesDir();
    options.dataDir = dataDir;
    Engine::Log::SetEcho(false);
    App::GameApp::Configure(options);
    App::GameApp::Start();
    while (Engine::SceneManager::activeSceneName() != "MainScene" && Since(t0) < 30) Engine::Frame::Tick();
    if (Engine::SceneManager::activeSceneName() != "MainScene") return 1;
    // The first frame of the main scene on screen, from the start of the process's game.
    while (!Engine::RenderDevice::lastFrameShown() && Since(t0) < 30) Engine::Frame::Tick();
    const double firstFrameMs = Since(t0) * 1000, firstFrameCpuMs = ProcessCpuSeconds() * 1000;
    // A still window sleeps up to seconds at a time: it wakes for the end of each stretch.
    auto deadline = SteadyClock::now();
    Engine::Frame::AddHandler(Engine::FrameStage::Input, [&deadline] {
        Engine::Time::RequestFrameWithinRealTime(std::chrono::duration<double>(deadline - SteadyClock::now()).count());
    });
    auto until = [](double seconds) {
        return SteadyClock::now() +
               std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
    };
    // Settle: the scene's entrance and the first messages.
    const auto settle = SteadyClock::now();
    const double settleSeconds = mode == "idle" ? SettleSecondsUntilTheHintRests() : SettleSeconds();
    deadline = until(settleSeconds);
    while (Since(settle) < settleSeconds) Engine::Frame::Tick();
    Window w;
    w.Begin();
    deadline = until(MeasuredSeconds());
    while (w.running() && !Engine::Application::quitRequested()) Engine::Frame::Tick();
    w.End(double(Engine::RenderDevice::textures().bytes()) / (1 << 20),
          double(Engine::RenderDevice::texts().bytes()) / (1 << 20), firstFrameMs, firstFrameCpuMs);
    App::GameApp::Shutdown();
    return 0;
}

std::string sSelf;

struct Figures {
    double seconds = 0, sleeps = 0, mainSleeps = 0, cpu = 0, peakMb = 0, textureMb = 0, textMb = 0, firstFrameMs = 0,
           firstFrameCpuMs = 0, xCpu = 0;
};

void RunChild(benchmark::State& state, const char* mode) {
    static TestSupport::XServer server("1280x1280x24");
    if (server.display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays in time, without a sound card
    for (auto _ : state) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("atelier-window-idle-bench-" + std::to_string(getpid()) + "-" + mode);
        std::filesystem::remove_all(dir);
        Figures f;
        bool measured = false;
        {
            TestSupport::ChildProcess child(sSelf, {std::string("--child=") + mode, dir.string()}, {true});
            double x0 = 0;
            while (auto line = child.NextLine()) {
                if (*line == "begin") x0 = CpuSecondsOf(server.pid());
                if (*line == "end") f.xCpu = CpuSecondsOf(server.pid()) - x0;
                if (std::sscanf(line->c_str(), "measured %lf %lf %lf %lf %lf %lf %lf %lf %lf", &f.seconds, &f.sleeps,
                                &f.cpu, &f.peakMb, &f.textureMb, &f.textMb, &f.firstFrameMs, &f.firstFrameCpuMs,
                                &f.mainSleeps) == 9)
                    measured = true;
            }
            const int status = child.Wait();
            measured = measured && WIFEXITED(status) && WEXITSTATUS(status) == 0 && f.seconds > 0;
        }
        std::filesystem::remove_all(dir);
        if (!measured) {
            state.SkipWithError((std::string("the ") + mode + " child failed").c_str());
            return;
        }
        state.SetIterationTime(f.cpu + f.xCpu);
        state.counters["wakeups_per_s"] = f.sleeps / f.seconds;
        state.counters["loop_wakeups_per_s"] = f.mainSleeps / f.seconds;  // the frame loop's thread alone
        state.counters["cpu_pct"] = 100 * f.cpu / f.seconds;
        state.counters["x_cpu_pct"] = 100 * f.xCpu / f.seconds;
        state.counters["both_cpu_pct"] = 100 * (f.cpu + f.xCpu) / f.seconds;
        state.counters["peak_mb"] = f.peakMb;
        if (f.firstFrameMs > 0) {
            state.counters["pictures_mb"] = f.textureMb;
            state.counters["texts_mb"] = f.textMb;
            state.counters["first_frame_ms"] = f.firstFrameMs;
            state.counters["first_frame_cpu_ms"] = f.firstFrameCpuMs;  // steadier on a busy machine
        }
    }
}

void BM_BareWindowWaiting(benchmark::State& state) { RunChild(state, "bare"); }
void BM_BareWindowRedrawing60Hz(benchmark::State& state) { RunChild(state, "bare-redraw"); }
void BM_MainSceneIdle(benchmark::State& state) { RunChild(state, "idle"); }
void BM_MainScenePulsing(benchmark::State& state) { RunChild(state, "pulsing"); }
void BM_MainSceneStill(benchmark::State& state) { RunChild(state, "still"); }
void BM_GuideHandBobbing(benchmark::State& state) { RunChild(state, "hand"); }
void BM_MainSceneIdleWithMusic(benchmark::State& state) { RunChild(state, "music"); }
BENCHMARK(BM_BareWindowWaiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWindowRedrawing60Hz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainScenePulsing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneStill)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuideHandBobbing)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneIdleWithMusic)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// "target NAME = VALUE (bare window A; target <= T) ok": an absolute target beside the same figure
// of the reference measured in this run.
void PrintTarget(const BenchSupport::RatioReporter& reporter, const std::string& what, const std::string& counter,
                 const std::string& reference, double target, const char* unit) {
    const std::string run = "/iterations:1/manual_time";
    const auto names = reporter.NamesWithCounter(counter);
    for (const std::string& name : {what, reference})
        if (std::find(names.begin(), names.end(), name + run) == names.end()) return;
    const double value = reporter.CounterSum(what + run, counter), base = reporter.CounterSum(reference + run, counter);
    std::printf("target %s %s = %.2f%s (%s %.2f%s; target <= %.1f%s) %s\n", what.c_str(), counter.c_str(), value, unit,
                reference.c_str(), base, unit, target, unit, value <= target ? "ok" : "OVER TARGET");
}

}  // namespace

int main(int argc, char** argv) {
    sSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    const char* smoke = std::getenv("ATELIER_BENCH_SMOKE");
    sSmoke = smoke && *smoke && std::strcmp(smoke, "0") != 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--smoke") == 0) {
            sSmoke = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    if (argc == 3 && std::string(argv[1]).rfind("--child=", 0) == 0) {
        if (sSmoke) setenv("ATELIER_BENCH_SMOKE", "1", 1);
        const std::string mode = std::string(argv[1]).substr(8);
        if (mode == "bare" || mode == "bare-redraw") return BareWindow(mode == "bare-redraw");
        return Game(mode, argv[2]);
    }
    if (sSmoke) {
        setenv("ATELIER_BENCH_SMOKE", "1", 1);  // the children measure briefly too
        std::printf("smoke run: each child measures half a second, so the figures below mean nothing\n");
    }
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string run = "/iterations:1/manual_time";
    // CPU of the child and the X server over the same seconds.
    reporter.PrintRatio("BM_GuideHandBobbing" + run, "BM_BareWindowRedrawing60Hz" + run);
    reporter.PrintRatio("BM_MainSceneIdle" + run, "BM_BareWindowRedrawing60Hz" + run);
    PrintTarget(reporter, "BM_MainSceneIdle", "wakeups_per_s", "BM_BareWindowWaiting", 5, "/s");
    PrintTarget(reporter, "BM_MainScenePulsing", "wakeups_per_s", "BM_BareWindowWaiting", 5, "/s");
    PrintTarget(reporter, "BM_MainSceneStill", "wakeups_per_s", "BM_BareWindowWaiting", 5, "/s");
    PrintTarget(reporter, "BM_MainSceneIdle", "loop_wakeups_per_s", "BM_BareWindowWaiting", 5, "/s");
    PrintTarget(reporter, "BM_MainSceneStill", "loop_wakeups_per_s", "BM_BareWindowWaiting", 5, "/s");
    PrintTarget(reporter, "BM_MainSceneIdle", "cpu_pct", "BM_BareWindowWaiting", 0.3, " %");
    PrintTarget(reporter, "BM_MainSceneStill", "cpu_pct", "BM_BareWindowWaiting", 0.3, " %");
    PrintTarget(reporter, "BM_GuideHandBobbing", "both_cpu_pct", "BM_BareWindowRedrawing60Hz", 1, " %");
    PrintTarget(reporter, "BM_MainSceneIdle", "peak_mb", "BM_BareWindowWaiting", 50, " MB");
    PrintTarget(reporter, "BM_GuideHandBobbing", "peak_mb", "BM_BareWindowWaiting", 50, " MB");
    benchmark::Shutdown();
    return 0;
}
