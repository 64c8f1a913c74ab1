#include "app/game_app.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <thread>

#include "app/automation/script_runner.h"
#include "app/embedded_services.h"
#include "app/frame_pacing.h"
#include "app/presentation.h"
#include "app/scenes/scenes.h"
#include "common/base/g_logger.h"
#include "common/base/singleton_manager.h"
#include "common/platform/platform_interface.h"
#include "common/storage/encryption_handler.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#ifdef __EMSCRIPTEN__
#include "engine/browser/browser_frame_loop.h"
#endif

namespace App {
namespace {

struct Launched {
    Settings settings;
    LaunchOptions options;
};
ATELIER_CONTEXT_STATE(Launched, Launch);
Launched& L() { return Engine::Context::Get<Launched>(); }

int sFolderLock = -1;  // of the process, as the lock itself

// One game per data folder: two would write the same saves over each other. The lock goes with
// the process, however it ends.
void LockDataFolder() {
    if (sFolderLock >= 0) return;
    const std::filesystem::path folder = Engine::Application::persistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "atelier.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Nothing can be written there, so a second game could not write over this one's saves either:
        // the game starts, and the start screen says why nothing is kept.
        NoteLocalFailure(
            {"data_folder_unwritable", "cannot use the data folder " + folder.string() + ": " + std::strerror(errno)});
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw StartError("another game is already running on the data folder " + folder.string() +
                         "; close it first, or give this one another --data-dir");
    }
    sFolderLock = fd;
}

void UnlockDataFolder() {
    if (sFolderLock < 0) return;
    ::close(sFolderLock);
    sFolderLock = -1;
}

std::filesystem::path ExecutableDir(const std::string& argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

#ifndef __EMSCRIPTEN__
// Windowed runs keep the target frame rate while something on screen changes and otherwise sleep
// until an event comes or something is due; headless runs go as fast as the machine allows.
void AddPacing() {
    using clock = std::chrono::steady_clock;
    Engine::Frame::AddHandler(Engine::FrameStage::Pacing, [next = clock::now(), quietFrames = 0]() mutable {
        if (const double wait = PacingWait(quietFrames); wait > 0) {
            Engine::RenderDevice::WaitForEvents(wait);
            next = clock::now();
            return;
        }
        const double frameSeconds = 1.0 / std::max(1, Engine::Application::targetFrameRate());
        next += std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frameSeconds));
        const auto now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;  // fell behind: do not try to catch up
    });
}
#endif

}  // namespace

std::filesystem::path ResolveResourcesDir(const LaunchOptions& options) {
    if (!options.resourcesDir.empty()) return options.resourcesDir;
    if (const char* env = std::getenv("ATELIER_RESOURCES_DIR"); env && *env) return env;
    auto beside = ExecutableDir(options.executable) / "resources";
    if (std::filesystem::exists(beside / "settings.json")) return beside;
    return ATELIER_SOURCE_RESOURCES_DIR;
}

Settings GameApp::Configure(const LaunchOptions& options) {
#ifdef __GLIBC__
    // Pictures and sounds come and go in blocks of megabytes: mapped on their own, their pages go
    // back to the system when freed, instead of staying in a heap that cannot shrink past them.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
    L().options = options;
    const auto resources = ResolveResourcesDir(options);
    Settings settings = LoadSettings(options.settingsFile.empty() ? resources / "settings.json" : options.settingsFile);
    for (const auto& warning : settings.warnings) std::cerr << "atelier: " << warning << "\n";

    Engine::Application::SetDataPath(resources);
    // The pictures the build draws live in the build tree, searched before the packaged ones.
    std::vector<std::filesystem::path> roots;
    std::error_code ec;
    if (std::filesystem::is_directory(ATELIER_BUILD_RESOURCES_DIR, ec)) roots.emplace_back(ATELIER_BUILD_RESOURCES_DIR);
    roots.push_back(resources);
    Engine::Resources::SetRoots(std::move(roots));
    if (!options.dataDir.empty()) {
        Engine::Application::SetPersistentDataPath(options.dataDir);
    } else if (const char* env = std::getenv("ATELIER_DATA_DIR"); env && *env) {
        Engine::Application::SetPersistentDataPath(env);
    }
    LockDataFolder();
    Engine::PlayerPrefs::SetFile(Engine::Application::persistentDataPath() / "preferences.dat");
    Engine::Application::SetHeadless(options.headless);
    Engine::Application::SetTargetFrameRate(settings.frameRate);
    Engine::Application::SetVersion(settings.packageVersion);
    if (options.language) Engine::Application::SetSystemLanguage(Engine::SystemLanguageFromLocale(*options.language));
    if (!settings.cipherKey.empty()) {
        try {
            Common::Base::EncryptionHandler::SetDES_KEY(settings.cipherKey);
        } catch (const std::exception& e) {
            throw SettingsError(std::string("\"keys.cipher\": ") + e.what());
        }
    }
    (void)Common::Base::GLogger::mainThreadId();  // this thread is the main thread from here on

    if (options.headless) {
        // Game time advances one frame step per frame, so scripted runs are reproducible.
        Engine::Clock::UseSteppedTime(1.0 / settings.frameRate);
    } else {
        Engine::Clock::UseRealTime();
#ifndef __EMSCRIPTEN__
        AddPacing();  // the browser paces its own frame loop
#endif
    }
    Common::Platform::PlatformInterface::Init();
    StartEmbeddedServices(settings);
    SetUpPresentation(options, settings);
    RegisterScenes(settings);
    L().settings = settings;
    return settings;
}

void GameApp::Start() { Engine::SceneManager::LoadSceneNow("StartScene"); }

void GameApp::Shutdown() {
    Engine::World::Get().Reset();
    Common::Base::SingletonManager::DestroySingletons();
    Engine::Audio::Shutdown();  // the sources are gone; close the device before SDL goes
    TearDownPresentation();
    StopEmbeddedServices();
    (void)Engine::PlayerPrefs::Save();
    Engine::Context::Shutdown();
    UnlockDataFolder();  // last: a relaunch finds the folder free
}

int GameApp::Main(const LaunchOptions& options) {
    Engine::Context::Create();  // every state of the game, in its written order, before anything runs
    try {
        Configure(options);
    } catch (const SettingsError& e) {
        std::cerr << "atelier: " << e.what() << "\n";
        return 2;
    } catch (const StartError& e) {
        std::cerr << "atelier: " << e.what() << "\n";
        return 1;
    }
    if (!options.script.empty()) {
        const int status = Automation::RunScript(options.script);
        Shutdown();
        return status;
    }
    Start();
#ifdef __EMSCRIPTEN__
    // The page runs the frames from here on; this run never ends by itself.
    Engine::Browser::RunFrameLoop([quietFrames = 0]() mutable { return PacingWait(quietFrames); });
    return 0;
#endif
    Engine::Frame::Run(options.frames);
    if (!options.screenshot.empty() && !SaveScreenshot(options.screenshot)) {
        Shutdown();
        return 1;
    }
    const int status = Engine::Application::exitCode();
    Shutdown();
    return status;
}

const Settings& GameApp::settings() { return L().settings; }
const LaunchOptions& GameApp::options() { return L().options; }

}  // namespace App
