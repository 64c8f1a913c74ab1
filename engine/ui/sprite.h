#pragma once
// A picture for the interface: a packaged PNG by resource path ("Elements/101") and the pixel
// rectangle of it that the sprite shows. Resources::Load<Sprite>("Elements/101") finds
// "Elements/101.png" and reads the picture's size from the PNG header; the pixels are the
// renderer's business.
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace Engine {

struct Sprite {
    std::string path;      // resource path without extension
    std::string file;      // the PNG on disk
    int textureWidth = 0;  // the whole picture, in pixels
    int textureHeight = 0;
    Rect rect;  // the part shown, in pixels from the lower-left corner

    Vec2 size() const { return {rect.width, rect.height}; }

    // Registers the loader with Resources (done once, before the first load).
    static bool RegisterLoader();
    // Reads width and height from a PNG file's header; false when it is not a PNG.
    static bool ReadPngSize(const std::string& file, int& width, int& height);
};

inline const bool kSpriteLoaderRegistered = Sprite::RegisterLoader();

}  // namespace Engine
