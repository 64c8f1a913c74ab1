// The generated art: complete and current for the game's catalogues, readable at a glance, and
// safe with whatever names a catalogue holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "tests/support/engine_fixture.h"
#include "tools/art/art.h"
#include "tools/art/generate.h"

namespace {

namespace fs = std::filesystem;
const fs::path kResources = ATELIER_RESOURCES_DIR;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteJson(const fs::path& file, const nlohmann::json& j) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << j.dump();
}

TEST(GeneratedArt, EveryPictureTheGameLoadsIsCheckedInAndCurrent) {
    TestSupport::TempDir out;
    const auto report = Art::Generate(kResources, out.path());
    EXPECT_TRUE(report.errors.empty());
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    for (auto& file : report.files)
        EXPECT_EQ(Bytes(kResources / file), Bytes(out.path() / file))
            << file << " is missing or stale: rebuild to redraw it";

    // Every name the catalogues use resolves to one of those pictures.
    std::set<fs::path> drawn(report.files.begin(), report.files.end());
    const auto elements = nlohmann::json::parse(Bytes(kResources / "Configs" / "configs.json"));
    for (auto& e : elements["elements"])
        EXPECT_TRUE(drawn.count(fs::path("Elements") / (e["res"].get<std::string>() + ".png"))) << e;
    const auto clothing = nlohmann::json::parse(Bytes(kResources / "Configs" / "configs_makeover.json"));
    for (auto& c : clothing["makeover"]) {
        EXPECT_TRUE(drawn.count(fs::path("Icons") / (c["icon"].get<std::string>() + ".png"))) << c;
        EXPECT_TRUE(drawn.count(fs::path("Character") / (c["path"].get<std::string>() + ".png"))) << c;
    }
}

float OpaqueArea(const Art::Image& img) {
    float area = 0;
    for (auto& p : img.pixels()) area += p.a;
    return area;
}

// The colour a player reads off a picture: the most common hue of its solid, coloured pixels,
// with how saturated and how light those pixels are.
struct Tone {
    float hue = 0, saturation = 0, value = 0;
};
Tone DominantTone(const Art::Image& img) {
    std::array<float, 36> weight{}, saturation{}, value{};
    for (auto& p : img.pixels()) {
        const float mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b}), c = mx - mn;
        if (p.a < 0.95f || mx < 0.3f || c / mx < 0.15f) continue;
        float h = mx == p.r ? std::fmod((p.g - p.b) / c, 6.0f) : mx == p.g ? (p.b - p.r) / c + 2 : (p.r - p.g) / c + 4;
        h = std::fmod(h * 60 + 360, 360.0f);
        const size_t bin = static_cast<size_t>(h / 10) % 36;
        weight[bin] += 1;
        saturation[bin] += c / mx;
        value[bin] += mx;
    }
    const size_t peak = static_cast<size_t>(std::max_element(weight.begin(), weight.end()) - weight.begin());
    const float n = std::max(weight[peak], 1.0f);
    return {peak * 10 + 5.0f, saturation[peak] / n, value[peak] / n};
}

TEST(GeneratedArt, EachLevelIsBiggerAndEachChainHasItsOwnColour) {
    Art::Catalogue catalogue = Art::ReadCatalogue(kResources);
    Art::AssignFamilies(catalogue);
    ASSERT_GE(catalogue.chains.size(), 4u);
    std::vector<Tone> firstLevels;
    for (auto& chain : catalogue.chains) {
        float previous = 0;
        for (size_t i = 0; i < chain.elements.size(); ++i) {
            const float area = OpaqueArea(Art::DrawElement(chain, i));
            EXPECT_GT(area, previous * 1.1f) << chain.elements[i].name;
            previous = area;
        }
        firstLevels.push_back(DominantTone(Art::DrawElement(chain, 0)));
    }
    for (size_t a = 0; a < firstLevels.size(); ++a)
        for (size_t b = a + 1; b < firstLevels.size(); ++b) {
            const Tone x = firstLevels[a], y = firstLevels[b];
            const float hueApart = std::min(std::abs(x.hue - y.hue), 360 - std::abs(x.hue - y.hue));
            EXPECT_TRUE(hueApart >= 15 || std::abs(x.saturation - y.saturation) >= 0.2f ||
                        std::abs(x.value - y.value) >= 0.2f)
                << catalogue.chains[a].elements[0].name << " and " << catalogue.chains[b].elements[0].name
                << " look alike: hues " << x.hue << " and " << y.hue;
        }
}

