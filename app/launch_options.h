#pragma once
// What the command line asks of one run of the game.
#include <filesystem>
#include <optional>
#include <string>

namespace App {

struct LaunchOptions {
    bool headless = false;
    int frames = -1;                      // -1: until the game quits
    std::filesystem::path dataDir;        // empty: ATELIER_DATA_DIR, then the per-user folder
    std::filesystem::path settingsFile;   // empty: resources/settings.json
    std::filesystem::path resourcesDir;   // empty: beside the executable, then the source tree
    std::filesystem::path script;         // automation script (headless)
    std::filesystem::path screenshot;     // saved after the last frame
    std::optional<std::string> language;  // forces the device language ("ChineseSimplified", "fr_FR")
    std::string executable;               // argv[0], for relaunches
};

}  // namespace App
