#pragma once
// Her and her garment layers, drawn by hand as SVG under tools/figure: "body.svg", and one file per
// clothing item named after its path below the character ("Hair/ShortBob.svg"). Every file shares
// the body's 400 x 800 frame, so stacking the layers on the body dresses her.
#include <filesystem>
#include <optional>
#include <string>

#include "tools/art/catalogue.h"
#include "tools/art/raster.h"

namespace Art {

class Figure {
public:
    explicit Figure(std::filesystem::path dir) : mDir(std::move(dir)) {}

    const std::filesystem::path& dir() const { return mDir; }
    // The SVG an item is drawn from; empty when its path is not a plain relative name.
    std::filesystem::path SourceOf(const ClothingEntry& item) const;

    // None, with `error` naming the file, when a drawing is missing or broken.
    std::optional<Image> Body(std::string& error) const;
    std::optional<Image> Layer(const ClothingEntry& item, std::string& error) const;
    // The garment alone at twice the layer's scale, cut to its size: its picture where the emoji
    // font has none.
    std::optional<Image> Garment(const ClothingEntry& item, std::string& error) const;

private:
    std::filesystem::path mDir;
};

// Catalogue names become file names: nothing may climb out of the folder they are joined to.
bool SafeName(const std::string& name);

}  // namespace Art
