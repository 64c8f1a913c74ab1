/*
 * Turns an encoded image in memory into tightly packed RGBA bytes by way of two SDL surfaces, the
 * one loaded and its converted copy. Each step that fails gives an empty result.
 */
#include "engine/web/picture.h"

#include <SDL_image.h>

#include <cstring>

#include "engine/render/sdl_handles.h"

namespace Engine {

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return std::nullopt;
    const UniqueSurface loaded(IMG_Load_RW(rw, 1));  // closes `rw` whatever it reads
    if (!loaded) return std::nullopt;
    const UniqueSurface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return std::nullopt;

    Picture picture;
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    const size_t row = size_t(rgba->w) * 4;
    // Copied row by row because a surface's pitch may be larger than width * 4, while Picture has
    // no padding between rows.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(picture.rgba.data() + row * size_t(y), src + size_t(rgba->pitch) * size_t(y), row);
    SDL_UnlockSurface(rgba.get());
    return picture;
}

}  // namespace Engine
