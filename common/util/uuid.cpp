/*
 * Builds an identifier by drawing four 32-bit values from std::random_device, stamping the version
 * and variant bits over them, and writing each byte as two digits.
 */
#include "common/util/uuid.h"

#include <cstdint>
#include <random>

namespace Common::Util {

std::string NewUuid() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const uint32_t v = device();
        for (int j = 0; j < 4; ++j) bytes[i + j] = uint8_t(v >> (8 * j));
    }
    // The low four bits stay random: 0xAB becomes 0x4B, so the 13th digit is 4.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string out;
    out.reserve(32);
    for (uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

}  // namespace Common::Util
