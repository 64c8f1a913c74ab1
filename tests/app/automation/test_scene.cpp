/*
 * Builds a small UI scene and runs the automation driver on it in the current process. Drive sets
 * up paths, clock and screen, registers the scene and the driver's hooks, and only then hands over
 * to the script runner, which loads the scene through the host callbacks. Clicks on the board and
 * the list rows add to lists in memory that the "test" dump section reads, while the counter is
 * kept in the preferences. A relaunch therefore empties the lists and keeps the counter.
 */
#include "tests/app/automation/test_scene.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/automation/game_hooks.h"
#include "app/automation/script_runner.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "tests/support/test_paths.h"

using namespace Engine;

namespace AutomationTest {

namespace {

// Shared by BuildScene, which places the board, and the cell hook in Drive, which aims at it; both
// must use the same values for "tap x y" to hit the cell it names.
constexpr Vec2 kBoardOrigin{10, 190};
constexpr float kCell = 100;

// Presses in the order they arrived; board cells as "3,4" and list rows as "row1" share the first
// list.
std::vector<std::string> gTaps, gDrags;

class Board : public Behaviour, public IPointerClickHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnPointerClick(PointerEventData& e) override { gTaps.push_back(CellAt(e.position())); }
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData& e) override {
        gDrags.push_back(CellAt(e.pressPosition()) + ">" + CellAt(e.position()));
    }

private:
    // Box puts the pivot at the lower left corner, so local coordinates count from there: (250,
    // 40) gives "2,0".
    std::string CellAt(Vec2 screen) {
        Vec2 local;
        GetComponent<RectTransform>()->ScreenPointToLocalPoint(screen, local);
        return std::to_string(int(local.x / kCell)) + "," + std::to_string(int(local.y / kCell));
    }
};

class Counter : public Behaviour {
public:
    Handle<Text> Label;
    void Start() override { Show(); }
    // The stored preference is the only copy of the count. It is saved on every change, so a new
    // process reads the latest value.
    void Add(int n) {
        PlayerPrefs::SetInt("count", PlayerPrefs::GetInt("count") + n);
        (void)PlayerPrefs::Save();
        Show();
    }

private:
    void Show() {
        if (Label) Label->SetText(std::to_string(PlayerPrefs::GetInt("count")));
    }
};

// Anchors and pivot both sit at the parent's lower left corner, so r is simply the offset from
// that corner and the size, in canvas units.
GameObject* Box(const std::string& name, GameObject* parent, Rect r) {
    GameObject* go = CreateUIObject(name, parent);
    auto* rt = go->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    go->AddComponent<Image>();
    return go;
}

// A list of six 60-unit rows in a view that shows three, above the board's right end.
void BuildList(GameObject* canvas) {
    GameObject* view = Box("List", canvas, {480, 1095, 220, 180});
    view->AddComponent<ScrollView>();
    GameObject* content = CreateUIObject("Content", view);
    auto* rt = content->GetComponent<RectTransform>();
    // Hung from the view's top left corner, the 360-unit content shows its upper half in the
    // 180-unit view and leaves 180 units to scroll.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta({220, 360});
    rt->SetAnchoredPosition({0, 0});
    view->GetComponent<ScrollView>()->Content = rt;
    // Positions count up from the content's bottom, so Row0 at 300 is the top row and Row5 at 0
    // the last. The index is captured by value, as the listeners run long after the loop.
    for (int i = 0; i < 6; ++i)
        Box("Row" + std::to_string(i), content, {0, 300 - 60.0f * i, 220, 60})
            ->AddComponent<Button>()
            ->onClick.AddListener([i] { gTaps.push_back("row" + std::to_string(i)); });
}

void BuildScene() {
    BuildScope scope;
    GameObject* canvas = CreateCanvas("Canvas")->gameObject();
    Box("Board", canvas, {kBoardOrigin.x, kBoardOrigin.y, 7 * kCell, 9 * kCell})->AddComponent<Board>();
    GameObject* label = CreateUIObject("Counter", canvas, {0, 560}, {200, 60});
    auto* counter = canvas->AddComponent<Counter>();
    counter->Label = label->AddComponent<Text>();
    Handle<Counter> c = counter;
    Box("Add", canvas, {20, 1150, 200, 80})->AddComponent<Button>()->onClick.AddListener([c] { c->Add(1); });
    // The answer comes frames later, when the counter may be gone, so the callback tests the
    // handle before using it.
    Box("Ask", canvas, {260, 1150, 200, 80})->AddComponent<Button>()->onClick.AddListener([c] {
        Common::UI::MessageBoxController::ShowMessage("Add ten?", Callback<bool>([c](bool yes) {
                                                          if (yes && c) c->Add(10);
                                                      }),
                                                      "+10", "");
    });
    BuildList(canvas);
    Box("Away", canvas, {740, 600, 100, 100})->AddComponent<Button>();  // right of the screen
}

}  // namespace

int Drive(const std::string& self, const std::string& script, const std::string& dataDir) {
    Application::SetPersistentDataPath(dataDir);
    PlayerPrefs::SetFile(std::filesystem::path(dataDir) / "preferences.dat");
    Resources::SetRoot(TestSupport::ResourcesDir());
    Clock::UseSteppedTime(1.0 / 60.0);
    Application::SetHeadless(true);
    // The canvas is thus 720 x 1280 units, which puts the "Away" button at x 740 past the right
    // edge.
    Screen::SetSize(1080, 1920);  // canvas scale 1.5
    SceneManager::Register("TestScene", BuildScene);

    using App::Automation::GameHooks;
    // Gives the centre of a cell: (3, 4) becomes (360, 640). No value outside the 7 x 9 board,
    // which the driver reports as "no board cell".
    GameHooks::SetCellToCanvasPoint([](int x, int y) -> std::optional<Vec2> {
        if (x < 0 || x >= 7 || y < 0 || y >= 9) return std::nullopt;
        return Vec2{kBoardOrigin.x + (float(x) + 0.5f) * kCell, kBoardOrigin.y + (float(y) + 0.5f) * kCell};
    });
    GameHooks::SetDumpSection("test", [] {
        return nlohmann::ordered_json{{"pid", int(::getpid())}, {"taps", gTaps}, {"drags", gDrags}};
    });

    App::Automation::ScriptHost host;
    host.start = [] { SceneManager::LoadSceneNow("TestScene"); };
    // Saves after the world is reset, so preferences changed while objects are torn down are
    // written as well.
    host.shutdown = [] {
        World::Get().Reset();
        (void)PlayerPrefs::Save();
    };
    // Repeats the arguments main expects for a child. The line to go on from is not among them;
    // the new process gets it from TakeResumeLine.
    host.relaunchCommand = [=] { return std::vector<std::string>{self, "--drive", script, dataDir}; };
    const int status = App::Automation::RunScriptWith(script, host, App::Automation::TakeResumeLine());
    World::Get().Reset();
    return status;
}

}  // namespace AutomationTest
