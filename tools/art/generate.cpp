/*
 * Reads the catalogues, settles which source draws each picture, composes it and writes it as PNG.
 * An element or icon with an emoji in the picture book belongs to the font run and a garment
 * without one to the figure run, so both ask Sources::Emoji the same question and must stay in
 * step. Each run builds its own Sources, gives a Writer a reference to its report, and records a
 * failed picture there before going on to the next. SavePreview reads finished PNGs back, so it
 * has to come after the runs that write them.
 */
#include "tools/art/generate.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string_view>

#include "tools/art/art.h"
#include "tools/art/figure.h"

namespace Art {
namespace {

namespace fs = std::filesystem;

struct Writer {
    fs::path out;
    // Refers to the report the run returns, so the counts land there directly; the Writer must not
    // outlive it.
    GenerateReport& report;

    // Only a picture that reached the disk is counted and listed; a refused name or a failed write
    // adds one error and leaves the counters alone.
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
        // An unchanged file still counts as written, so ten pictures with two new ones give
        // written 10 and changed 2.
        report.changed += changed ? 1 : 0;
        report.files.push_back(relative);
    }
};

struct Sources {
    Catalogue catalogue;
    PictureBook book;
    // Points into catalogue.clothing, so that list must not change after construction, and a
    // copied Sources would still point into the original. With a repeated id the last entry wins.
    std::map<int, const ClothingEntry*> clothing;  // by id

    // The catalogue must be declared before the book: members are initialised in declaration
    // order, and the book's reader is handed catalogue.problems.
    Sources(const fs::path& resources, const fs::path& pictures)
        : catalogue(ReadCatalogue(resources)), book(ReadPictureBook(pictures, catalogue.problems)) {
        for (auto& item : catalogue.clothing) clothing[item.id] = &item;
    }
    // Null means the picture book has no emoji under this name, which is how the runs tell a font
    // picture from a drawn one.
    const std::string* Emoji(const std::string& name) const {
        auto it = book.pictures.find(name);
        return it == book.pictures.end() ? nullptr : &it->second;
    }
    const ClothingEntry* Garment(int id) const {
        auto it = clothing.find(id);
        return it == clothing.end() ? nullptr : it->second;
    }
};

}  // namespace

GenerateReport GenerateFontArt(const fs::path& resources, const fs::path& pictures, const EmojiFont& font,
                               const fs::path& out) {
    GenerateReport report;
    const Sources src(resources, pictures);
    // Copied once both readers have run, so the list covers the catalogues and the picture book
    // alike.
    report.problems = src.catalogue.problems;
    Writer w{out, report};
    auto render = [&](const std::string& emoji, const std::string& what) -> std::optional<Image> {
        auto picture = font.Render(emoji);
        if (!picture) report.errors.push_back("the emoji font has no picture for " + what + " (\"" + emoji + "\")");
        return picture;
    };
    for (auto& chain : src.catalogue.chains) {
        const int levels = static_cast<int>(chain.elements.size());
        for (int i = 0; i < levels; ++i) {
            const ElementEntry& e = chain.elements[static_cast<size_t>(i)];
            const std::string* emoji = src.Emoji(e.res);
            if (!emoji) {
                // An element that is also a garment is no error here: GenerateFigureArt looks for
                // its picture by the same id. Only an element with neither source is reported.
                if (!src.Garment(e.id))
                    report.errors.push_back("element " + std::to_string(e.id) + " (\"" + e.res +
                                            "\") has no emoji in pictures.json and no drawing of ours");
                continue;
            }
            // Levels count from 1, so a chain of three passes 1, 2 and 3, each with a total of 3.
            if (auto picture = render(*emoji, "element \"" + e.res + "\""))
                w.Put("Elements", e.res, ComposeElement(*picture, i + 1, levels));
        }
    }
    for (auto& g : src.catalogue.generators) {
        const std::string* emoji = src.Emoji(g.element.res);
        auto badge = src.book.badges.find(g.element.res);
        if (!emoji || badge == src.book.badges.end()) {
            report.errors.push_back("generator \"" + g.element.res + "\" needs a picture and a badge in pictures.json");
            continue;
        }
        auto container = render(*emoji, "generator \"" + g.element.res + "\"");
        auto mark = render(badge->second, "the badge of \"" + g.element.res + "\"");
        // Both pictures are rendered before this test, so a generator lacking both gets two errors
        // in one run. Half a generator is not written.
        if (container && mark) w.Put("Elements", g.element.res, ComposeGenerator(*container, *mark));
    }
    // Icons without an emoji are passed over without an error, because the figure run makes them
    // from the garment drawings.
    for (auto& item : src.catalogue.clothing)
        if (const std::string* emoji = src.Emoji(item.icon))
            if (auto picture = render(*emoji, "icon \"" + item.icon + "\""))
                w.Put("Icons", item.icon, ComposeIcon(*picture, DominantColour(*picture)));
    return report;
}

