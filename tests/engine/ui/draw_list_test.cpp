// What the renderer is told to draw, and pictures found by resource path.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/draw_list.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace UiTest;

namespace {

class DrawList : public UiTestBase {};

// Makes the folders on the way to the file. The stream is a temporary, so the bytes are flushed
// and the file closed when the statement ends, before anything tries to load it.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Only the start of a PNG, up to the end of its header fields, with no pixels: enough for a loader
// that needs just the size, but not a picture that could be drawn.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The length is given because the text contains zero bytes; without it the string would stop
    // at the first one. The same goes for the 5 at the end.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the highest byte first, so 64 becomes 0, 0, 0, 64.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xff);
    return s + std::string("\x08\x06\0\0\0", 5);
}

TEST_F(DrawList, CommandsComeInCanvasThenHierarchyOrder) {
    Screen::SetSize(1440, 2560);  // scale 2
    // Created first but sorted at 5, so its box must come after everything on the canvas sorted at
    // 0.
    Canvas* top = CreateCanvas("Top", 5);
    Box("Over", top->gameObject(), {0, 0, 10, 10});
    Canvas* main = CreateCanvas("Main", 0);
    GameObject* a = Box("A", main->gameObject(), {100, 100, 50, 40});
    a->GetComponent<Image>()->SetColor({1, 0, 0, 0.5f});
    a->GetComponent<Image>()->material().SetMainTextureScale({0.25f, 0.5f});
    a->GetComponent<Image>()->material().SetMainTextureOffset({0.75f, 0});
    GameObject* label = CreateUIObject("Label", a, {}, {50, 40});
    auto* text = label->AddComponent<Text>();
    text->SetText("Lv 3");
    text->SetFontSize(20);
    text->SetAlignment(TextAnchor::UpperLeft);
    // An inactive object and a disabled image are two separate ways to be left out of the list.
    Box("Gone", main->gameObject(), {0, 0, 5, 5})->SetActive(false);
    Box("Quiet", main->gameObject(), {0, 0, 5, 5})->GetComponent<Image>()->SetEnabled(false);
    GameObject* turned = Box("Turned", main->gameObject(), {300, 300, 20, 10});
    turned->transform().SetLocalEulerAngles({0, 0, 90});

    const auto cmds = CollectDrawList();
    std::vector<std::string> order;
    for (auto& c : cmds) order.push_back(c.source->name());
    // An assertion that stops the test, since the commands are indexed below.
    ASSERT_EQ(order, (std::vector<std::string>{"A", "Label", "Turned", "Over"}));

    const DrawCommand& image = cmds[0];
    EXPECT_EQ(image.kind, DrawCommand::Kind::Image);
    EXPECT_EQ(image.rect, (Rect{200, 200, 100, 80}));
    // Commands have y going up from the bottom of the screen. Measured from the top, the box
    // starts at 2560 - 200 - 80 = 2280.
    EXPECT_EQ(image.TopDownRect(2560), (Rect{200, 2280, 100, 80}));
    EXPECT_EQ(image.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(image.uvScale, (Vec2{0.25f, 0.5f}));
    EXPECT_EQ(image.uvOffset, (Vec2{0.75f, 0}));
    EXPECT_EQ(image.sprite, nullptr);

    const DrawCommand& label_ = cmds[1];
    EXPECT_EQ(label_.kind, DrawCommand::Kind::Text);
    EXPECT_EQ(label_.text, "Lv 3");
    // Font sizes are scaled with the canvas like rectangles: 20 * 2.
    EXPECT_FLOAT_EQ(label_.fontSize, 40);
    EXPECT_EQ(label_.alignment, TextAnchor::UpperLeft);

    // The rectangle is given unturned, with the angle and the screen point to turn about beside
    // it. The width is therefore still 20 * 2 = 40 and not the 20 it covers once turned.
    EXPECT_NEAR(cmds[2].rotation, 90, 1e-3);
    EXPECT_EQ(cmds[2].pivot, (Vec2{600, 600}));
    EXPECT_NEAR(cmds[2].rect.width, 40, 1e-3);
}

TEST_F(DrawList, SpritesLoadByResourcePathWithTheirPictureSize) {
    WriteFile(dataDir() / "res/Elements/101.png", PngHeader(64, 32));
    WriteFile(dataDir() / "res/Elements/bad.png", "not a picture at all, really not");
    Resources::SetRoot(dataDir() / "res");

    auto sprite = Resources::Load<Sprite>("Elements/101");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->path, "Elements/101");
    EXPECT_EQ(sprite->textureWidth, 64);
    EXPECT_EQ(sprite->textureHeight, 32);
    EXPECT_EQ(sprite->rect, (Rect{0, 0, 64, 32}));

    // A missing file and an unreadable one both give null; the unreadable one is also reported in
    // the log.
    EXPECT_EQ(Resources::Load<Sprite>("Elements/missing"), nullptr);
    EXPECT_EQ(Resources::Load<Sprite>("Elements/bad"), nullptr);
    EXPECT_TRUE(mLog.Contains("not a PNG"));

    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* go = Box("Pic", canvas->gameObject(), {0, 0, 10, 10});
    auto* image = go->GetComponent<Image>();
    image->SetSprite(sprite);
    image->SetNativeSize();
    EXPECT_EQ(go->GetComponent<RectTransform>()->size(), (Vec2{64, 32}));
    // The command holds the very sprite that was set, not a copy: the two pointers are compared.
    EXPECT_EQ(CollectDrawList().at(0).sprite, sprite);
}

