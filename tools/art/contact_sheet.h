#pragma once
// Screenshots side by side on one page, for a look at the whole game at once.
#include <filesystem>
#include <string>
#include <vector>

namespace Art {

// Lays the pictures out one row per list, each scaled to `height` pixels high (keeping its shape),
// and writes the page as PNG; false, with `error` naming the file, when one cannot be read or written.
bool SaveContactSheet(const std::vector<std::vector<std::filesystem::path>>& rows, int height,
                      const std::filesystem::path& out, std::string& error);

}  // namespace Art
