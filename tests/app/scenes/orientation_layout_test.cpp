// The main scene on a landscape screen: the board on the left, the orders, the info bar and the
// makeover button in a column on its right, everything on screen; back in portrait, the design as built.
#include "app/scenes/orientation_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/scenes/scenes.h"
#include "app/settings.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

namespace {

using Engine::Rect;

// Loads the real main scene in portrait, then changes the screen size under it and compares where
// the parts end up. Places takes a snapshot of the listed parts as screen rectangles, and At reads
// a single one. The portrait snapshot is taken before the first change of size and compared again
// at the end, so the test also catches a layout that does not undo its landscape changes. After
// each change of size a frame has to run before the rectangles are read.
class OrientationLayoutTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set before the scene loads, so the parts are built for portrait and the landscape layout
        // has to come from a later change of size.
        Engine::Screen::SetSize(720, 1280);
        App::RegisterMainScene(App::Settings{});
        Engine::SceneManager::LoadScene("MainScene");
        RunFrames(3);
        canvas = Engine::World::Get().Find("Canvas");
        // A fatal failure here makes GoogleTest skip the test body, which uses the canvas
        // unchecked.
        ASSERT_NE(canvas, nullptr);
    }
    // A missing part is reported with its path and gives an empty rectangle, so the remaining
    // checks still run.
    Rect At(const std::string& path) const {
        Engine::GameObject* go = canvas->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<Engine::RectTransform>()->screenRect() : Rect{};
    }
    std::map<std::string, Rect> Places() const {
        std::map<std::string, Rect> places;
        for (const char* path : kParts) places[path] = At(path);
        return places;
    }
    // Half a pixel of slack at each edge, for parts that end exactly on the border after scaling.
    static bool Inside(const Rect& r, float width, float height) {
        return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= width + 0.5f && r.y + r.height <= height + 0.5f;
    }
    // Paths below the canvas. A snapshot is read with at(), which throws for a path not listed
    // here; the look preview is not listed and goes through At instead.
    static constexpr const char* kParts[] = {"GamePanel/Board",         "GamePanel/Board/Frame",    "GamePanel/Orders",
                                             "GamePanel/InfoBar",       "GamePanel/MakeOverButton", "GamePanel/Energy",
                                             "MakeOverPanel/Character", "MakeOverPanel/Wardrobe"};
    Engine::GameObject* canvas = nullptr;
};

TEST_F(OrientationLayoutTest, LandscapePutsTheBoardLeftOfTheColumnAndPortraitComesBack) {
    const auto portrait = Places();
    EXPECT_LT(portrait.at("GamePanel/Orders").y, 1280);
    // y grows upwards and is the lower edge, so a larger y means higher on the screen.
    EXPECT_GT(portrait.at("GamePanel/Orders").y, portrait.at("GamePanel/Board").y + 800)
        << "portrait: the orders above the board";
    Engine::GameObject* look = canvas->Find("GamePanel/LookPreview");
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->activeSelf()) << "portrait has no room for her card";

    // 4:3 is too narrow for board and column at full height: both shrink, bars above and below.
    const struct {
        int w, h;
        bool fullHeight;
    } screens[] = {{1280, 720, true}, {1920, 1080, true}, {2560, 1080, true}, {1024, 768, false}};
    // The sizes follow one another without going back to portrait, so each layout has to be right
    // when it starts from the one before.
    for (const auto& [w, h, fullHeight] : screens) {
        Engine::Screen::SetSize(w, h);
        RunFrames(1);
        const auto wide = Places();
        const Rect board = wide.at("GamePanel/Board/Frame");
        for (const char* side :
             {"GamePanel/Orders", "GamePanel/InfoBar", "GamePanel/MakeOverButton", "GamePanel/Energy"}) {
            // The board's right edge against the part's left edge: no overlap is allowed, not even
            // a pixel.
            EXPECT_LT(board.x + board.width, wide.at(side).x) << side << " at " << w << "x" << h;
            EXPECT_TRUE(Inside(wide.at(side), float(w), float(h))) << side << " at " << w << "x" << h;
        }
        EXPECT_TRUE(Inside(board, float(w), float(h))) << w << "x" << h;
        EXPECT_TRUE(look->activeSelf());
        const Rect card = At("GamePanel/LookPreview");
        EXPECT_TRUE(Inside(card, float(w), float(h))) << w << "x" << h;
        // The card's top edge may pass the bar's lower edge by less than one unit, which leaves
        // room for rounding.
        EXPECT_LT(card.y + card.height, wide.at("GamePanel/InfoBar").y + 1) << "her card under the info bar";
        EXPECT_LT(board.x + board.width, card.x);
        if (fullHeight) {
            // At 1280x720 the frame has to be taller than 684. The 4:3 screen is left out, as the
            // width limits the board there.
            EXPECT_GT(board.height, 0.95f * float(h)) << "the board takes the screen's height";
        }
        EXPECT_GT(wide.at("GamePanel/Orders").y, wide.at("GamePanel/InfoBar").y) << "orders above the info";
        EXPECT_LT(wide.at("MakeOverPanel/Character").x + wide.at("MakeOverPanel/Character").width,
                  wide.at("MakeOverPanel/Wardrobe").x + 1)
            << "she stands left of her wardrobe";
        EXPECT_TRUE(Inside(wide.at("MakeOverPanel/Wardrobe"), float(w), float(h))) << w << "x" << h;
    }

    Engine::Screen::SetSize(720, 1280);
    RunFrames(1);
    EXPECT_FALSE(look->activeSelf());
    const auto back = Places();
    // After four landscape sizes the parts must be back within 0.01, so scaling errors may not add
    // up from one change to the next.
    for (const auto& [path, r] : portrait) {
        EXPECT_NEAR(back.at(path).x, r.x, 0.01) << path;
        EXPECT_NEAR(back.at(path).y, r.y, 0.01) << path;
        EXPECT_NEAR(back.at(path).width, r.width, 0.01) << path;
    }
}

}  // namespace
