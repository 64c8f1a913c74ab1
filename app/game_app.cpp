#include "app/game_app.h"

#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/automation/script_runner.h"
#include "app/embedded_services.h"
#include "app/presentation.h"
#include "app/scenes/scenes.h"
#include "common/base/g_logger.h"
#include "common/base/singleton_manager.h"
#include "common/platform/platform_interface.h"
#include "common/storage/encryption_handler.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace App {
namespace {

struct Launched {
    Settings settings;
    LaunchOptions options;
};
Launched& L() { return Engine::Context::Get<Launched>(); }

std::filesystem::path ExecutableDir(const std::string& argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

// Windowed runs keep the target frame rate; headless runs go as fast as the machine allows.
void AddPacing() {
    using clock = std::chrono::steady_clock;
    Engine::Frame::AddHandler(Engine::FrameStage::Pacing, [next = clock::now()]() mutable {
        const auto frame = std::chrono::duration<double>(1.0 / std::max(1, Engine::Application::targetFrameRate()));
        next += std::chrono::duration_cast<clock::duration>(frame);
        const auto now = clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else
            next = now;  // fell behind: do not try to catch up
    });
}

}  // namespace

std::filesystem::path ResolveResourcesDir(const LaunchOptions& options) {
    if (!options.resourcesDir.empty()) return options.resourcesDir;
    if (const char* env = std::getenv("ATELIER_RESOURCES_DIR"); env && *env) return env;
    auto beside = ExecutableDir(options.executable) / "resources";
    if (std::filesystem::exists(beside / "settings.json")) return beside;
    return ATELIER_SOURCE_RESOURCES_DIR;
}

Settings GameApp::Configure(const LaunchOptions& options) {
    L().options = options;
    const auto resources = ResolveResourcesDir(options);
    Settings settings = LoadSettings(options.settingsFile.empty() ? resources / "settings.json" : options.settingsFile);
    for (const auto& warning : settings.warnings) std::cerr << "atelier: " << warning << "\n";

    Engine::Application::SetDataPath(resources);
    Engine::Resources::SetRoot(resources);
    if (!options.dataDir.empty()) {
        Engine::Application::SetPersistentDataPath(options.dataDir);
    } else if (const char* env = std::getenv("ATELIER_DATA_DIR"); env && *env) {
        Engine::Application::SetPersistentDataPath(env);
    }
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
        AddPacing();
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
    Engine::PlayerPrefs::Save();
    Engine::Context::Shutdown();
}

int GameApp::Main(const LaunchOptions& options) {
    try {
        Configure(options);
    } catch (const SettingsError& e) {
        std::cerr << "atelier: " << e.what() << "\n";
        return 2;
    }
    if (!options.script.empty()) {
        const int status = Automation::RunScript(options.script);
        Shutdown();
        return status;
    }
    Start();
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