TEST(GeneratedArt, ClothingLayersShareTheCharacterFrameAndCoverTheirPart) {
    Art::Catalogue catalogue = Art::ReadCatalogue(kResources);
    Art::AssignFamilies(catalogue);
    struct Band {
        const char* part;
        int y0, y1;  // rows the part must reach into
    };
    for (const Band band :
         {Band{"hair", 90, 140}, Band{"up", 280, 400}, Band{"down", 420, 520}, Band{"shoes", 730, 750}}) {
        for (auto& item : catalogue.clothing) {
            if (item.type != band.part) continue;
            const auto layer = Art::DrawClothingLayer(item, catalogue);
            ASSERT_EQ(layer.width(), Art::kCharacterWidth);
            ASSERT_EQ(layer.height(), Art::kCharacterHeight);
            float covered = 0;
            for (int y = band.y0; y < band.y1; ++y) covered += layer.at(Art::kCharacterWidth / 2 - 20, y).a;
            EXPECT_GT(covered, (band.y1 - band.y0) * 0.5f) << item.name;
            EXPECT_EQ(layer.at(2, 2).a, 0) << item.name << " is not transparent around the character";
        }
    }
}

TEST(GeneratedArt, RerunRewritesNothingAndUnsafeNamesStayInside) {
    TestSupport::TempDir dir;
    const fs::path resources = dir.path() / "in", out = dir.path() / "out";
    WriteJson(resources / "Configs" / "configs.json",
              {{"elements",
                {{{"name", "Gem"}, {"id", 1}, {"next", 2}, {"res", "gem_1"}, {"level", 1}},
                 {{"name", "Gem"}, {"id", 2}, {"next", -1}, {"res", "../../escaped"}, {"level", 2}}}}});
    WriteJson(
        resources / "Configs" / "configs_makeover.json",
        {{"makeover", {{{"name", "Bob"}, {"id", 10001}, {"type", "hair"}, {"path", "/tmp/abs"}, {"icon", "bob"}}}}});

    const auto first = Art::Generate(resources, out);
    EXPECT_EQ(first.errors.size(), 2u);
    EXPECT_TRUE(fs::exists(out / "Elements" / "gem_1.png"));
    EXPECT_TRUE(fs::exists(out / "Icons" / "bob.png"));
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.png"));
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "escaped.png"));
    // The spreader catalogue is missing: said, not fatal.
    ASSERT_EQ(first.problems.size(), 1u);
    EXPECT_NE(first.problems[0].find("spreader.json"), std::string::npos);

    const auto second = Art::Generate(resources, out);
    EXPECT_EQ(second.written, first.written);
    EXPECT_EQ(second.changed, 0);
}

TEST(GeneratedArt, PngRoundTripsThroughItsOwnEncoding) {
    Art::Image img(3, 2);
    img.Fill(Art::RoundRect(0, 0, 3, 2, 0), Art::Solid(Art::Hex(0x336699)));
    const auto a = Art::EncodePng(img), b = Art::EncodePng(img);
    EXPECT_EQ(a, b);
    ASSERT_GT(a.size(), 8u);
    EXPECT_EQ(std::string(a.begin() + 1, a.begin() + 4), "PNG");
    EXPECT_EQ(img.Rgba8()[0], 0x33);
    EXPECT_EQ(img.Rgba8()[3], 0xff);
}

}  // namespace
