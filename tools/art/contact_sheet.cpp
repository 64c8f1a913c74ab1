/*
 * Reads and scales all pictures before it makes the page, because the page is as wide as its
 * widest row, then pastes them row by row from the left and writes the PNG. The first unreadable
 * picture ends the call before anything is written.
 */
#include "tools/art/contact_sheet.h"

#include <algorithm>

#include "tools/art/raster.h"

namespace Art {

bool SaveContactSheet(const std::vector<std::vector<std::filesystem::path>>& rows, int height,
                      const std::filesystem::path& out, std::string& error) {
    constexpr int kGap = 16;
    std::vector<std::vector<Image>> scaled;
    int pageWidth = kGap;
    for (const auto& row : rows) {
        scaled.emplace_back();
        int width = kGap;
        for (const auto& file : row) {
            auto img = ReadPng(file.string());
            if (!img || img->height() <= 0) {
                error = "cannot read " + file.string();
                return false;
            }
            // Integer arithmetic rounds the width down: 160 by 90 at height 80 becomes 142 wide. A
            // very narrow picture keeps at least one column.
            scaled.back().push_back(Resized(*img, std::max(1, img->width() * height / img->height()), height));
            width += scaled.back().back().width() + kGap;
        }
        pageWidth = std::max(pageWidth, width);
    }
    // One gap above each row and one below the last: two rows of 80 give 16 + 2 * 96 = 208.
    Image page(pageWidth, kGap + static_cast<int>(scaled.size()) * (height + kGap));
    page.Fill(RoundRect(0, 0, static_cast<float>(page.width()), static_cast<float>(page.height()), 0),
              Solid(Hex(0x3A2F3F)));
    for (size_t r = 0; r < scaled.size(); ++r) {
        int x = kGap;
        for (const Image& img : scaled[r]) {
            page.Blit(img, x, kGap + static_cast<int>(r) * (height + kGap));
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
