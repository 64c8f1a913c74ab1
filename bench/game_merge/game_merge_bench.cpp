// The board's costs against what they must cost: a merging drop against the three saves it makes,
// and a frame of the main scene with a full board against an empty frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/presentation.h"
#include "app/scenes/scenes.h"
#include "app/settings.h"
#include "bench/support/ratio_reporter.h"
#include "common/base/local_data_manager.h"
#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/dragable.h"
#include "game/merge/element_json.h"
#include "game/merge/element_model.h"
#include "game/merge/element_view.h"
#include "game/merge/elements_controller.h"
#include "game/merge/player_model.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshDataDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("atelier-bench-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void FreshGame(const std::string& name) {
    Engine::Log::SetEcho(false);  // the saves log the board text; the terminal is not what is measured
    Engine::World::Get().Reset();
    Engine::SceneManager::Clear();
    Engine::Application::SetPersistentDataPath(FreshDataDir(name));
    Engine::Resources::SetRoot(TestSupport::ResourcesDir());
    Engine::PlayerPrefs::SetFile({});
    Engine::PlayerPrefs::Reload();
    ElementModel::DestroyInstance();
    MakeOverModel::DestroyInstance();
    PlayerModel::DestroyInstance();
}

// Ids of the shipped catalogue, so the boards follow the game's content: the first element that
// merges, what two of it make, and every id in file order.
struct ShippedIds {
    int pair = 0;
    int merged = 0;
    std::vector<int> all;
};

const ShippedIds& Ids() {
    static const ShippedIds ids = [] {
        ShippedIds out;
        std::ifstream in(fs::path(TestSupport::ResourcesDir()) / "Configs" / "configs.json");
        std::stringstream text;
        text << in.rdbuf();
        const Configs configs = ReadConfigs(text.str()).value();
        for (const auto& c : configs.elements) {
            out.all.push_back(c.id);
            if (!out.pair && c.next >= 1) out.pair = c.id, out.merged = c.next;
        }
        return out;
    }();
    return ids;
}

// A board of 20 elements, a pair of equal ones among them, like a game under way.
std::string BoardUnderWay() {
    ElementJsonArray board;
    int i = 0;
    for (int id : Ids().all) {
        if (id == Ids().pair) continue;
        board.elements.push_back({{i % 7, 1 + i / 7}, id});
        if (++i == 18) break;
    }
    board.elements.push_back({{0, 0}, Ids().pair});
    board.elements.push_back({{6, 0}, Ids().pair});
    return WriteElementJsonArray(board);
}

ElementsController* BuildBoard() {
    if (!Engine::Prefabs::IsRegistered(ElementsController::kElementPrefab))
        Engine::Prefabs::Register(ElementsController::kElementPrefab, [](Engine::GameObject* parent) {
            Engine::GameObject* root = Engine::CreateUIObject("Element", parent, {}, {92, 92});
            root->GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0, 0});
            root->AddComponent<Engine::Image>();
            auto* view = root->AddComponent<ElementView>();
            root->AddComponent<Dragable>();
            view->ElementSprite = Engine::CreateUIObject("Sprite", root)->AddComponent<Engine::Image>();
            view->Level = Engine::CreateUIObject("Level", root)->AddComponent<Engine::Text>();
            return root;
        });
    Engine::BuildScope scope;
    auto* canvas = Engine::CreateCanvas("Canvas");
    Engine::GameObject* board = Engine::CreateUIObject("Board", canvas->gameObject(), {}, {700, 900});
    auto* rect = board->GetComponent<Engine::RectTransform>();
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    auto* controller = board->AddComponent<ElementsController>();
    controller->ElementParent = rect;
    controller->Selector = Engine::CreateUIObject("Selector", board);
    controller->InfoText = Engine::CreateUIObject("Info", board)->AddComponent<Engine::Text>();
    controller->PackupButton = Engine::CreateUIObject("Packup", board);
    return controller;
}

