#include "game/makeover/makeover_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/character_touch_controller.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/wardrobe_controller.h"
#include "tests/game/game_test.h"

namespace {

const char* kCatalogue = R"({"makeover":[
 {"name":"Bob","id":10001,"type":"hair","path":"Hair/Bob","icon":"bob"},
 {"name":"Tee","id":10002,"type":"up","path":"Up/Tee","icon":"tee"},
 {"name":"Shorts","id":10003,"type":"down","path":"Down/Shorts","icon":"shorts"},
 {"name":"Flats","id":10004,"type":"shoes","path":"Shoes/Flats","icon":"flats"},
 {"name":"Blouse","id":10006,"type":"up","path":"Up/Blouse","icon":"blouse"},
 {"name":"Ghost","id":10009,"type":"hair","path":"Hair/Nowhere","icon":"ghost"}]})";

class MakeoverScreenTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameTest::ForgetModels<MakeOverModel>();
        mRoot = std::make_unique<GameTest::ConfigRoot>(dataDir());
        mRoot->Write("configs_makeover", kCatalogue);
        mRoot->WritePng("Icons/blouse", 32, 32);
        Engine::Screen::SetSize(720, 1280);
        Engine::Prefabs::Register(WardrobeController::kItemPrefab, [](Engine::GameObject* parent) {
            Engine::GameObject* root = Engine::CreateUIObject("Item", parent, {}, {100, 100});
            root->AddComponent<Engine::Image>();
            auto* item = root->AddComponent<WardrobeItemController>();
            Engine::Handle<WardrobeItemController> handle(item);
            root->AddComponent<Engine::Button>()->onClick.AddListener([handle] {
                if (handle) handle->OnClick();
            });
            item->Icon = Engine::CreateUIObject("Icon", root)->AddComponent<Engine::Image>();
            item->Icon->SetRaycastTarget(false);
            return root;
        });
        Build();
    }
    void TearDown() override {
        GameTest::ForgetModels<MakeOverModel>();
        mRoot.reset();
        EngineTest::TearDown();
    }

    void Build() {
        Engine::BuildScope scope;
        Engine::GameObject* canvas = Engine::CreateCanvas("Canvas")->gameObject();
        mGamePanel = Engine::CreateUIObject("GamePanel", canvas);
        mPanel = Engine::CreateUIObject("MakeOverPanel", canvas, {}, {720, 1280});
        mController = mPanel->AddComponent<MakeoverController>();
        Engine::GameObject* area = Engine::CreateUIObject("Area", mPanel, {0, 300}, {720, 600});
        area->AddComponent<Engine::Image>();
        mTurner = area->AddComponent<CharacterTouchController>();
        mCharacter = Engine::GameObject::Create("Character", mPanel);
        for (const char* path : {"Hair/Bob", "Up/Tee", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}) {
            std::string p(path);
            Engine::GameObject* layer = mCharacter->Find(p.substr(0, p.find('/')));
            if (!layer) layer = Engine::GameObject::Create(p.substr(0, p.find('/')), mCharacter);
            Engine::GameObject::Create(p.substr(p.find('/') + 1), layer)->SetActive(false);
        }
        mCharacter->SetActive(false);
        mTurner->CharacterRoot = mCharacter;
        Engine::GameObject* wardrobe = Engine::CreateUIObject("Wardrobe", mPanel, {0, -400}, {720, 400});
        mWardrobe = wardrobe->AddComponent<WardrobeController>();
        mWardrobe->Container = Engine::CreateUIObject("Container", wardrobe, {}, {720, 400});
        mWardrobe->CellSize = {120, 120};
        mController->GamePanel = mGamePanel;
        mController->CharacterRoot = mCharacter;
        mController->MakeOverPanel = mPanel;
        mController->Wardrobe = mWardrobe;
        mPanel->SetActive(false);
    }
    void Relaunch() {
        Engine::World::Get().Reset();
        GameTest::ForgetModels<MakeOverModel>();
        GameTest::ReloadStore();
        Build();
    }
    void Open() {
        mController->Open();
        RunFrames(2);
    }
    std::vector<int> Buttons() const {
        std::vector<int> ids;
        for (auto* child : mWardrobe->Container->children())
            if (auto* item = child->GetComponent<WardrobeItemController>(); item && !child->destroyPending())
                ids.push_back(item->config()->id);
        return ids;
    }
    std::vector<std::string> Worn() const {
        std::vector<std::string> worn;
        for (const char* path : {"Hair/Bob", "Up/Tee", "Up/Blouse", "Down/Shorts", "Shoes/Flats"})
            if (mCharacter->Find(path)->activeSelf()) worn.push_back(path);
        return worn;
    }
    void TapItem(int index) {
        auto* rect = mWardrobe->Container->children()[size_t(index)]->GetComponent<Engine::RectTransform>();
        Engine::Vec2 at = rect->screenRect().center();
        Engine::Input::SimulatePointerDown(at);
        RunFrames(1);
        Engine::Input::SimulatePointerUp(at);
        RunFrames(1);
    }

    std::unique_ptr<GameTest::ConfigRoot> mRoot;
    Engine::GameObject* mGamePanel = nullptr;
    Engine::GameObject* mPanel = nullptr;
    Engine::GameObject* mCharacter = nullptr;
    MakeoverController* mController = nullptr;
    WardrobeController* mWardrobe = nullptr;
    CharacterTouchController* mTurner = nullptr;
};

