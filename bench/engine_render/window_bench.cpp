// The game in a real window on a private X server (Xvfb): the process's CPU time over 10 s of the
// idle main scene (a player past the first-run guide, so nothing on screen moves, and a fresh data
// folder, where the guide's hand keeps pointing) and over 10 s of a drag, against a bare SDL window that only waits for events,
// each in a child process of its own; the peak resident memory of each is reported too.
//
// Each measurement is one iteration whose time is the child's CPU seconds (manual time), so the
// ratios printed compare CPU time. A child is this program run again with --child=MODE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "bench/support/ratio_reporter.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/render/sdl_handles.h"
#include "game/merge/board_guide.h"
#include "tests/support/test_paths.h"
#include "tests/support/x_server.h"

namespace {

// A smoke run (scripts/bench.sh --smoke) only checks that every child starts and reports.
const double kMeasuredSeconds = std::getenv("ATELIER_BENCH_SMOKE") ? 1 : 10;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Report(double cpu) { std::printf("measured %.6f %.3f\n", cpu, PeakResidentMb()); }

// The reference: a window shown once, then only waiting for events.
int ShowBareWindow() {
    const Engine::UniqueWindow window(
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, 0));
    const Engine::UniqueRenderer renderer(window ? SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE)
                                                 : nullptr);
    if (!renderer) return 1;
    SDL_RenderClear(renderer.get());
    SDL_RenderPresent(renderer.get());
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    while (Since(t0) < kMeasuredSeconds) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 100) && e.type == SDL_QUIT) break;
    }
    Report(ProcessCpuSeconds() - cpu0);
    return 0;
}

int BareWindow() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the game without a graphics device
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    const int status = ShowBareWindow();
    SDL_Quit();
    return status;
}

// A finger held down and moved round a circle over the board, one motion per frame.
void AddDrag(std::chrono::steady_clock::time_point t0) {
    Engine::Frame::AddHandler(
        Engine::FrameStage::Input,
        [t0, down = std::make_shared<bool>(false)] {  // the frame loop runs a copy of its handlers
            const double t = Since(t0);
            SDL_Event e{};
            const int x = 225 + int(std::lround(80 * std::cos(t * 3))),
                      y = 430 + int(std::lround(80 * std::sin(t * 3)));
            if (!*down) {
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = SDL_PRESSED;
                e.button.x = x, e.button.y = y;
                *down = true;
            } else {
                e.type = SDL_MOUSEMOTION;
                e.motion.state = SDL_BUTTON_LMASK;
                e.motion.x = x, e.motion.y = y;
            }
            SDL_PushEvent(&e);
        },
        -200);  // before the event pump takes them in
}

// A data folder as a player leaves it once the first-run guide is over.
void FinishGuide(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    Engine::PlayerPrefs::SetFile(dataDir / "preferences.dat");
    Engine::PlayerPrefs::SetInt(BoardGuide::kStepKey, int(BoardGuide::Step::Done));
    (void)Engine::PlayerPrefs::Save();
}

int Game(bool drag, const std::string& dataDir) {
    App::LaunchOptions options;
    options.headless = false;
    options.resourcesDir = TestSupport::ResourcesDir();
    options.dataDir = dataDir;
    Engine::Log::SetEcho(false);
    App::GameApp::Configure(options);
    App::GameApp::Start();
    const auto start = std::chrono::steady_clock::now();
    while (Engine::SceneManager::activeSceneName() != "MainScene" && Since(start) < 30) Engine::Frame::Tick();
    if (Engine::SceneManager::activeSceneName() != "MainScene") return 1;
    // Settle: the first frames of the scene, its entrance and the first messages.
    const auto settle = std::chrono::steady_clock::now();
    while (Since(settle) < 2) Engine::Frame::Tick();
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (drag) AddDrag(t0);
    while (Since(t0) < kMeasuredSeconds && !Engine::Application::quitRequested()) Engine::Frame::Tick();
    Report(ProcessCpuSeconds() - cpu0);
    App::GameApp::Shutdown();
    return 0;
}

std::string gSelf;

void RunChild(benchmark::State& state, const char* mode) {
    static TestSupport::XServer server("1280x1280x24");
    if (server.display().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    for (auto _ : state) {
        const auto dir = std::filesystem::temp_directory_path() / ("atelier-window-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        const std::string command = "DISPLAY=" + server.display() + " SDL_AUDIODRIVER=dummy '" + gSelf +
                                    "' --child=" + mode + " '" + dir.string() + "' 2>/dev/null";
        FILE* child = popen(command.c_str(), "r");
        double cpu = -1, peak = 0;
        char line[256];
        while (child && std::fgets(line, sizeof line, child))
            if (std::sscanf(line, "measured %lf %lf", &cpu, &peak) == 2) break;
        while (child && std::fgets(line, sizeof line, child)) {}
        const int status = child ? pclose(child) : -1;
        std::filesystem::remove_all(dir);
        if (cpu < 0 || status != 0) {
            state.SkipWithError((std::string("the ") + mode + " child failed").c_str());
            return;
        }
        state.SetIterationTime(cpu);
        state.counters["cpu_percent"] = 100 * cpu / kMeasuredSeconds;
        state.counters["peak_mb"] = peak;
    }
}

void BM_BareWindowWaiting(benchmark::State& state) { RunChild(state, "bare"); }
void BM_MainSceneIdle(benchmark::State& state) { RunChild(state, "idle"); }
void BM_MainSceneIdleFirstRun(benchmark::State& state) { RunChild(state, "idle-first-run"); }
void BM_MainSceneDrag(benchmark::State& state) { RunChild(state, "drag"); }
BENCHMARK(BM_BareWindowWaiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneIdleFirstRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainSceneDrag)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    if (argc == 3 && std::string(argv[1]).rfind("--child=", 0) == 0) {
        const std::string mode = std::string(argv[1]).substr(8);
        if (mode == "bare") return BareWindow();
        if (mode == "idle") FinishGuide(argv[2]);
        return Game(mode == "drag", argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU seconds of each child over the same 10 s; the idle target is at most 5 % of a core.
    const std::string run = "/iterations:1/manual_time";
    reporter.PrintRatio("BM_MainSceneIdle" + run, "BM_BareWindowWaiting" + run);
    reporter.PrintRatio("BM_MainSceneIdleFirstRun" + run, "BM_BareWindowWaiting" + run);
    reporter.PrintRatio("BM_MainSceneDrag" + run, "BM_BareWindowWaiting" + run);
    benchmark::Shutdown();
    return 0;
}
