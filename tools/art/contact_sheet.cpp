#include "tools/art/contact_sheet.h"

#include <algorithm>

#include "tools/art/raster.h"

namespace Art {

bool SaveContactSheet(const std::vector<std::filesystem::path>& pictures, int columns, int height,
                      const std::filesystem::path& out, std::string& error) {
    constexpr int kGap = 16;
    columns = std::max(1, columns);
    std::vector<Image> scaled;
    for (const auto& file : pictures) {
        auto img = ReadPng(file.string());
        if (!img || img->height() <= 0) {
            error = "cannot read " + file.string();
            return false;
        }
        const int width = std::max(1, img->width() * height / img->height());
        scaled.push_back(Resized(*img, width, height));
    }
    const int rows = (static_cast<int>(scaled.size()) + columns - 1) / columns;
    int pageWidth = kGap;
    for (int r = 0; r < rows; ++r) {
        int w = kGap;
        for (int c = 0; c < columns && r * columns + c < static_cast<int>(scaled.size()); ++c)
            w += scaled[static_cast<size_t>(r * columns + c)].width() + kGap;
        pageWidth = std::max(pageWidth, w);
    }
    Image page(pageWidth, kGap + rows * (height + kGap));
    page.Fill(RoundRect(0, 0, static_cast<float>(page.width()), static_cast<float>(page.height()), 0),
              Solid(Hex(0x3A2F3F)));
    for (int r = 0; r < rows; ++r) {
        int x = kGap;
        for (int c = 0; c < columns && r * columns + c < static_cast<int>(scaled.size()); ++c) {
            const Image& img = scaled[static_cast<size_t>(r * columns + c)];
            page.Blit(img, x, kGap + r * (height + kGap));
            x += img.width() + kGap;
        }
    }
    bool changed = false;
    if (!WritePngIfChanged(page, out.string(), changed)) {
        error = "cannot write " + out.string();
        return false;
    }
    return true;
}

}  // namespace Art