TEST_F(MakeoverScreenTest, OpeningOnAFreshInstallShowsTheDefaultOutfit) {
    Open();
    EXPECT_TRUE(mPanel->activeSelf());
    EXPECT_TRUE(mCharacter->activeSelf());
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004}));
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Tee", "Down/Shorts", "Shoes/Flats"}));

    mController->OnClose();
    EXPECT_TRUE(mGamePanel->activeSelf());
    EXPECT_FALSE(mCharacter->activeSelf());
    EXPECT_FALSE(mPanel->activeSelf());
}

TEST_F(MakeoverScreenTest, PackedItemsJoinTheListAtTheEnd) {
    auto* model = MakeOverModel::GetInstance();
    model->Packup(10006);
    model->Packup(203);    // not clothing: kept in the wardrobe, no button
    model->Packup(10006);  // twice owned, two buttons
    Open();
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004, 10006, 10006}));
    auto* item = mWardrobe->Container->children()[4]->GetComponent<WardrobeItemController>();
    ASSERT_NE(item->Icon->sprite(), nullptr);
    EXPECT_EQ(item->Icon->sprite()->path, "Icons/blouse");

    // Reopening rebuilds the list rather than adding to it.
    mController->OnClose();
    Open();
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004, 10006, 10006}));
}

TEST_F(MakeoverScreenTest, PressingAnItemPutsItOnInPlaceOfThePart) {
    MakeOverModel::GetInstance()->Packup(10006);
    Open();
    TapItem(4);  // the blouse
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));
    TapItem(4);  // already worn: stays on
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));

    mController->OnClose();
    Open();
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));

    Relaunch();
    Open();
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));
}

TEST_F(MakeoverScreenTest, ItemWithoutAnObjectChangesTheModelOnly) {
    MakeOverModel::GetInstance()->Packup(10009);
    Open();
    TapItem(4);
    EXPECT_EQ(MakeOverModel::GetInstance()->data().show.at("hair"), 10009);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Up/Tee", "Down/Shorts", "Shoes/Flats"}));
}

TEST_F(MakeoverScreenTest, DraggingAcrossTheCharacterTurnsIt) {
    Open();
    mCharacter->transform().SetEulerAngles({0, 30, 0});
    struct Step {
        float dx, dy;
        float expectedY;
    };
    // From the press at (360, 900): a quarter of the width right, a quarter left, back over the press, up only.
    const Step steps[] = {{180, 0, 30 - 50}, {-180, 0, 30 + 50}, {0, 15, 30}, {0, 200, 30}};
    Engine::Vec2 press{360, 900};
    Engine::Input::SimulatePointerDown(press);
    RunFrames(1);
    for (const auto& s : steps) {
        Engine::Input::SimulatePointerMove(press + Engine::Vec2(s.dx, s.dy));
        RunFrames(1);
        EXPECT_NEAR(mCharacter->transform().eulerAngles().y, s.expectedY, 1e-3) << s.dx << "," << s.dy;
        EXPECT_NEAR(mCharacter->transform().eulerAngles().x, 0, 1e-3);
    }
    Engine::Input::SimulatePointerUp(press);
    RunFrames(1);
}

}  // namespace
