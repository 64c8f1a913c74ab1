// The generated art: complete for the game's catalogues, made from the font where the font has a
// picture and from our SVG drawings of her, the interface checked in and current, and safe with
// whatever names a catalogue holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"
#include "tools/art/art.h"
#include "tools/art/contact_sheet.h"
#include "tools/art/figure.h"
#include "tools/art/generate.h"

namespace {

namespace fs = std::filesystem;
const fs::path kResources = TestSupport::ResourcesDir();
const fs::path kPictures = fs::path(TestSupport::SourceDir()) / "tools/art/pictures.json";
const fs::path kFigure = fs::path(TestSupport::SourceDir()) / "tools/figure";

// A file that cannot be opened gives an empty string instead of an error, so a comparison with a
// drawn picture fails as a difference, and ReadJson throws because empty text does not parse.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json ReadJson(const fs::path& file) { return nlohmann::json::parse(Bytes(file)); }

// The folders are made first because an ofstream creates none. The stream is a temporary that
// closes at the end of its statement, so the file is complete when a generator reads it.
void WriteJson(const fs::path& file, const nlohmann::json& j) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << j.dump();
}

// Each set is drawn at most once for the suite, and only when a test asks for it: into "font" and
// "figure" what the build draws, into "own" the interface checked in.
class GeneratedArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TestSupport::TempDir;
        std::string error;
        emoji = Art::EmojiFont::Open(ATELIER_EMOJI_FONT, error).release();
        ASSERT_NE(emoji, nullptr) << error;
    }
    // The reports are static and outlive the folder, so they are cleared with it. Otherwise a
    // repeated run in the same process would reuse reports on pictures drawn into the previous
    // folder and draw nothing into the new one.
    static void TearDownTestSuite() {
        delete emoji;
        delete dir;
        fontReport.reset();
        figureReport.reset();
        ownReport.reset();
    }
    // Calling this is also what puts the files under "font": a test that looks there must have
    // called it first. Later calls return the stored report without drawing again.
    static const Art::GenerateReport& FontArt() {
        if (!fontReport) fontReport = Art::GenerateFontArt(kResources, kPictures, *emoji, dir->path() / "font");
        return *fontReport;
    }
    static const Art::GenerateReport& FigureArt() {
        if (!figureReport)
            figureReport = Art::GenerateFigureArt(kResources, kPictures, kFigure, dir->path() / "figure");
        return *figureReport;
    }
    static const Art::GenerateReport& OwnArt() {
        if (!ownReport) ownReport = Art::GenerateOwnArt(kResources, kPictures, dir->path() / "own");
        return *ownReport;
    }
    // A picture as the game finds it: drawn by the build, else checked in (and kept current, see
    // the first test).
    static fs::path Drawn(const fs::path& relative) {
        // Both calls are made for the files they draw, not for their reports; a lookup before them
        // would find just the checked-in pictures.
        FontArt();
        FigureArt();
        for (const fs::path& root : {dir->path() / "font", dir->path() / "figure", kResources})
            if (fs::exists(root / relative)) return root / relative;
        // An empty path means that none of the three roots has the picture, which is why the tests
        // check empty() on the result.
        return {};
    }
    // ASSERT macros need a function that returns void, so an unreadable picture is recorded as a
    // non-fatal failure here and a 1 by 1 image is returned.
    static Art::Image Picture(const fs::path& relative) {
        auto img = Art::ReadPng(Drawn(relative).string());
        EXPECT_TRUE(img) << relative;
        return img ? *img : Art::Image(1, 1);
    }

    static inline TestSupport::TempDir* dir = nullptr;
    static inline Art::EmojiFont* emoji = nullptr;
    static inline std::optional<Art::GenerateReport> fontReport, figureReport, ownReport;
};

