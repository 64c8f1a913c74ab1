#pragma once
// The pictures of the game, each drawn from its catalogue entry alone, so a run is deterministic.
#include <string>
#include <utility>
#include <vector>

#include "tools/art/catalogue.h"
#include "tools/art/raster.h"

namespace Art {

// One colour family per chain: the family's own shades and the motif its elements share.
struct Family {
    Rgba base, light, dark;
    std::string motif;
};
// Gives every chain its own family, preferring the one its names suggest ("denim" is indigo).
void AssignFamilies(Catalogue& catalogue);
Family FamilyFor(int index, const Chain* chain = nullptr);

constexpr int kElementSize = 128;
constexpr int kIconSize = 128;
constexpr int kCharacterWidth = 400;
constexpr int kCharacterHeight = 800;

Image DrawElement(const Chain& chain, size_t index);
Image DrawGenerator(const Generator& generator, const Catalogue& catalogue);

Rgba ClothingColour(const ClothingEntry& item, const Catalogue& catalogue);
Image DrawCharacterBody();
Image DrawClothingLayer(const ClothingEntry& item, const Catalogue& catalogue);
Image DrawClothingIcon(const ClothingEntry& item, const Catalogue& catalogue);

// The start screen's title card, with the character in her default outfit.
Image DrawSplash(const Catalogue& catalogue);

// Panels, buttons, board tiles and small symbols, by file name under UI/.
std::vector<std::pair<std::string, Image>> DrawInterface();

}  // namespace Art
