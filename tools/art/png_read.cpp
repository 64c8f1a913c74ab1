/*
 * Loads picture files through SDL_image and converts SDL surfaces of differing pixel formats into
 * the float Image the drawing code uses.
 */
#include <SDL_image.h>

#include "tools/art/raster.h"
#include "tools/art/sdl_handles.h"

namespace Art {

std::optional<Image> ReadPng(const std::string& file) {
    const UniqueSurface loaded(IMG_Load(file.c_str()));
    if (!loaded) return std::nullopt;
    return ImageOfSurface(loaded.get());
}

std::optional<Image> ImageOfSurface(SDL_Surface* surface) {
    // RGBA32 means the byte order R, G, B, A on every platform, which the indexing below relies
    // on.
    const UniqueSurface rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return std::nullopt;
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond width times 4.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* p = row + x * 4;
            // Fully clear pixels keep the image's initial transparent black.
            if (p[3]) img.Set(x, y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
        }
    }
    SDL_UnlockSurface(rgba.get());
    return img;
}

}  // namespace Art