TEST_F(GeneratedArt, EveryPictureTheGameLoadsIsDrawnAndOnlyTheInterfaceIsCheckedIn) {
    for (auto* report : {&FontArt(), &FigureArt(), &OwnArt()}) {
        // The message after << is evaluated when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(report->errors.empty()) << report->errors.front();
        EXPECT_TRUE(report->problems.empty()) << report->problems.front();
    }
    // Whole files are compared, which works because encoding the same image twice gives the same
    // bytes, as the round-trip test below checks. A file missing from the resources reads as empty
    // and so differs too.
    for (auto& file : OwnArt().files)
        EXPECT_EQ(Bytes(kResources / file), Bytes(dir->path() / "own" / file))
            << file << " is missing or stale: run `cmake --build <dir> --target art_assets`";
    for (auto* report : {&FontArt(), &FigureArt()})
        for (auto& file : report->files)
            EXPECT_FALSE(fs::exists(kResources / file)) << file << " is drawn by the build: it is not checked in";
    EXPECT_FALSE(Drawn("UI/splash.png").empty());
    EXPECT_FALSE(Drawn("Character/body.png").empty());

    for (auto& e : ReadJson(kResources / "Configs" / "configs.json")["elements"])
        EXPECT_FALSE(Drawn(fs::path("Elements") / (e["res"].get<std::string>() + ".png")).empty()) << e;
    for (auto& c : ReadJson(kResources / "Configs" / "configs_makeover.json")["makeover"]) {
        EXPECT_FALSE(Drawn(fs::path("Icons") / (c["icon"].get<std::string>() + ".png")).empty()) << c;
        EXPECT_FALSE(Drawn(fs::path("Character") / (c["path"].get<std::string>() + ".png")).empty()) << c;
    }
}

// Alpha up to 0.05 counts as empty, so the faintest rim of a soft shadow does not read as a
// picture that was cut off.
bool Visible(const Art::Image& img, int x, int y) { return img.at(x, y).a > 0.05f; }

TEST_F(GeneratedArt, PiecesStayInsideTheirCellAndEveryLevelLooksDifferent) {
    const Art::Catalogue catalogue = Art::ReadCatalogue(kResources);
    // One index walks the top row and both side columns together, which relies on the cells being
    // square (kElementSize both ways). HasFailure looks at the whole test so far, so one cut-off
    // picture gives one message instead of one per pixel, and after any failure later pictures are
    // checked at index 0 alone.
    auto clearOfEdges = [](const Art::Image& img, const std::string& name) {
        for (int i = 0; i < img.width(); ++i) {
            EXPECT_FALSE(Visible(img, i, 0) || Visible(img, 0, i) || Visible(img, img.width() - 1, i))
                << name << " is cut off at an edge of its cell";
            if (HasFailure()) return;
        }
    };
    for (auto& chain : catalogue.chains) {
        // The set starts empty for each chain, so two chains may share a picture but two levels of
        // one chain may not.
        std::set<std::string> seen;
        for (auto& e : chain.elements) {
            const fs::path file = fs::path("Elements") / (e.res + ".png");
            clearOfEdges(Picture(file), e.name);
            EXPECT_TRUE(seen.insert(Bytes(Drawn(file))).second) << e.name << " looks like a lower level";
        }
    }
    // Generators wear no level marks: the pip row along the lower left stays empty.
    for (auto& g : catalogue.generators) {
        const Art::Image img = Picture(fs::path("Elements") / (g.element.res + ".png"));
        clearOfEdges(img, g.element.name);
        int marks = 0;
        // Row 118 is the centre line of the pips in LevelPips. The first is centred at x = 13.8
        // and each next one 10.5 further, so columns 8 to 71 span the first six. A filled pip is
        // 0xEC407A, with red about 0.93 and green 0.25, which passes both limits; its darker ring
        // and the white empty pips do not.
        for (int x = 8; x < 72; ++x) marks += img.at(x, 118).r > 0.8f && img.at(x, 118).g < 0.4f ? 1 : 0;
        EXPECT_EQ(marks, 0) << g.element.name;
    }
}

