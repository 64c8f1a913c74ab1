#pragma once
// One run of the game: settings, engine set-up, scenes, the frame loop, and an orderly end.
#include "app/launch_options.h"
#include "app/settings.h"

namespace App {

// The game cannot start here (its data folder is in use or cannot be used).
struct StartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class GameApp {
public:
    // Exit status 2 for bad settings, 1 when the game cannot start; the caller prints nothing itself.
    static int Main(const LaunchOptions& options);

    // The steps of Main, for tests and the automation driver.
    static Settings Configure(const LaunchOptions& options);  // throws SettingsError, StartError
    static void Start();                                      // builds the start scene
    static void Shutdown();                                   // tears the process state down

    static const Settings& settings();
    static const LaunchOptions& options();
};

// The packaged resources folder for these options.
std::filesystem::path ResolveResourcesDir(const LaunchOptions& options);

}  // namespace App
