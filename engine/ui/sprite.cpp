/*
 * Finds a sprite's PNG, reads its size from the first 24 bytes without decoding any pixels, and
 * hands Resources a loader that builds the Sprite from that. A file that cannot be located yields
 * null silently, while one with an unusable header is also logged.
 */
#include "engine/ui/sprite.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace Engine {

bool Sprite::ReadPngSize(const std::string& file, int& width, int& height) {
    // Signature (8), IHDR length (4), "IHDR" (4), width (4, big-endian), height (4).
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> h{};
    // A file shorter than 24 bytes fails here; on every failure width and height keep their old
    // values.
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return false;
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (size_t i = 0; i < kSignature.size(); ++i)
        if (h[i] != kSignature[i]) return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return false;
    auto be32 = [&](size_t at) {
        // The bytes are widened before shifting, since a high byte shifted by 24 could overflow a
        // signed int. Bytes 0, 0, 1, 0 give 256.
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | uint32_t(h[at + 3]);
    };
    const uint32_t w = be32(16), hh = be32(20);
    // Up to 2^24 the sizes fit an int, and a float holds each of them exactly, which the sprite's
    // rect relies on.
    if (w == 0 || hh == 0 || w > (1u << 24) || hh > (1u << 24)) return false;
    width = int(w);
    height = int(hh);
    return true;
}

bool Sprite::RegisterLoader() {
    static const bool once = [] {
        Resources::RegisterLoader<Sprite>([](const std::string& path) -> std::shared_ptr<Sprite> {
            auto file = Resources::Locate(path, {".png"});
            if (!file) return nullptr;
            auto sprite = std::make_shared<Sprite>();
            if (!ReadPngSize(file->string(), sprite->textureWidth, sprite->textureHeight)) {
                Log::Error("sprite: " + file->string() + " is not a PNG picture");
                return nullptr;
            }
            sprite->path = path;
            sprite->file = file->string();
            sprite->rect = {0, 0, float(sprite->textureWidth), float(sprite->textureHeight)};
            return sprite;
        });
        return true;
    }();
    return once;
}

}  // namespace Engine
