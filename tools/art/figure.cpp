/*
 * Maps a clothing entry's path to an SVG below the drawings folder and rasterises it with
 * RenderSvg. Body and Layer render at one frame size, so a layer fits the body at 0, 0, while
 * Garment doubles the size and trims the position away. SourceOf signals a refused name with an
 * empty path, which both item methods must test first.
 */
#include "tools/art/figure.h"

#include <algorithm>
#include <string_view>

#include "tools/art/art.h"
#include "tools/art/svg_raster.h"

namespace Art {

namespace fs = std::filesystem;

bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Checks each part between slashes: "Hair/.." yields "Hair", then "..", which is refused,
    // while "a..b" passes. Without a further slash, end is clamped to the size and the loop stops.
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = std::string_view(name).substr(start, end - start);
        if (part == ".." || part == ".") return false;
        start = end + 1;
    }
    return true;
}

fs::path Figure::SourceOf(const ClothingEntry& item) const {
    if (!SafeName(item.path)) return {};
    return mDir / (item.path + ".svg");
}

std::optional<Image> Figure::Body(std::string& error) const {
    return RenderSvg(mDir / "body.svg", kCharacterWidth, kCharacterHeight, error);
}

std::optional<Image> Figure::Layer(const ClothingEntry& item, std::string& error) const {
    const fs::path file = SourceOf(item);
    if (file.empty()) {
        error = "clothing path \"" + item.path + "\" is not a plain relative path";
        return std::nullopt;
    }
    return RenderSvg(file, kCharacterWidth, kCharacterHeight, error);
}

std::optional<Image> Figure::Garment(const ClothingEntry& item, std::string& error) const {
    const fs::path file = SourceOf(item);
    if (file.empty()) {
        error = "clothing path \"" + item.path + "\" is not a plain relative path";
        return std::nullopt;
    }
    auto img = RenderSvg(file, kCharacterWidth * 2, kCharacterHeight * 2, error);
    if (!img) return std::nullopt;
    return Trimmed(*img);
}

}  // namespace Art
