/*
 * Converts between a three-part dotted text and three 16-bit numbers, and keeps the text in the
 * local data under one key. Load() passes the stored text to SetByString(), and Save() writes what
 * GetString() builds.
 */
#include "common/project/version_info.h"

#include <charconv>
#include <vector>

#include "common/base/local_data_manager.h"

namespace Common::Project {

bool VersionInfo::Load() {
    if (!Common::Base::LocalDataManager::HasKey(kClientVersionKey)) return false;
    return SetByString(Common::Base::LocalDataManager::GetString(kClientVersionKey));
}

bool VersionInfo::SetByString(const std::string& version) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Empty pieces are dropped, so "1..2.3" reads like "1.2.3". The loop also runs with start at
    // the very end and stops once start is past it.
    while (start <= version.size()) {
        size_t end = version.find('.', start);
        if (end == std::string::npos) end = version.size();
        if (end > start) pieces.push_back(version.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() != 3) return false;
    // Parsed into a local array first, so a bad third piece leaves all three fields unchanged.
    int16_t parsed[3];
    for (size_t i = 0; i < 3; ++i) {
        const std::string& p = pieces[i];
        // std::from_chars does not accept a leading plus, so it is skipped here. Reading p[0] is
        // fine because no piece is empty.
        const char* first = p.data() + (p[0] == '+' ? 1 : 0);
        const auto [end, ec] = std::from_chars(first, p.data() + p.size(), parsed[i]);
        // The whole piece must be a number that fits 16 bits: "3a" and "40000" both fail.
        if (ec != std::errc() || end != p.data() + p.size()) return false;
    }
    Client = parsed[0];
    Update = parsed[1];
    Count = parsed[2];
    return true;
}

std::string VersionInfo::GetString() const {
    return std::to_string(Client) + "." + std::to_string(Update) + "." + std::to_string(Count);
}

void VersionInfo::Save() const { Common::Base::LocalDataManager::SetString(kClientVersionKey, GetString()); }

}  // namespace Common::Project
