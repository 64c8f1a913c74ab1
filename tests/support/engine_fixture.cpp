/*
 * Gives engine tests their isolation: a private folder, captured logs and a context reset around
 * each test. The listener resets the context before the fixture is built, so LogCapture registers
 * on the fresh one; SetUp then points the engine at its folders, and TearDown resets while the
 * members are still alive.
 */
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

#include <unistd.h>

#include <atomic>
#include <mutex>

namespace TestSupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // The pid separates processes and the counter separates folders within one: the third folder
    // of process 42 is atelier-test-42-2.
    static std::atomic<int> counter{0};
    mPath =
        fs::temp_directory_path() / ("atelier-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A crashed run with the same pid may have left this folder behind.
    fs::remove_all(mPath);
    fs::create_directories(mPath);
}

TempDir::~TempDir() {
    // The error_code overload doesn't throw on a failed removal, which in a destructor would end
    // the program.
    std::error_code ec;
    fs::remove_all(mPath, ec);
}

namespace {
std::mutex gLogMutex;
}

LogCapture::LogCapture() {
    mId = Engine::Log::AddListener([this](Engine::LogLevel level, const std::string& text) {
        std::lock_guard lock(gLogMutex);
        mEntries.push_back({level, text});
    });
}

LogCapture::~LogCapture() { Engine::Log::RemoveListener(mId); }

std::vector<std::string> LogCapture::errors() const {
    std::lock_guard lock(gLogMutex);
    std::vector<std::string> out;
    for (auto& e : mEntries)
        if (e.level == Engine::LogLevel::Error) out.push_back(e.text);
    return out;
}

std::vector<std::string> LogCapture::infos() const {
    std::lock_guard lock(gLogMutex);
    std::vector<std::string> out;
    for (auto& e : mEntries)
        if (e.level == Engine::LogLevel::Info) out.push_back(e.text);
    return out;
}

bool LogCapture::Contains(const std::string& fragment) const {
    std::lock_guard lock(gLogMutex);
    for (auto& e : mEntries)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

void EngineTest::SetUp() {
    Engine::Log::SetEcho(false);
    Engine::Application::SetPersistentDataPath(mDir.path());
    Engine::Application::SetDataPath(TestSupport::ResourcesDir());
    Engine::Resources::SetRoots({TestSupport::BuildResourcesDir(), TestSupport::ResourcesDir()});
    // Drops what the setup itself logged, so a test sees only its own entries.
    mLog.Clear();
}

// While the fixture (and what its test captured) still exists, so teardown hooks see it.
void EngineTest::TearDown() { Engine::Context::Reset(); }

namespace {
class FreshContextPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Engine::Context::Reset(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { Engine::Context::Shutdown(); }
};
}  // namespace

void StartEveryTestWithAFreshContext() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshContextPerTest);
}

void EngineTest::RunFrames(int n, double step) {
    Engine::Clock::SetStep(step);
    for (int i = 0; i < n; ++i) Engine::Frame::Tick();
}

}  // namespace TestSupport
