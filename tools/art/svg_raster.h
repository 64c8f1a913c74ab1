#pragma once
// Our own drawings of her and her garments are SVG files; librsvg turns them into pictures.
#include <filesystem>
#include <optional>
#include <string>

#include "tools/art/raster.h"

namespace Art {

// The whole SVG document scaled to `width` x `height` pixels; none, with `error` saying which file
// failed and why, when it cannot be read or drawn.
std::optional<Image> RenderSvg(const std::filesystem::path& file, int width, int height, std::string& error);

}  // namespace Art