void BM_DropThatMerges(benchmark::State& state) {
    FreshGame("drop");
    Common::Base::LocalDataManager::SetString(ElementModel::kPlayerData, BoardUnderWay());
    ElementsController* board = BuildBoard();
    Engine::Frame::Tick();
    for (auto _ : state) {
        Engine::GameObject* dragged = board->GetView({0, 0})->gameObject();
        board->OnElementDragEnd(dragged, board->GetElementPos({6, 0}));  // the pair merges
        state.PauseTiming();
        // Back to the same board for the next drop: the merged element off, the pair on again.
        auto* model = ElementModel::GetInstance();
        Engine::Destroy(board->GetView({6, 0})->gameObject());
        model->RemoveElement({6, 0});
        board->LoadElement(model->AddElement(Ids().pair, {0, 0}));
        board->LoadElement(model->AddElement(Ids().pair, {6, 0}));
        Engine::World::Get().ProcessDestroyQueue();
        state.ResumeTiming();
    }
    Engine::World::Get().Reset();
}

// The reference: the same three board texts that drop saves (without the dragged element, without
// both, with the merged one), written to the store by hand.
void BM_ReferenceThreeSaves(benchmark::State& state) {
    FreshGame("saves");
    ElementJsonArray board = ReadElementJsonArray(BoardUnderWay()).value();
    auto without = [&](CellPos cell) {
        std::erase_if(board.elements, [&](const ElementJson& e) { return e.pos == cell; });
        return WriteElementJsonArray(board);
    };
    const std::string first = without({0, 0});
    const std::string second = without({6, 0});
    board.elements.push_back({{6, 0}, Ids().merged});
    const std::string third = WriteElementJsonArray(board);
    // The drop's reset between rounds writes three boards too; so does this one, untimed alike.
    board = ReadElementJsonArray(second).value();
    board.elements.push_back({{0, 0}, Ids().pair});
    const std::string halfReset = WriteElementJsonArray(board);
    const std::string reset = BoardUnderWay();
    for (auto _ : state) {
        for (const std::string* text : {&first, &second, &third})
            Common::Base::LocalDataManager::SetString(ElementModel::kPlayerData, *text);
        state.PauseTiming();
        for (const std::string* text : {&second, &halfReset, &reset})
            Common::Base::LocalDataManager::SetString(ElementModel::kPlayerData, *text);
        state.ResumeTiming();
    }
}

// Every cell taken.
std::string FullBoard() {
    ElementJsonArray board;
    const std::vector<int>& ids = Ids().all;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) board.elements.push_back({{x, y}, ids[size_t(x + 7 * y) % ids.size()]});
    return WriteElementJsonArray(board);
}

bool gPresentation = false;
void EnsurePresentation() {
    if (gPresentation) return;
    App::LaunchOptions options;
    options.headless = true;
    Engine::Application::SetHeadless(true);
    static App::Settings settings = App::LoadSettings(fs::path(TestSupport::ResourcesDir()) / "settings.json");
    App::SetUpPresentation(options, settings);
    App::RegisterScenes(settings);
    gPresentation = true;
}

// Headless runs draw only for screenshots; argument 1 draws every frame as a window would.
void BM_MainSceneFrameFullBoard(benchmark::State& state) {
    FreshGame("frame");
    EnsurePresentation();
    Engine::RenderDevice::SetRenderEveryFrame(state.range(0) != 0);
    Common::Base::LocalDataManager::SetString(ElementModel::kPlayerData, FullBoard());
    Engine::SceneManager::LoadSceneNow("MainScene");
    for (int i = 0; i < 3; ++i) Engine::Frame::Tick();
    int shown = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) shown += ElementsController::GetInstance()->GetView({x, y}) ? 1 : 0;
    if (shown != 63) state.SkipWithError("the main scene does not show a full board");
    for (auto _ : state) Engine::Frame::Tick();
    Engine::World::Get().Reset();
}

// The reference: a frame of an empty world with the same presentation.
void BM_ReferenceEmptyFrame(benchmark::State& state) {
    FreshGame("empty");
    EnsurePresentation();
    Engine::RenderDevice::SetRenderEveryFrame(state.range(0) != 0);
    for (auto _ : state) Engine::Frame::Tick();
}

}  // namespace

BENCHMARK(BM_DropThatMerges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceThreeSaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainSceneFrameFullBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceEmptyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv) {
    return BenchSupport::RunAndPrintRatios(argc, argv,
                                           {
                                               {"BM_DropThatMerges", "BM_ReferenceThreeSaves"},
                                               {"BM_MainSceneFrameFullBoard/0", "BM_ReferenceEmptyFrame/0"},
                                               {"BM_MainSceneFrameFullBoard/1", "BM_ReferenceEmptyFrame/1"},
                                           });
}
