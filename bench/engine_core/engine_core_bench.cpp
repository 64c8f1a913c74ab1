// The engine core's costs against what the same work costs by hand.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "engine/core/engine.h"

namespace fs = std::filesystem;

namespace {

// Measures saving the preferences and ticking a frame full of behaviours, each against a
// handwritten equivalent. The two file benchmarks fill the same preferences and write into one
// folder per process, which is created on first use and removed by main after the last run. The
// preferences, world and clock are reached through static calls, so each benchmark sets up the
// state it needs before its timed loop.
fs::path BenchDir() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("atelier-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// About 64 KiB of preferences.
void FillPreferences() {
    // The values alone are 256 * 240 = 61440 bytes; the keys add 1426 more, before whatever the
    // file format adds.
    for (int i = 0; i < 256; ++i) Engine::PlayerPrefs::SetString("key" + std::to_string(i), std::string(240, 'x'));
}

void BM_PreferencesFlush64KiB(benchmark::State& state) {
    Engine::PlayerPrefs::SetFile(BenchDir() / "preferences.dat");
    Engine::PlayerPrefs::Reload();
    FillPreferences();
    int n = 0;
    for (auto _ : state) {
        Engine::PlayerPrefs::SetInt("counter", ++n);  // a real change each time
        if (!Engine::PlayerPrefs::Save()) state.SkipWithError("save failed");
    }
}

// The reference: the same bytes written, synced and renamed by hand.
void BM_ReferenceWriteSyncRename64KiB(benchmark::State& state) {
    Engine::PlayerPrefs::Reload();
    FillPreferences();
    // Serialized once before the loop, so the reference times only the file work.
    const std::string bytes = Engine::PlayerPrefs::Serialize(Engine::PlayerPrefs::Snapshot());
    // The temporary file sits in the same folder as its target, because a rename can replace a
    // file atomically only within one file system.
    const fs::path file = BenchDir() / "reference.dat", tmp = BenchDir() / "reference.dat.tmp";
    for (auto _ : state) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) state.SkipWithError("write failed");
        ::fsync(fd);
        ::close(fd);
        // Renaming after the fsync means the new name never points to content that has not been
        // synced.
        std::rename(tmp.c_str(), file.c_str());
        // The rename changes the folder, not the file, so the folder needs its own fsync to make
        // the new name durable.
        int dir = ::open(BenchDir().c_str(), O_RDONLY | O_DIRECTORY);
        ::fsync(dir);
        ::close(dir);
    }
}

class Empty : public Engine::Behaviour {
public:
    void Update() override {}
};

constexpr int kBehaviours = 10000;

void BM_FrameTick10000Behaviours(benchmark::State& state) {
    Engine::World::Get().Reset();
    Engine::Clock::Reset();
    for (int i = 0; i < kBehaviours; ++i) Engine::GameObject::Create("b")->AddComponent<Empty>();
    Engine::Frame::Tick();  // Awake/Start out of the way
    for (auto _ : state) Engine::Frame::Tick();
    // The world outlives this function, so the 10000 objects are dropped here rather than left for
    // later benchmarks.
    Engine::World::Get().Reset();
}

struct Updatable {
    virtual ~Updatable() = default;
    virtual void Update() {}
};
struct EmptyUpdatable : Updatable {
    // The barrier keeps the compiler from treating the call as empty and removing the loop that is
    // being timed.
    void Update() override { benchmark::ClobberMemory(); }
};

// The reference: a plain loop of virtual calls over objects scattered on the heap.
void BM_ReferenceVirtualLoop10000(benchmark::State& state) {
    std::vector<std::unique_ptr<Updatable>> objects;
    for (int i = 0; i < kBehaviours; ++i) objects.push_back(std::make_unique<EmptyUpdatable>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
}

// Benchmarks run in the order they are registered by default, so the preferences file chosen by
// the first is already set when the second reloads.
BENCHMARK(BM_PreferencesFlush64KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceWriteSyncRename64KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTick10000Behaviours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceVirtualLoop10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PreferencesFlush64KiB", "BM_ReferenceWriteSyncRename64KiB", 1.5);
    reporter.PrintRatio("BM_FrameTick10000Behaviours", "BM_ReferenceVirtualLoop10000", 3.0);
    std::error_code ec;
    // With the error code a failed removal does not throw, so the results already printed still
    // end in a normal exit.
    fs::remove_all(BenchDir(), ec);
    benchmark::Shutdown();
}
