// The wardrobe button: every clothing name, in each language the game is translated to, fits inside
// the slot's rim at the size it is set in, on at most two lines.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenes/game_prefabs.h"
#include "app/scenes/game_wardrobe_item_prefab.h"
#include "engine/core/prefabs.h"
#include "engine/render/font_library.h"
#include "engine/render/text_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/wardrobe_controller.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using namespace App::WardrobeItemLayout;

// Checks the clothing names twice: as text measured with the real font against the name box, and
// as a built card whose name, picture and rim must not overlap. ClothingNames reads the shipped
// string table into one entry for each key and language, and the first test wraps and measures
// every entry. Both tests take their sizes from WardrobeItemLayout, so a change there is checked
// against the real texts and the real prefab.
struct Name {
    std::string key, language, text;
};

// The clothing names of the shipped string table, in English and both Chinese scripts.
std::vector<Name> ClothingNames() {
    std::ifstream in(std::filesystem::path(TestSupport::ResourcesDir()) / "Tables" / "string.txt");
    std::vector<Name> names;
    const char* languages[] = {"en", "zh", "zh_tw"};
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        // A plain split at commas, without quoting. An empty last column yields no cell, so such a
        // row ends up one cell short.
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // The key is in cell 1 and the three texts are in cells 2 to 4, hence at least five cells;
        // rows with other keys are passed over.
        if (cells.size() < 5 || cells[1].rfind("clothing_", 0) != 0) continue;
        for (int i = 0; i < 3; ++i) names.push_back({cells[1], languages[i], cells[size_t(2 + i)]});
    }
    return names;
}

TEST(WardrobeItemName, EveryClothingNameFitsItsBoxAtItsOwnSize) {
    const auto names = ClothingNames();
    // 17 names in 3 languages make 51 entries. A table that is missing or not parsed gives none,
    // and the loop below would then pass without checking anything.
    ASSERT_GE(names.size(), 17u * 3);
    Engine::FontLibrary fonts;
    TTF_Font* font = fonts.Get(kNameFontSize);
    ASSERT_NE(font, nullptr);
    for (const Name& name : names) {
        const auto lines = Engine::WrapText(font, name.text, int(kNameSize.x));
        EXPECT_LE(lines.size(), 2u) << name.key << " (" << name.language << ") " << name.text;
        // Height is the number of lines times the font's line distance: two lines at a distance of
        // 20 would need a box at least 40 high.
        EXPECT_LE(int(lines.size()) * TTF_FontLineSkip(font), int(kNameSize.y))
            << name.key << " (" << name.language << ") would be set smaller than " << kNameFontSize;
        // Each wrapped line is measured again with SDL_ttf, which catches a line that wrapping
        // left wider than the box.
        for (const auto& l : lines) {
            int w = 0, h = 0;
            TTF_SizeUTF8(font, l.c_str(), &w, &h);
            EXPECT_LE(w, int(kNameSize.x)) << name.key << " (" << name.language << "): \"" << l << "\"";
        }
    }
}

class WardrobeItemPrefabTest : public TestSupport::EngineTest {};

TEST_F(WardrobeItemPrefabTest, TheNameLiesInsideTheRimAndBelowThePicture) {
    Engine::Screen::SetSize(720, 1280);
    // Registered first, as Find looks the prefab up by its name.
    App::RegisterWardrobeItemPrefab();
    Engine::GameObject* canvas = Engine::CreateCanvas("Canvas")->gameObject();
    auto prefab = Engine::Prefabs::Find(WardrobeController::kItemPrefab);
    ASSERT_TRUE(prefab);
    Engine::GameObject* card = Engine::Prefabs::Instantiate(*prefab);
    card->SetParent(canvas, false);
    const Engine::Rect c = card->GetComponent<Engine::RectTransform>()->screenRect();
    const Engine::Rect n = card->Find("Name")->GetComponent<Engine::RectTransform>()->screenRect();
    const Engine::Rect icon = card->Find("Icon")->GetComponent<Engine::RectTransform>()->screenRect();
    // All three rectangles are in screen units with y upwards, so they compare directly; the 0.01
    // allows for float rounding.
    EXPECT_GE(n.x, c.x + kRim - 0.01f);
    EXPECT_LE(n.x + n.width, c.x + c.width - kRim + 0.01f);
    EXPECT_GE(n.y, c.y + kNameBottom - 0.01f) << "above the rim";
    // The name's top edge against the picture's lower edge.
    EXPECT_LE(n.y + n.height, icon.y + 0.01f) << "below the picture";
    EXPECT_LE(icon.y + icon.height, c.y + c.height - kRim + 0.01f);
}

}  // namespace
