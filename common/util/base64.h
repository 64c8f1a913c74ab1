#pragma once
// Standard Base64 (RFC 4648: '+', '/', '=' padding, no line breaks) and UTF-8 clean-up.
// Header-only: the storage and network libraries use the codec without the interface toolkit.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Common::Util {

struct Base64FormatError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

namespace Base64Detail {
inline constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, 64 for '=', 65 for white space, 255 for anything else.
inline constexpr std::array<uint8_t, 256> kDecode = [] {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = 255;
    for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = uint8_t(i);
    t['='] = 64;
    t[' '] = t['\t'] = t['\r'] = t['\n'] = 65;
    return t;
}();
}  // namespace Base64Detail

inline std::string Base64Encode(std::string_view bytes) {
    using Base64Detail::kAlphabet;
    std::string out;
    out.resize((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t whole = bytes.size() / 3 * 3;
    char* o = out.data();
    for (size_t i = 0; i < whole; i += 3) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
        o += 4;
    }
    const size_t rest = bytes.size() - whole;
    if (rest) {
        uint32_t v = uint32_t(in[whole]) << 16;
        if (rest == 2) v |= uint32_t(in[whole + 1]) << 8;
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

// White space between characters is skipped; what is left must be whole groups of four with at
// most two '=' closing the last one. Unused low bits of the last group are not checked.
inline std::string Base64Decode(std::string_view text) {
    using Base64Detail::kDecode;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;    // characters in the current group
    int padding = 0;  // '=' seen; nothing but white space and '=' may follow one
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t code = kDecode[uint8_t(text[i])];
        if (code == 65) continue;
        if (code == 255) throw Base64FormatError("not a Base64 character at offset " + std::to_string(i));
        if (code == 64) {
            if (count < 2) throw Base64FormatError("misplaced '=' at offset " + std::to_string(i));
            ++padding;
            ++count;
            if (count == 4) {
                if (padding == 2) {
                    out.push_back(char(group >> 4));
                } else {
                    out.push_back(char(group >> 10));
                    out.push_back(char(group >> 2));
                }
                count = 0;
                group = 0;
            }
            continue;
        }
        if (padding) throw Base64FormatError("data after '=' padding at offset " + std::to_string(i));
        group = (group << 6 | code) & 0xFFFFFF;
        if (++count == 4) {
            out.push_back(char(group >> 16));
            out.push_back(char(group >> 8));
            out.push_back(char(group));
            count = 0;
            group = 0;
        }
    }
    if (count != 0) throw Base64FormatError("Base64 text is not a whole number of 4-character groups");
    return out;
}

// Replaces every ill-formed UTF-8 sequence with U+FFFD (one per maximal invalid subpart), as a
// decoder of bytes into text does.
inline std::string Utf8Sanitize(std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            out.push_back(char(c));
            ++i;
            continue;
        }
        int len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j < size_t(len) && i + j < n; ++j) {
            const uint8_t t = s[i + j];
            const uint8_t l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xBF;
            if (t < l || t > h) break;
        }
        if (j == size_t(len)) {
            out.append(bytes.substr(i, j));
        } else {
            out += kReplacement;
        }
        i += j;
    }
    return out;
}

}  // namespace Common::Util
