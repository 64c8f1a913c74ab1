#pragma once
// Colour texts parse to components within 0..1 or fail with a format error; the address check
// agrees with the address pattern (whose end anchor also matches before one final line feed).
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "common/ui/util.h"

namespace Fuzz {

inline bool Color(const uint8_t* data, size_t size) {
    using Common::UI::Util;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const Engine::Color c = Util::StrToColorRGBA(text);
        for (float v : {c.r, c.g, c.b, c.a})
            if (!(v >= 0 && v <= 1)) return false;
    } catch (const Common::UI::ColorFormatError&) {}
    if (size <= 64) {
        static const std::regex pattern(R"(^((2[0-4]\d|25[0-5]|[01]?\d\d?)\.){3}(2[0-4]\d|25[0-5]|[01]?\d\d?)$)");
        std::string body = text;
        if (!body.empty() && body.back() == '\n') body.pop_back();
        if (Util::IsIP(text) != std::regex_match(body, pattern)) return false;
    }
    return true;
}

}  // namespace Fuzz
