#pragma once
// Shared by the game's test binaries: fresh models per test, a relaunch of the models on the same
// data folder, and packaged texts of a test's own choosing.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/base/messenger.h"
#include "engine/core/engine.h"
#include "tests/support/test_world.h"

namespace GameTest {

// Forgets every game model so the next GetInstance() loads from the store again.
template <class... Models>
void ForgetModels() {
    (Models::ResetInstanceForTests(), ...);
}

// A resource root with the shipped resources, except for the given "Configs/<name>" texts.
class ConfigRoot {
public:
    explicit ConfigRoot(const std::filesystem::path& base) : mRoot(base / "resources") {
        namespace fs = std::filesystem;
        fs::create_directories(mRoot / "Configs");
        for (auto& entry : fs::directory_iterator(fs::path(ATELIER_RESOURCES_DIR) / "Configs"))
            fs::copy_file(entry.path(), mRoot / "Configs" / entry.path().filename(), fs::copy_options::overwrite_existing);
        Engine::Resources::SetRoot(mRoot);
    }
    ~ConfigRoot() { Engine::Resources::SetRoot(ATELIER_RESOURCES_DIR); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(mRoot / "Configs" / (name + ".json"), std::ios::binary | std::ios::trunc) << text;
    }
    void Remove(const std::string& name) { std::filesystem::remove(mRoot / "Configs" / (name + ".json")); }

private:
    std::filesystem::path mRoot;
};

// The preferences store as a relaunched process sees it.
inline void ReloadStore() { Engine::PlayerPrefs::Reload(); }

}  // namespace GameTest
