#pragma once
// The pictures of the game, each drawn from its catalogue entry alone, so a run is deterministic.
#include <string>
#include <utility>
#include <vector>

#include "tools/art/catalogue.h"
#include "tools/art/raster.h"

namespace Art {

constexpr int kElementSize = 128;
constexpr int kIconSize = 128;
constexpr int kCharacterWidth = 400;
constexpr int kCharacterHeight = 800;

// A board piece: the picture on the cell style, with one pip per level of its chain.
Image ComposeElement(const Image& picture, int level, int levels);
// A generator: its container with a round badge of what it gives, and no level marks.
Image ComposeGenerator(const Image& container, const Image& badge);
// A wardrobe button's picture on a frame tinted to match it.
Image ComposeIcon(const Image& picture, Rgba tint);
Rgba DominantColour(const Image& picture);

// The start screen's title card, with her (the body dressed in the default outfit) on it.
Image DrawSplash(const Image& look);

// Panels, buttons, board tiles and small symbols, by file name under UI/.
std::vector<std::pair<std::string, Image>> DrawInterface();

}  // namespace Art
