#pragma once
// Any file text is either refused or read into values that write back and read back the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/preferences.h"

namespace Fuzz {

inline bool Preferences(const uint8_t* data, size_t size) {
    using Engine::PlayerPrefs;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, PlayerPrefs::Value> values;
    if (!PlayerPrefs::Parse(text, values)) return values.empty();
    const std::string written = PlayerPrefs::Serialize(values);
    std::map<std::string, PlayerPrefs::Value> again;
    return PlayerPrefs::Parse(written, again) && again == values && PlayerPrefs::Serialize(again) == written;
}

}  // namespace Fuzz
