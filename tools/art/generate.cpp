#include "tools/art/generate.h"

#include <algorithm>

#include "tools/art/art.h"

namespace Art {
namespace {

namespace fs = std::filesystem;

// Catalogue names become file names: nothing may climb out of the output folder.
bool SafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    for (auto& part : fs::path(name))
        if (part == ".." || part == ".") return false;
    return true;
}

struct Writer {
    fs::path out;
    GenerateReport& report;

    void Put(const std::string& folder, const std::string& name, const Image& image) {
        if (!SafeName(name)) {
            report.errors.push_back("skipped picture name \"" + name + "\" in " + folder +
                                    ": not a plain relative path");
            return;
        }
        const fs::path relative = fs::path(folder) / (name + ".png");
        bool changed = false;
        if (!WritePngIfChanged(image, (out / relative).string(), changed)) {
            report.errors.push_back("cannot write " + (out / relative).string());
            return;
        }
        ++report.written;
        report.changed += changed ? 1 : 0;
        report.files.push_back(relative);
    }
};

Catalogue Load(const fs::path& resources) {
    Catalogue catalogue = ReadCatalogue(resources);
    AssignFamilies(catalogue);
    return catalogue;
}

bool Save(const Image& image, const fs::path& file) {
    bool changed = false;
    return WritePngIfChanged(image, file.string(), changed);
}

}  // namespace

GenerateReport Generate(const fs::path& resources, const fs::path& out) {
    GenerateReport report;
    const Catalogue catalogue = Load(resources);
    report.problems = catalogue.problems;
    Writer w{out, report};
    for (auto& [name, image] : DrawInterface()) w.Put("UI", name, image);
    for (auto& chain : catalogue.chains)
        for (size_t i = 0; i < chain.elements.size(); ++i)
            w.Put("Elements", chain.elements[i].res, DrawElement(chain, i));
    for (auto& g : catalogue.generators) w.Put("Elements", g.element.res, DrawGenerator(g, catalogue));
    w.Put("Character", "body", DrawCharacterBody());
    w.Put("UI", "splash", DrawSplash(catalogue));
    for (auto& item : catalogue.clothing) {
        w.Put("Character", item.path, DrawClothingLayer(item, catalogue));
        w.Put("Icons", item.icon, DrawClothingIcon(item, catalogue));
    }
    return report;
}

bool SavePreview(const fs::path& resources, const fs::path& sheetFile) {
    const Catalogue catalogue = Load(resources);
    std::vector<Image> sheet;
    for (auto& [name, image] : DrawInterface())
        if (image.width() <= 160) sheet.push_back(image);
    for (auto& chain : catalogue.chains)
        for (size_t i = 0; i < chain.elements.size(); ++i) sheet.push_back(DrawElement(chain, i));
    for (auto& g : catalogue.generators) sheet.push_back(DrawGenerator(g, catalogue));
    for (auto& item : catalogue.clothing) sheet.push_back(DrawClothingIcon(item, catalogue));

    constexpr int kCell = 136, kColumns = 10;
    const int rows = std::max(1, static_cast<int>((sheet.size() + kColumns - 1) / kColumns));
    Image page(kCell * kColumns, kCell * rows);
    page.Fill(RoundRect(0, 0, kCell * kColumns, static_cast<float>(kCell * rows), 0), Solid(Hex(0xF4F1EC)));
    for (size_t i = 0; i < sheet.size(); ++i) {
        const auto& img = sheet[i];
        const int x = static_cast<int>(i % kColumns) * kCell + (kCell - img.width()) / 2;
        const int y = static_cast<int>(i / kColumns) * kCell + (kCell - img.height()) / 2;
        page.Blit(img, x, y);
    }

    // The body dressed in the first, second, ... item of every part, stacked as the game stacks them.
    constexpr int kOutfits = 4;
    Image outfits(kCharacterWidth / 2 * kOutfits, kCharacterHeight / 2);
    outfits.Fill(RoundRect(0, 0, static_cast<float>(outfits.width()), static_cast<float>(outfits.height()), 0),
                 Solid(Hex(0xF4F1EC)));
    for (int k = 0; k < kOutfits; ++k) {
        Image look = DrawCharacterBody();
        for (const char* part : {"down", "shoes", "up", "hair"})
            for (auto& item : catalogue.clothing)
                if (item.type == part && item.variant == k) look.Blit(DrawClothingLayer(item, catalogue), 0, 0);
        outfits.Blit(look, k * kCharacterWidth / 2, 0, 2);
    }
    fs::path outfitsFile = sheetFile;
    outfitsFile.replace_extension(".outfits.png");
    return Save(page, sheetFile) && Save(outfits, outfitsFile);
}

}  // namespace Art