GenerateReport GenerateOwnArt(const fs::path& resources, const fs::path& pictures, const fs::path& out) {
    GenerateReport report;
    // Read only for the problems it reports; the interface pictures take nothing from the
    // catalogue.
    const Sources src(resources, pictures);
    report.problems = src.catalogue.problems;
    Writer w{out, report};
    for (auto& [name, image] : DrawInterface()) w.Put("UI", name, image);
    return report;
}

// Without a body there is no look at all, but a layer that fails is only added to the errors and
// the rest are still stacked. The order of `ids` does not matter, since the part loop sets the
// stacking.
static std::optional<Image> DressedLook(const Catalogue& catalogue, const Figure& figure, const std::vector<int>& ids,
                                        std::vector<std::string>& errors) {
    std::string error;
    auto look = figure.Body(error);
    if (!look) {
        errors.push_back(error);
        return std::nullopt;
    }
    // Stacked as the makeover screen stacks them: shoes under trousers, under tops, under hair.
    for (const char* part : {"shoes", "down", "up", "hair"})
        for (auto& item : catalogue.clothing)
            if (item.type == part && std::find(ids.begin(), ids.end(), item.id) != ids.end()) {
                if (auto layer = figure.Layer(item, error))
                    look->Blit(*layer, 0, 0);
                else
                    errors.push_back(error);
            }
    return look;
}

GenerateReport GenerateFigureArt(const fs::path& resources, const fs::path& pictures, const fs::path& figureDir,
                                 const fs::path& out) {
    GenerateReport report;
    const Sources src(resources, pictures);
    report.problems = src.catalogue.problems;
    Writer w{out, report};
    const Figure figure(figureDir);
    std::string error;
    if (auto body = figure.Body(error))
        w.Put("Character", "body", *body);
    else
        report.errors.push_back(error);
    std::map<int, Image> garments;  // the pictures of those the font cannot show, by id
    for (auto& item : src.catalogue.clothing) {
        // Tested before Layer and Put, which would each refuse the name too, so a bad path gives
        // one error and the item is dropped whole.
        if (!SafeName(item.path)) {
            report.errors.push_back("skipped clothing path \"" + item.path + "\": not a plain relative path");
            continue;
        }
        if (auto layer = figure.Layer(item, error)) {
            w.Put("Character", item.path, *layer);
        } else {
            report.errors.push_back(error);
            // A drawing that failed once would fail again in Garment, so the icon is skipped
            // rather than reported twice.
            continue;
        }
        if (src.Emoji(item.icon)) continue;
        if (auto garment = figure.Garment(item, error)) {
            w.Put("Icons", item.icon, ComposeIcon(*garment, DominantColour(*garment)));
            // Moved only after the icon has been composed from it. The board pictures below need
            // the bare garment, not the finished icon.
            garments.emplace(item.id, std::move(*garment));
        } else {
            report.errors.push_back(error);
        }
    }
    // A garment at the end of a chain that the font cannot show is our own drawing on the board too.
    for (auto& chain : src.catalogue.chains) {
        const int levels = static_cast<int>(chain.elements.size());
        for (int i = 0; i < levels; ++i) {
            const ElementEntry& e = chain.elements[static_cast<size_t>(i)];
            if (src.Emoji(e.res)) continue;
            // Not found means the element is no garment or its drawing failed; the first case is
            // reported by the font run, the second was reported above.
            if (auto it = garments.find(e.id); it != garments.end())
                w.Put("Elements", e.res, ComposeElement(it->second, i + 1, levels));
        }
    }
    // The title card shows her in the default outfit (what cannot be drawn is reported above).
    std::vector<std::string> said;
    // This is none only when the body failed; with a missing layer the card is still drawn.
    if (auto look = DressedLook(src.catalogue, figure, {10001, 10002, 10003, 10004}, said))
        w.Put("UI", "splash", DrawSplash(*look));
    return report;
}

