#include "app/scenes/makeover_screen.h"

#include <utility>

#include "app/scenes/game_ui_build.h"
#include "app/scenes/orientation_layout.h"
#include "engine/effects/particle_system.h"
#include "engine/ui/scroll_view.h"
#include "game/makeover/character_touch_controller.h"
#include "game/makeover/character_turn_view.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/makeover_controller.h"
#include "game/makeover/outfit_preview.h"
#include "game/makeover/wardrobe_controller.h"
#include "game/makeover/wardrobe_news.h"
#include "game/merge/elements_controller.h"

namespace App {

namespace {

using Engine::Color;
using Engine::GameObject;
using namespace GameUI;

constexpr float kCell = 165;
constexpr int kColumns = 4;
// The wardrobe bar's rim is 16 units wide; the tabs take its top 80.
constexpr float kViewBottom = 24;
constexpr float kViewHeight = 2 * kCell + 2;

// One object per clothing item at the item's path below the root, hidden until worn.
void BuildCharacter(GameObject* root) {
    AddSprite(Fill("Body", root), "Character/body");
    // Lower layers first, so shoes sit under trousers, under tops, under hair.
    for (const char* layer : {"Shoes", "Down", "Up", "Hair"}) Fill(layer, root);
    for (const auto& [id, item] : MakeOverModel::GetInstance()->configs()) {
        GameObject* node = root;
        size_t start = 0;
        // Walks the path one step at a time, reusing a child that exists and creating one that
        // does not. For "Up/a" the first step finds the layer "Up" and the second creates "a" in
        // it; `start` is then 5, past the length of 4, and the loop ends.
        while (start <= item.path.size()) {
            size_t slash = item.path.find('/', start);
            if (slash == std::string::npos) slash = item.path.size();
            std::string step = item.path.substr(start, slash - start);
            GameObject* next = node->Find(step);
            node = next ? next : Fill(step, node);
            start = slash + 1;
        }
        // An object that already has a picture is left alone, so two configs with the same path
        // share one object.
        if (node == root || node->GetComponent<Engine::Image>()) continue;
        // Every picture fills the same rectangle as the body, so clothes line up only if they are
        // drawn to the body's full frame.
        AddSprite(node, "Character/" + item.path);
        node->SetActive(false);
    }
}

// Sets up a single burst: with a rate of 0 all `count` particles come from the burst, and none
// appear until Play is called.
Engine::ParticleSystem* AddSparkle(GameObject* go, int count, float speed, float size, Color color) {
    auto* sparkle = go->AddComponent<Engine::ParticleSystem>();
    Engine::ParticleSystem::Settings s;
    s.playOnAwake = false;
    s.duration = 0.05f;
    s.rateOverTime = 0;
    s.burst = count;
    s.startLifetime = 0.7f;
    s.startSpeed = speed;
    s.startSize = size;
    s.startColor = color;
    s.gravity = {0, -120, 0};
    sparkle->SetSettings(s);
    return sparkle;
}

// Where on the figure (from her centre, canvas units) each body part sparkles when put on.
float PartHeight(const std::string& type) {
    // Types not named here, shoes among them, get the height at the feet.
    if (type == "hair") return 250;
    if (type == "up") return 90;
    if (type == "down") return -110;
    return -300;
}

void BuildWardrobe(GameObject* panel, MakeoverController* makeover) {
    GameObject* wardrobe = Node("Wardrobe", panel, {{0.5f, 0}, {0, 16}, {720, 440}, {0.5f, 0}});
    AddSprite(wardrobe, "UI/wardrobe_bar");
    auto* list = wardrobe->AddComponent<WardrobeController>();

    // Tabs along the top: every part, then one part each.
    const std::pair<const char*, const char*> tabs[] = {
        {"", "wardrobe_all"}, {"hair", "part_hair"}, {"up", "part_up"}, {"down", "part_down"}, {"shoes", "part_shoes"}};
    float x = -2 * 134;
    for (const auto& [part, caption] : tabs) {
        GameObject* tab =
            Node(std::string("Tab_") + (*part ? part : "all"), wardrobe, {{0.5f, 1}, {x, -40}, {126, 56}});
        auto* button = AddButton(tab, "UI/button_pink", "", 0);
        AddLocalizedText(Fill("Text", tab), caption, 24, kInk);
        Engine::Handle<WardrobeController> handle(list);
        std::string chosen = part;
        button->onClick.AddListener([handle, chosen] {
            if (handle) handle->SetFilter(chosen);
        });
        list->Tabs.push_back({part, tab->GetComponent<Engine::Image>()});
        x += 134;
    }

    // Two rows high, between the tabs and the bar's lower rim: a row scrolled half out is cut at
    // the rim, never drawn over it.
    GameObject* view =
        Node("View", wardrobe, {{0.5f, 0}, {0, kViewBottom}, {kCell * kColumns, kViewHeight}, {0.5f, 0}});
    AddImage(view, Color::Clear(), true);  // a finger between the buttons still scrolls
    auto* scroll = view->AddComponent<Engine::ScrollView>();
    GameObject* container = Node("Container", view, {{0, 1}, {0, 0}, {kCell * kColumns, kViewHeight}, {0, 1}});
    scroll->Content = container->GetComponent<Engine::RectTransform>();

    list->Container = container;
    list->View = scroll;
    list->Columns = kColumns;
    list->CellSize = {kCell, kCell};
    list->SetFilter("");
    makeover->Wardrobe = list;
}

}  // namespace

MakeoverController* BuildMakeoverScreen(GameObject* root, GameObject* gamePanel) {
    GameObject* panel = Fill("MakeOverPanel", root);
    AddSprite(panel, "UI/background");
    auto* makeover = panel->AddComponent<MakeoverController>();
    // Named as the button that opens it.
    AddLocalizedText(Node("Title", panel, {{0.5f, 1}, {0, -70}, {400, 90}}), "makeover", 44, kInk);
    GameObject* close = Node("CloseButton", panel, {{1, 1}, {-80, -70}, {96, 96}});
    auto* closeButton = AddButton(close, "UI/button_close", "", 30);
    OnClick(closeButton, makeover, &MakeoverController::OnClose);

    GameObject* area = Node("CharacterArea", panel, {{0.5f, 1}, {0, -130}, {720, 680}, {0.5f, 1}});
    AddImage(area, Color::Clear(), true);
    auto* turner = area->AddComponent<CharacterTouchController>();
    GameObject* character = Node("Character", panel, {{0.5f, 1}, {0, -470}, {340, 680}});
    BuildCharacter(character);
    character->AddComponent<CharacterTurnView>();
    character->SetActive(false);
    turner->CharacterRoot = character;

    GameObject* sparkleAt = Node("WearSparkle", panel, {{0.5f, 1}, {0, -470}, {10, 10}});
    Engine::Handle<Engine::ParticleSystem> sparkle = AddSparkle(sparkleAt, 40, 260, 30, {1, 1, 1, 1});
    Engine::Handle<GameObject> sparkleNode = sparkleAt;
    Engine::Handle<GameObject> figure = character;
    makeover->OnWorn = [sparkle, sparkleNode, figure](const MakeOverConfig& item) {
        if (!sparkle || !sparkleNode || !figure) return;
        // Wherever the layout put her.
        const Engine::Vec2 at = figure->GetComponent<Engine::RectTransform>()->anchoredPosition();
        sparkleNode->GetComponent<Engine::RectTransform>()->SetAnchoredPosition(at +
                                                                                Engine::Vec2{0, PartHeight(item.type)});
        sparkle->Play();
    };

    BuildWardrobe(panel, makeover);
    makeover->GamePanel = gamePanel;
    makeover->CharacterRoot = character;
    makeover->MakeOverPanel = panel;
    panel->SetActive(false);
    return makeover;
}

GameObject* BuildLookPreview(GameObject* gamePanel, Engine::Button* opens) {
    // Below the info bar, in units of the portrait-wide column it stands in.
    GameObject* card = Node("LookPreview", gamePanel, {{0.5f, 1}, {0, -558}, {720, 372}});
    AddSprite(card, "UI/panel", true);
    auto* button = card->AddComponent<Engine::Button>();
    Engine::Handle<Engine::Button> target(opens);
    button->onClick.AddListener([target] {
        if (target) target->Press();
    });
    GameObject* figure = Node("Figure", card, {{0, 0.5f}, {150, 0}, {170, 340}});
    AddSprite(Fill("Body", figure), "Character/body");
    auto* preview = figure->AddComponent<OutfitPreview>();
    for (const auto& [part, layer] :
         {std::pair{"shoes", "Shoes"}, std::pair{"down", "Down"}, std::pair{"up", "Up"}, std::pair{"hair", "Hair"}})
        preview->Parts[part] = AddImage(Fill(layer, figure), Color::White(), false);
    AddLocalizedText(Node("Text", card, {{0, 0.5f}, {470, 50}, {400, 110}}), "look_preview", 30, kInk);
    GameObject* pill = Node("Makeover", card, {{0, 0.5f}, {470, -70}, {240, 84}});
    AddSprite(pill, "UI/button_pink");
    AddLocalizedText(Fill("Text", pill), "makeover", 30, Color::White());
    card->SetActive(false);
    return card;
}

void FollowMakeoverScreen(OrientationLayout* layout, GameObject* panel) {
    // The wardrobe bar keeps its width at the right edge; she stands in the middle of what is left,
    // risen a little and set a little smaller to fit the lower landscape screen.
    constexpr float kBar = 720, kGap = 10;
    const auto left = [](Engine::Vec2 canvas) { return Engine::Vec2{(canvas.x - kBar - kGap) / 2 - canvas.x / 2, 60}; };
    const auto right = [](Engine::Vec2 canvas) { return Engine::Vec2{canvas.x / 2 - kBar / 2 - kGap, 0}; };
    layout->Follow(panel->Find("CharacterArea"), left);
    layout->Follow(panel->Find("Character"), left, 0.95f);
    layout->Follow(panel->Find("WearSparkle"), left);
    layout->Follow(panel->Find("Title"), right);
    // The wardrobe's bar rises from the bottom edge to below the title.
    layout->Follow(panel->Find("Wardrobe"), [right](Engine::Vec2 canvas) {
        return right(canvas) + Engine::Vec2{0, 150};
    });
}

// The dot and the sparkle are children of the button, so they move and hide with it.
void AddWardrobeNews(GameObject* button) {
    auto* badge = button->AddComponent<WardrobeNewsBadge>();
    // A soft glow, stacked until its middle is solid: a red dot with a soft rim.
    GameObject* dot = Node("NewDot", button, {{1, 1}, {-18, -16}, {56, 56}});
    for (int layer = 0; layer < 3; ++layer)
        AddSprite(Fill("Glow", dot), "UI/particle_glow")->SetColor({0.93f, 0.16f, 0.3f, 1});
    dot->SetActive(false);
    badge->Dot = dot;
    GameObject* sparkleAt = Node("Sparkle", button, {{0.5f, 0.5f}, {0, 0}, {10, 10}});
    badge->Sparkle = AddSparkle(sparkleAt, 30, 200, 24, {1, 1, 0.85f, 1});
    // Uses the board's own pack-up time, so a change to that constant shifts the sparkle too.
    badge->SparkleDelay = ElementsController::kPackupSeconds;
}

}  // namespace App
