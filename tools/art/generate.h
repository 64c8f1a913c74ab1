#pragma once
// One run of the generator over the catalogues under `resources`. The pictures fall in three sets:
// those made from the emoji font and those rasterised from our SVG drawings of her, which the build
// writes into its own resources folder, and the interface drawn in code, checked in under
// resources/ and only rewritten on request.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/catalogue.h"
#include "tools/art/emoji_font.h"

namespace Art {

struct GenerateReport {
    int written = 0;                           // pictures that are now on disk as drawn
    int changed = 0;                           // of those, files whose bytes changed
    std::vector<std::string> errors;           // unsafe names, write failures, pictures nobody can draw
    std::vector<std::string> problems;         // missing or unreadable catalogues
    std::vector<std::filesystem::path> files;  // every picture, relative to `out`
};

// Every element, generator and icon that `pictures` (tools/art/pictures.json) gives an emoji.
GenerateReport GenerateFontArt(const std::filesystem::path& resources, const std::filesystem::path& pictures,
                               const EmojiFont& font, const std::filesystem::path& out);

// The interface, drawn in code: checked in under resources/UI and redrawn on request.
GenerateReport GenerateOwnArt(const std::filesystem::path& resources, const std::filesystem::path& pictures,
                              const std::filesystem::path& out);

// Her and her garment layers rasterised from the SVG drawings in `figure` (tools/figure), the
// pictures of the garments the font has none for, and the title card with her on it: build output,
// like the font's pictures.
GenerateReport GenerateFigureArt(const std::filesystem::path& resources, const std::filesystem::path& pictures,
                                 const std::filesystem::path& figure, const std::filesystem::path& out);

// A contact sheet of every board piece and icon, and one of the character in each outfit, for a
// look at the whole set; pictures are read from `drawn` (the output folders, first match wins).
bool SavePreview(const std::filesystem::path& resources, const std::filesystem::path& figure,
                 const std::vector<std::filesystem::path>& drawn, const std::filesystem::path& sheet);

}  // namespace Art