// A figure turned about its vertical axis narrows, and past a quarter turn shows her other side:
// mirrored, still upright.
TEST_F(DrawList, TurningAboutTheVerticalAxisPastAQuarterMirrorsUpright) {
    Canvas* canvas = CreateCanvas("Canvas");
    GameObject* figure = CreateUIObject("Figure", canvas->gameObject(), {0, 0}, {200, 400});  // centred at (360, 640)
    // The figure's left edge is at 360 - 100 = 260, so the arm covers x 260 to 310, and its middle
    // is 75 left of the axis. The figure itself has no image, which makes the arm the first
    // command.
    GameObject* arm = Box("Arm", figure, {0, 0, 50, 400});                                    // her left side
    (void)arm;
    // The width is 50 * |cos(yaw)|: 25 at both 60 and 120 degrees, 43.3 at -150. A negative cosine
    // is what mirrors the picture.
    const struct {
        float yaw;
        bool mirrored;
        float width;
    } cases[] = {{0, false, 50}, {60, false, 25}, {120, true, 25}, {180, true, 50}, {-150, true, 43.30127f}};
    for (const auto& c : cases) {
        figure->transform().SetLocalEulerAngles({0, c.yaw, 0});
        const DrawCommand cmd = CollectDrawList().at(0);
        EXPECT_EQ(cmd.flipX, c.mirrored) << c.yaw;
        // A mirrored picture could also be described as a half turn plus a vertical flip.
        // Requiring no rotation rules that out.
        EXPECT_NEAR(cmd.rotation, 0, 1e-3) << c.yaw;
        EXPECT_NEAR(cmd.rect.width, c.width, 1e-3) << c.yaw;
        EXPECT_NEAR(cmd.rect.height, 400, 1e-3) << c.yaw;
        // Her left side stays left of the axis while she faces us and crosses it once turned away.
        const float middle = cmd.rect.x + cmd.rect.width / 2;
        // At 60 degrees the arm's middle is 75 * 0.5 = 37.5 left of the axis, at 322.5; at 120
        // degrees it is as far to the right, at 397.5.
        EXPECT_EQ(middle > 360, c.mirrored) << c.yaw;
    }
    // The last yaw is undone first, so that the negative scale alone does the mirroring.
    figure->transform().SetLocalEulerAngles({0, 0, 0});
    figure->transform().SetLocalScale({-1, 1, 1});
    const DrawCommand flipped = CollectDrawList().at(0);
    EXPECT_TRUE(flipped.flipX);
    EXPECT_NEAR(flipped.rotation, 0, 1e-3);
    // The arm ran from 100 to 50 left of the axis and now runs from 50 to 100 right of it. The
    // rectangle's x remains its left edge, 360 + 50, and its width stays positive.
    EXPECT_NEAR(flipped.rect.x, 410, 1e-3);
}

}  // namespace
