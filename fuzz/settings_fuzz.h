#pragma once
// Any settings file is refused with a message naming the file, or read into values in their range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings.h"

namespace Fuzz {

inline bool Settings(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const App::Settings s = App::ParseSettings(text, "fuzz.json");
        return s.frameRate >= 1 && s.frameRate <= 1000 && s.windowWidth > 0 && s.windowHeight > 0 &&
               s.requestTimeoutSeconds > 0 && !s.endpoints.game.empty();
    } catch (const App::SettingsError& e) {
        return std::string(e.what()).rfind("fuzz.json: ", 0) == 0;
    }
}

}  // namespace Fuzz
