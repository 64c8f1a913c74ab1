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
    const auto values = PlayerPrefs::Parse(text);
    if (!values) return !values.error().empty();
    const std::string written = PlayerPrefs::Serialize(*values);
    const auto again = PlayerPrefs::Parse(written);
    return again && *again == *values && PlayerPrefs::Serialize(*again) == written;
}

}  // namespace Fuzz
