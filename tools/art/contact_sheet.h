#pragma once
// Screenshots side by side on one page, for a look at the whole game at once.
#include <filesystem>
#include <string>
#include <vector>

namespace Art {

// Lays `pictures` out `columns` to a row, each scaled to `height` pixels high (keeping its shape),
// and writes the page as PNG; false, with `error` naming the file, when one cannot be read or written.
bool SaveContactSheet(const std::vector<std::filesystem::path>& pictures, int columns, int height,
                      const std::filesystem::path& out, std::string& error);

}  // namespace Art
