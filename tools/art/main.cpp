// atelier_art: draws every picture of the game from the JSON catalogues into resources/.
//   atelier_art --resources DIR [--out DIR]
// Output is deterministic and a file is rewritten only when its bytes change.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/art/art.h"

namespace {

namespace fs = std::filesystem;

// Catalogue names become file names: nothing may climb out of the output folder.
bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    for (auto& part : fs::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

struct Writer {
    fs::path out;
    int written = 0, changed = 0, failed = 0;

    void Put(const std::string& folder, const std::string& name, const Art::Image& image) {
        if (!SafeName(name)) {
            std::cerr << "atelier_art: skipped picture name \"" << name << "\" in " << folder << ": not a plain relative path\n";
            ++failed;
            return;
        }
        const fs::path file = out / folder / (name + ".png");
        bool didChange = false;
        if (!Art::WritePngIfChanged(image, file.string(), didChange)) {
            std::cerr << "atelier_art: cannot write " << file.string() << "\n";
            ++failed;
            return;
        }
        ++written;
        changed += didChange ? 1 : 0;
        if (folder != "UI" || image.width() <= 160) sheet.push_back(image);
    }

    // Every small picture on one sheet, for a look at the whole set at once.
    bool SavePreview(const fs::path& file) const {
        constexpr int kCell = 136, kColumns = 10;
        const int rows = static_cast<int>((sheet.size() + kColumns - 1) / kColumns);
        Art::Image page(kCell * kColumns, kCell * std::max(rows, 1));
        page.Fill(Art::RoundRect(0, 0, kCell * kColumns, kCell * rows, 0), Art::Solid(Art::Hex(0xF4F1EC)));
        for (size_t i = 0; i < sheet.size(); ++i) {
            const auto& img = sheet[i];
            const int shrink = std::max(1, std::max(img.width(), img.height()) / (kCell - 8) + (std::max(img.width(), img.height()) % (kCell - 8) ? 1 : 0));
            const int x = static_cast<int>(i % kColumns) * kCell + (kCell - img.width() / shrink) / 2;
            const int y = static_cast<int>(i / kColumns) * kCell + (kCell - img.height() / shrink) / 2;
            page.Blit(img, x, y, shrink);
        }
        bool changed = false;
        return Art::WritePngIfChanged(page, file.string(), changed);
    }
    std::vector<Art::Image> sheet;
};

// The body dressed in the first, second, ... item of every part, stacked as the game stacks them.
bool SaveOutfits(const Art::Catalogue& catalogue, fs::path file) {
    constexpr int kOutfits = 5;
    Art::Image page(Art::kCharacterWidth / 2 * kOutfits, Art::kCharacterHeight / 2);
    page.Fill(Art::RoundRect(0, 0, static_cast<float>(page.width()), static_cast<float>(page.height()), 0), Art::Solid(Art::Hex(0xF4F1EC)));
    for (int k = 0; k < kOutfits; ++k) {
        Art::Image look = Art::DrawCharacterBody();
        for (const char* part : {"down", "shoes", "up", "hair"})
            for (auto& item : catalogue.clothing)
                if (item.type == part && item.variant == k) look.Blit(Art::DrawClothingLayer(item, catalogue), 0, 0);
        page.Blit(look, k * Art::kCharacterWidth / 2, 0, 2);
    }
    bool changed = false;
    file.replace_extension(".outfits.png");
    return Art::WritePngIfChanged(page, file.string(), changed);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path resources, out, preview;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--resources") && i + 1 < argc) resources = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
        else if (!std::strcmp(argv[i], "--preview") && i + 1 < argc) preview = argv[++i];
        else {
            std::cerr << "usage: atelier_art --resources DIR [--out DIR] [--preview SHEET.png]\n";
            return 2;
        }
    }
    if (resources.empty()) {
        std::cerr << "usage: atelier_art --resources DIR [--out DIR] [--preview SHEET.png]\n";
        return 2;
    }
    if (out.empty()) out = resources;

    Art::Catalogue catalogue = Art::ReadCatalogue(resources);
    Art::AssignFamilies(catalogue);
    for (auto& problem : catalogue.problems) std::cerr << "atelier_art: " << problem << "\n";

    Writer w{out};
    for (auto& [name, image] : Art::DrawInterface()) w.Put("UI", name, image);
    for (auto& chain : catalogue.chains)
        for (size_t i = 0; i < chain.elements.size(); ++i) w.Put("Elements", chain.elements[i].res, Art::DrawElement(chain, i));
    for (auto& g : catalogue.generators) w.Put("Elements", g.element.res, Art::DrawGenerator(g, catalogue));
    w.Put("Character", "body", Art::DrawCharacterBody());
    for (auto& item : catalogue.clothing) {
        w.Put("Character", item.path, Art::DrawClothingLayer(item, catalogue));
        w.Put("Icons", item.icon, Art::DrawClothingIcon(item, catalogue));
    }
    if (!preview.empty() && (!w.SavePreview(preview) || !SaveOutfits(catalogue, preview))) ++w.failed;
    std::cout << "atelier_art: " << w.written << " pictures, " << w.changed << " rewritten";
    if (w.failed) std::cout << ", " << w.failed << " failed";
    std::cout << "\n";
    return w.failed ? 1 : 0;
}
