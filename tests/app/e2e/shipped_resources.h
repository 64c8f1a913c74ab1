#pragma once
// The shipped resources under `folder`/resources for a game run, with some "Configs/<name>" texts
// replaced: the other folders are linked, Configs is copied so a test can change it.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/test_paths.h"

namespace E2E {

inline std::filesystem::path ShippedResourcesWith(const std::filesystem::path& folder,
                                                  const std::map<std::string, std::string>& configs) {
    namespace fs = std::filesystem;
    const fs::path resources = folder / "resources";
    fs::create_directories(resources / "Configs");
    for (const auto& entry : fs::directory_iterator(TestSupport::ResourcesDir()))
        if (entry.path().filename() != "Configs" && !fs::exists(resources / entry.path().filename()))
            fs::create_directory_symlink(entry.path(), resources / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(TestSupport::ResourcesDir()) / "Configs"))
        fs::copy_file(entry.path(), resources / "Configs" / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    for (const auto& [name, text] : configs)
        std::ofstream(resources / "Configs" / (name + ".json"), std::ios::trunc) << text;
    return resources;
}

}  // namespace E2E