bool SavePreview(const fs::path& resources, const fs::path& figureDir, const std::vector<fs::path>& drawn,
                 const fs::path& sheetFile) {
    const Catalogue catalogue = ReadCatalogue(resources);
    // Tries the folders in order, so a fresh picture in an earlier one hides an older copy in a
    // later one.
    auto load = [&](const fs::path& relative) -> std::optional<Image> {
        for (auto& dir : drawn)
            if (auto img = ReadPng((dir / relative).string())) return img;
        return std::nullopt;
    };
    // One row per chain (its generator's row first), then a row of icons per body part.
    std::vector<std::vector<Image>> rows;
    std::vector<Image> row;
    // A picture that cannot be loaded leaves no gap: the following ones move left, so a column in
    // the sheet need not match a level.
    for (auto& g : catalogue.generators)
        if (auto img = load(fs::path("Elements") / (g.element.res + ".png"))) row.push_back(*img);
    rows.push_back(std::move(row));
    for (auto& chain : catalogue.chains) {
        // The row was moved from just before; clear() puts it back into a known empty state for
        // reuse.
        row.clear();
        for (auto& e : chain.elements)
            if (auto img = load(fs::path("Elements") / (e.res + ".png"))) row.push_back(*img);
        rows.push_back(std::move(row));
    }
    for (const char* part : {"hair", "up", "down", "shoes"}) {
        row.clear();
        for (auto& item : catalogue.clothing)
            if (item.type == part)
                if (auto img = load(fs::path("Icons") / (item.icon + ".png"))) row.push_back(*img);
        rows.push_back(std::move(row));
    }
    constexpr int kCell = 136;
    // Starts at 1 so that the page keeps a width even when no picture was loaded.
    size_t columns = 1;
    for (auto& r : rows) columns = std::max(columns, r.size());
    Image page(kCell * static_cast<int>(columns), kCell * static_cast<int>(rows.size()));
    page.Fill(RoundRect(0, 0, static_cast<float>(page.width()), static_cast<float>(page.height()), 0),
              Solid(Hex(0xFFF3E6)));
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            page.Blit(rows[j][i], static_cast<int>(i) * kCell + 4, static_cast<int>(j) * kCell + 4);

    // The body dressed in each part's first, second, ... item, stacked as the game stacks them.
    int outfits = 1;
    std::map<std::string, int> perPart;
    // The part with the most items sets the number of outfits: three hairstyles and two tops give
    // 3.
    for (auto& item : catalogue.clothing) outfits = std::max(outfits, ++perPart[item.type]);
    Image looks(kCharacterWidth / 2 * outfits, kCharacterHeight / 2);
    looks.Fill(RoundRect(0, 0, static_cast<float>(looks.width()), static_cast<float>(looks.height()), 0),
               Solid(Hex(0xFFF3E6)));
    const Figure figure(figureDir);
    std::vector<std::string> errors;
    for (int k = 0; k < outfits; ++k) {
        std::vector<int> ids;
        for (const char* part : {"shoes", "down", "up", "hair"})
            for (auto& item : catalogue.clothing)
                if (item.type == part && item.variant == std::min(k, perPart[part] - 1)) ids.push_back(item.id);
        // Shrunk by 2, each 400 pixel frame fills a 200 pixel column, so k = 1 starts at x = 200.
        // Without a body the column stays plain background.
        if (auto look = DressedLook(catalogue, figure, ids, errors)) looks.Blit(*look, k * kCharacterWidth / 2, 0, 2);
    }
    fs::path looksFile = sheetFile;
    // Turns "sheet.png" into "sheet.outfits.png", next to the first sheet.
    looksFile.replace_extension(".outfits.png");
    bool changed = false;
    // If the first sheet cannot be written, the second is not attempted.
    return WritePngIfChanged(page, sheetFile.string(), changed) &&
           WritePngIfChanged(looks, looksFile.string(), changed);
}

}  // namespace Art
