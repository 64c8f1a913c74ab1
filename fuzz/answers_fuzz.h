#pragma once
// What the servers answer before the game starts: the version file, the configuration and the
// login. Any text is refused or read into something the game can act on.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "common/project/game_config_manager.h"
#include "common/project/version_file.h"

namespace Fuzz {

inline bool VersionFile(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto file = Common::Project::ParseVersionFile(text);
    if (!file) return true;
    const auto& e = (*file)["e"];
    if (!e.is_number_integer() || e.get<int64_t>() < INT32_MIN || e.get<int64_t>() > INT32_MAX) return false;
    if (e.get<int64_t>() != 0) return true;
    const auto bundles = Common::Project::BundleList(*file);
    (void)Common::Project::TextForm(*file, "url");
    for (const auto& b : bundles) (void)Common::Project::IsSafeBundleName(b.Name);
    return bundles.size() == (*file)["ab"].size();
}

inline bool ConfigAnswer(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto switches = Common::Project::ReadConfigAnswer(text);
    // An answer read once reads the same again.
    const auto again = Common::Project::ReadConfigAnswer(text);
    return switches.has_value() == again.has_value() &&
           (!switches || (switches->redeem == again->redeem && switches->idle == again->idle));
}

}  // namespace Fuzz
