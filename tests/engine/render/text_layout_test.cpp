// Line breaking and fitting of interface text.
#include <SDL_ttf.h>

#include "engine/render/font_library.h"
#include "engine/render/text_cache.h"
#include "tests/engine/render/render_fixture.h"

namespace RenderTests {
namespace {

using Engine::RenderDevice;

struct WrapCase {
    std::string text;
    int width;  // in multiples of the width of one Chinese character
    std::vector<std::string> lines;
};

class WrapTest : public RenderTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, BreaksWhereAReaderExpects) {
    Open();
    TTF_Font* font = RenderDevice::fonts().Get(20);
    int cjk = 0, h = 0;
    // Measuring a character in the font under test keeps the cases independent of its real pixel
    // widths.
    TTF_SizeUTF8(font, "能", &cjk, &h);
    EXPECT_EQ(Engine::WrapText(font, GetParam().text, GetParam().width * cjk), GetParam().lines);
}

// With room for four, the fifth character "，" would begin line two, so "足" moves down with it. A
// space at a break is dropped, and empty text still gives one empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(WrapCase{"能量不足", 2, {"能量", "不足"}},
                      WrapCase{"能量不足，", 4, {"能量不", "足，"}},  // the comma never starts a line
                      WrapCase{"no room left", 3, {"no", "room", "left"}},
                      WrapCase{"line one\nline two", 40, {"line one", "line two"}},
                      WrapCase{"格子满了 Board full", 40, {"格子满了 Board full"}}, WrapCase{"", 5, {""}}));

TEST_F(RenderTest, LongWordIsSplitAndOverlongTextIsSetSmallerToFitItsBox) {
    Open();
    TTF_Font* font = RenderDevice::fonts().Get(24);
    // The word has no space to break at, so it must be cut inside; each piece is measured with the
    // same font.
    for (auto& line : Engine::WrapText(font, "Supercalifragilistic", 80)) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, &h);
        EXPECT_LE(w, 80) << line;
    }
    // Twenty characters about 40 px wide need some 800 px, so three lines at a width of 300. Those
    // are higher than 100 px, which forces a smaller size, though not below half of what was
    // asked.
    const auto* e = RenderDevice::texts().Get("背包已满，请先整理衣橱再继续收纳新的衣服", 40, 300, 100,
                                              Engine::TextAnchor::MiddleCenter);
    ASSERT_NE(e, nullptr);
    EXPECT_LE(e->width, 300);
    EXPECT_LE(e->height, 100);
    EXPECT_LT(e->pixelSize, 40);
    EXPECT_GE(e->pixelSize, 20);
}

}  // namespace
}  // namespace RenderTests
