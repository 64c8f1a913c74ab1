#pragma once
// Shared by the game's test binaries: fresh models per test, a relaunch of the models on the same
// data folder, and packaged texts of a test's own choosing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/base/messenger.h"
#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace GameTest {

// Forgets every game model so the next GetInstance() loads from the store again.
template <class... Models>
void ForgetModels() {
    (Models::DestroyInstance(), ...);
}

// A resource root with the shipped catalogues and string table, except for the given
// "Configs/<name>" texts.
class ConfigRoot {
public:
    explicit ConfigRoot(const std::filesystem::path& base) : mRoot(base / "resources") {
        namespace fs = std::filesystem;
        for (const char* folder : {"Configs", "Tables"}) {
            fs::create_directories(mRoot / folder);
            for (auto& entry : fs::directory_iterator(fs::path(TestSupport::ResourcesDir()) / folder))
                fs::copy_file(entry.path(), mRoot / folder / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        }
        Engine::Resources::SetRoot(mRoot);
    }
    ~ConfigRoot() { Engine::Resources::SetRoot(TestSupport::ResourcesDir()); }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(mRoot / "Configs" / (name + ".json"), std::ios::binary | std::ios::trunc) << text;
    }
    // A PNG of the given size (its header is all a sprite reads) at a resource path.
    void WritePng(const std::string& path, uint32_t width, uint32_t height) {
        std::filesystem::path file = mRoot / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (uint32_t v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) bytes += char((v >> shift) & 0xff);
        bytes += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    void Remove(const std::string& name) { std::filesystem::remove(mRoot / "Configs" / (name + ".json")); }

private:
    std::filesystem::path mRoot;
};

// The preferences store as a relaunched process sees it.
inline void ReloadStore() { Engine::PlayerPrefs::Reload(); }

}  // namespace GameTest
