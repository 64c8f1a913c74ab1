#pragma once
// A decoded picture: 8-bit RGBA pixels, rows top to bottom. The renderer turns it into a texture.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Engine {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes PNG (and whatever else SDL_image reads) from memory; none when the bytes are no picture.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);

}  // namespace Engine
