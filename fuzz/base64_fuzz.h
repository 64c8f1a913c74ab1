#pragma once
// Encoding then decoding gives the bytes back; decoding any text fails cleanly or gives bytes that
// round-trip; UTF-8 clean-up is idempotent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/util/base64.h"

namespace Fuzz {

inline bool Base64(const uint8_t* data, size_t size) {
    using namespace Common::Util;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string encoded = Base64Encode(bytes);
    if (encoded.size() != (size + 2) / 3 * 4 || Base64Decode(encoded) != bytes) return false;
    try {
        const std::string decoded = Base64Decode(bytes);
        if (Base64Decode(Base64Encode(decoded)) != decoded) return false;
    } catch (const Base64FormatError&) {}
    const std::string clean = Utf8Sanitize(bytes);
    return Utf8Sanitize(clean) == clean;
}

}  // namespace Fuzz
