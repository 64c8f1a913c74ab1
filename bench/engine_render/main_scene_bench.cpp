// The game's main scene drawn on the headless 720 x 1280 software surface, against clearing an
// empty frame in the same run. The start-up to the first drawn main-scene frame is reported too.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>

#include "app/game_app.h"
#include "bench/support/ratio_reporter.h"
#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#include "tests/support/test_paths.h"

namespace {

double sStartupMs = -1;

// Starts the game once for the whole run, on a fresh data folder, and plays until the main scene
// has been drawn.
bool StartGame() {
    static const bool started = [] {
        const auto t0 = std::chrono::steady_clock::now();
        App::LaunchOptions options;
        options.headless = true;
        options.resourcesDir = TestSupport::ResourcesDir();
        options.dataDir = std::filesystem::temp_directory_path() / ("atelier-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(options.dataDir);
        Engine::Log::SetEcho(false);
        App::GameApp::Configure(options);
        App::GameApp::Start();
        for (int i = 0; i < 2000 && Engine::SceneManager::activeSceneName() != "MainScene"; ++i) Engine::Frame::Tick();
        if (Engine::SceneManager::activeSceneName() != "MainScene") return false;
        Engine::RenderDevice::RenderFrame();
        sStartupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return true;
    }();
    return started;
}

void BM_MainSceneFrame(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    for (auto _ : state) Engine::RenderDevice::RenderFrame();
    state.counters["startup_to_first_frame_ms"] = sStartupMs;
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMillisecond);

// The reference: an empty frame, cleared and done.
void BM_EmptyFrameReference(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    for (auto _ : state) Engine::RenderDevice::Clear({0, 0, 0, 1});
}
BENCHMARK(BM_EmptyFrameReference)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchSupport::RunAndPrintRatios(argc, argv,
                                           {
                                               {"BM_MainSceneFrame", "BM_EmptyFrameReference"},
                                           });
}