// The hue a player reads off a picture: the most common hue of its solid, coloured pixels.
float DominantHue(const Art::Image& img) {
    // 36 bins of 10 degrees each.
    std::array<float, 36> weight{};
    for (auto& p : img.pixels()) {
        const float mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b}), c = mx - mn;
        // Transparent, dark and greyish pixels are left out. The saturation limit also drops
        // pixels with c = 0, so the divisions by c in the next line are never by zero.
        if (p.a < 0.95f || mx < 0.2f || c / mx < 0.12f) continue;
        // The hue is counted in sixths of the circle. For 0x336699 blue is largest and c is 0.4,
        // so h = (0.2 - 0.4) / 0.4 + 4 = 3.5, or 210 degrees, bin 21. The red case can be
        // negative: -0.5 gives -30 degrees, which adding 360 turns into 330.
        float h = mx == p.r ? std::fmod((p.g - p.b) / c, 6.0f) : mx == p.g ? (p.b - p.r) / c + 2 : (p.r - p.g) / c + 4;
        weight[static_cast<size_t>(std::fmod(h * 60 + 360, 360.0f) / 10) % 36] += 1;
    }
    // The middle of the winning bin is returned, so bin 21 gives 215. If no pixel passed the
    // filter, all bins are zero, the first one wins and the result is 5.
    return static_cast<float>(std::max_element(weight.begin(), weight.end()) - weight.begin()) * 10 + 5;
}

TEST_F(GeneratedArt, WhatSheWearsHasTheColourOfWhatWasPacked) {
    const Art::Catalogue catalogue = Art::ReadCatalogue(kResources);
    std::vector<std::string> problems;
    const Art::PictureBook book = Art::ReadPictureBook(kPictures, problems);
    int compared = 0;
    for (auto& item : catalogue.clothing) {
        // A hair layer is mostly her hair; the headwear on it is checked by eye.
        if (item.type == "hair" || !book.pictures.count(item.icon)) continue;
        // The bare emoji is compared, not the finished wardrobe icon, because the tinted frame
        // from ComposeIcon would be counted in the hue.
        const auto icon = emoji->Render(book.pictures.at(item.icon));
        ASSERT_TRUE(icon) << item.icon;
        std::string error;
        const auto layer = Art::Figure(kFigure).Layer(item, error);
        ASSERT_TRUE(layer) << error;
        const float a = DominantHue(*icon), b = DominantHue(*layer);
        // Hues lie on a circle, so the shorter way round counts: 355 and 5 are 10 apart, not 350.
        // With bins of 10 degrees, the limit of 20 allows two bins of difference.
        EXPECT_LE(std::min(std::abs(a - b), 360 - std::abs(a - b)), 20) << item.name << ": hues " << a << " and " << b;
        ++compared;
    }
    // The loop skips items, so without this floor the test would pass even if nothing had been
    // compared.
    EXPECT_GE(compared, 9);
}

TEST_F(GeneratedArt, ClothingLayersShareTheCharacterFrameAndCoverTheirPart) {
    const Art::Catalogue catalogue = Art::ReadCatalogue(kResources);
    struct Band {
        const char* part;
        int y0, y1;  // rows the part must reach into
    };
    for (const Band band :
         {Band{"hair", 90, 140}, Band{"up", 280, 400}, Band{"down", 420, 520}, Band{"shoes", 730, 750}}) {
        for (auto& item : catalogue.clothing) {
            if (item.type != band.part) continue;
            std::string error;
            const auto drawn = Art::Figure(kFigure).Layer(item, error);
            ASSERT_TRUE(drawn) << error;
            const Art::Image& layer = *drawn;
            // The size is asserted before any pixel is read, because the bands below reach down to
            // row 749.
            ASSERT_EQ(layer.width(), Art::kCharacterWidth);
            ASSERT_EQ(layer.height(), Art::kCharacterHeight);
            float covered = 0;
            // Alpha is summed down the single column x = 180, and more than half the band must be
            // covered: for hair, rows 90 to 139 must add up to more than 25.
            for (int y = band.y0; y < band.y1; ++y) covered += layer.at(Art::kCharacterWidth / 2 - 20, y).a;
            EXPECT_GT(covered, (band.y1 - band.y0) * 0.5f) << item.name;
            EXPECT_EQ(layer.at(2, 2).a, 0) << item.name << " is not transparent around the character";
        }
    }
}

