#pragma once
// One run of the generator: every picture the catalogues under `resources` name, written under `out`.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/catalogue.h"

namespace Art {

struct GenerateReport {
    int written = 0;                           // pictures that are now on disk as drawn
    int changed = 0;                           // of those, files whose bytes changed
    std::vector<std::string> errors;           // unsafe names, write failures
    std::vector<std::string> problems;         // missing or unreadable catalogues
    std::vector<std::filesystem::path> files;  // every picture, relative to `out`
};

GenerateReport Generate(const std::filesystem::path& resources, const std::filesystem::path& out);

// A contact sheet of the small pictures and one of a few outfits, for a look at the whole set.
bool SavePreview(const std::filesystem::path& resources, const std::filesystem::path& sheet);

}  // namespace Art