TEST_F(GeneratedArt, RerunRewritesNothingAndUnsafeNamesStayInside) {
    TestSupport::TempDir scratch;
    const fs::path resources = scratch.path() / "in", out = scratch.path() / "out";
    // The three elements form one chain, 1 to 2 to 3. From out/Elements the second name climbs two
    // folders, so written as it stands it would land at escaped.png in the scratch folder, the
    // path checked further down.
    WriteJson(resources / "Configs" / "configs.json",
              {{"elements",
                {{{"name", "Gem"}, {"id", 1}, {"next", 2}, {"res", "gem_1"}, {"level", 1}},
                 {{"name", "Gem"}, {"id", 2}, {"next", 3}, {"res", "../../escaped"}, {"level", 2}},
                 {{"name", "Mystery"}, {"id", 3}, {"next", -1}, {"res", "mystery"}, {"level", 3}}}}});
    WriteJson(
        resources / "Configs" / "configs_makeover.json",
        {{"makeover", {{{"name", "Bob"}, {"id", 10001}, {"type", "hair"}, {"path", "/tmp/abs"}, {"icon", "bob"}}}}});
    const fs::path pictures = scratch.path() / "pictures.json";
    // The climbing name gets an emoji as well, so a missing picture cannot be the reason it is
    // refused. "mystery" gets none.
    WriteJson(pictures, {{"pictures", {{"gem_1", "💎"}, {"../../escaped", "💍"}}}});

    const auto first = Art::GenerateFontArt(resources, pictures, *emoji, out);
    // The count is asserted before the list is indexed. The errors are expected in chain order,
    // the escaping name before the one without a picture.
    ASSERT_EQ(first.errors.size(), 2u);
    EXPECT_NE(first.errors[0].find("escaped"), std::string::npos);
    EXPECT_NE(first.errors[1].find("mystery"), std::string::npos) << "no emoji and no drawing of ours";
    EXPECT_TRUE(fs::exists(out / "Elements" / "gem_1.png"));
    EXPECT_FALSE(fs::exists(scratch.path() / "escaped.png"));
    // The spreader catalogue is missing: said, not fatal.
    ASSERT_EQ(first.problems.size(), 1u);
    EXPECT_NE(first.problems[0].find("spreader.json"), std::string::npos);

    // Her garments come from SVG files named after their paths: an unsafe path reads nothing and
    // writes nothing, a missing drawing is named.
    const fs::path figure = scratch.path() / "figure";
    fs::create_directories(figure / "Hair");
    fs::copy_file(kFigure / "body.svg", figure / "body.svg");
    fs::copy_file(kFigure / "Hair" / "ShortBob.svg", figure / "Hair" / "Bob.svg");
    // This replaces the first makeover catalogue. One good garment stands beside three that must
    // fail, which shows that a bad entry does not stop the others from being drawn.
    WriteJson(resources / "Configs" / "configs_makeover.json",
              {{"makeover",
                {{{"name", "Bob"}, {"id", 10001}, {"type", "hair"}, {"path", "Hair/Bob"}, {"icon", "bob"}},
                 {{"name", "Abs"}, {"id", 10002}, {"type", "up"}, {"path", "/tmp/abs"}, {"icon", "abs"}},
                 {{"name", "Up"}, {"id", 10003}, {"type", "up"}, {"path", "../../up"}, {"icon", "up"}},
                 {{"name", "Gone"}, {"id", 10004}, {"type", "shoes"}, {"path", "Shoes/Gone"}, {"icon", "gone"}}}}});
    const auto drawn = Art::GenerateFigureArt(resources, pictures, figure, out);
    EXPECT_TRUE(fs::exists(out / "Character" / "Hair" / "Bob.png"));
    EXPECT_TRUE(fs::exists(out / "Icons" / "bob.png"));
    // Joining an absolute path to a folder with the / operator drops the folder, so "/tmp/abs"
    // would leave the output tree without any "..".
    EXPECT_FALSE(fs::exists("/tmp/abs.png"));
    EXPECT_FALSE(fs::exists(scratch.path() / "up.png"));
    std::string errors;
    // Joined into one text, the errors can be searched whatever their order, and a failure prints
    // them all.
    for (auto& e : drawn.errors) errors += e + "\n";
    EXPECT_NE(errors.find("/tmp/abs"), std::string::npos) << errors;
    EXPECT_NE(errors.find("../../up"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Shoes/Gone.svg"), std::string::npos) << errors;

    // Same output folder as the first run: the count of written pictures must match while none of
    // them counts as changed. The makeover catalogue was replaced in between, which must not
    // affect the font's pictures.
    const auto second = Art::GenerateFontArt(resources, pictures, *emoji, out);
    EXPECT_EQ(second.written, first.written);
    EXPECT_EQ(second.changed, 0);
}

TEST(EmojiFont, AMissingFontSaysWhichPackageToInstall) {
    std::string error;
    // Open returns on the missing file before it starts SDL_ttf, so this needs no font installed.
    EXPECT_EQ(Art::EmojiFont::Open("/nonexistent/NotoColorEmoji.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/NotoColorEmoji.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-noto-color-emoji"), std::string::npos) << error;
}

TEST(GeneratedArtPng, RoundTripsThroughItsOwnEncoding) {
    Art::Image img(3, 2);
    img.Fill(Art::RoundRect(0, 0, 3, 2, 0), Art::Solid(Art::Hex(0x336699)));
    const auto a = Art::EncodePng(img), b = Art::EncodePng(img);
    EXPECT_EQ(a, b);
    TestSupport::TempDir scratch;
    bool changed = false;
    ASSERT_TRUE(Art::WritePngIfChanged(img, (scratch.path() / "x.png").string(), changed));
    const auto back = Art::ReadPng((scratch.path() / "x.png").string());
    ASSERT_TRUE(back);
    // Compared as 8-bit values, not as the floats the image holds in memory.
    EXPECT_EQ(back->Rgba8(), img.Rgba8());
}

// Screenshots of any shape on one page: a row per list, each picture scaled to the row's height.
TEST(ContactSheet, RowsOfPicturesScaledToOneHeight) {
    TestSupport::TempDir scratch;
    bool changed = false;
    const auto write = [&](const char* name, int w, int h) {
        Art::Image img(w, h);
        img.Fill(Art::RoundRect(0, 0, float(w), float(h), 0), Art::Solid(Art::Hex(0x336699)));
        const fs::path file = scratch.path() / name;
        EXPECT_TRUE(Art::WritePngIfChanged(img, file.string(), changed));
        return file;
    };
    const fs::path tall = write("tall.png", 90, 160), wide = write("wide.png", 160, 90);
    std::string error;
    const fs::path page = scratch.path() / "sheet.png";
    // At height 80 each tall picture becomes 45 wide, so its row needs 16 + 45 + 16 + 45 + 16 =
    // 138. The wide one becomes 142 and needs 174, which sets the page width.
    ASSERT_TRUE(Art::SaveContactSheet({{tall, tall}, {wide}}, 80, page, error)) << error;
    const auto sheet = Art::ReadPng(page.string());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), 16 + 160 * 80 / 90 + 16) << "the widest row (the wide one), with gaps";
    EXPECT_EQ(sheet->height(), 16 + 80 + 16 + 80 + 16);
    // The point (36, 56) lies in the first tall picture, which covers x 16 to 60 and y 16 to 95;
    // the page colour there would give a blue of 0x3F.
    EXPECT_NEAR(sheet->at(16 + 20, 16 + 40).b, 0x99 / 255.0f, 0.02f) << "a picture where its row puts it";

    // A readable picture comes first in the row, so one good file must not hide the missing one.
    EXPECT_FALSE(Art::SaveContactSheet({{tall, scratch.path() / "missing.png"}}, 80, page, error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

}  // namespace
