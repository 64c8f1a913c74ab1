/*
 * Exercises the dress-up screen: the list of owned clothes, the outfit on the figure, the news
 * about packed items and the views that follow the outfit. SetUp writes a small catalogue and
 * string table into a resource root of the test's own and registers the item prefab, then Build
 * assembles panel, figure and wardrobe by hand. Tests give items through the model's Packup, open
 * the screen, tap with a simulated pointer and read the result back from the object tree. The
 * models are singletons, so they are forgotten around each test, and Relaunch rebuilds the scene
 * on the same data folder.
 */
#include "game/makeover/makeover_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/table/localization_manager.h"
#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/makeover/character_touch_controller.h"
#include "game/makeover/character_turn_view.h"
#include "game/makeover/make_over_model.h"
#include "game/makeover/outfit_preview.h"
#include "game/makeover/wardrobe_controller.h"
#include "game/makeover/wardrobe_news.h"
#include "tests/game/game_test.h"

namespace {

// The first four entries, one for each part, are what a fresh install owns and wears. Blouse
// shares the type "up" with Tee, so one replaces the other. Ghost's path has no object in the
// figure that Build makes. Tests also pack 203, which is absent here and so does not count as
// clothing.
const char* kCatalogue = R"({"makeover":[
 {"name":"Bob","id":10001,"type":"hair","path":"Hair/Bob","icon":"bob"},
 {"name":"Tee","id":10002,"type":"up","path":"Up/Tee","icon":"tee"},
 {"name":"Shorts","id":10003,"type":"down","path":"Down/Shorts","icon":"shorts"},
 {"name":"Flats","id":10004,"type":"shoes","path":"Shoes/Flats","icon":"flats"},
 {"name":"Blouse","id":10006,"type":"up","path":"Up/Blouse","icon":"blouse"},
 {"name":"Ghost","id":10009,"type":"hair","path":"Hair/Nowhere","icon":"ghost"}]})";

// Names are looked up by clothing_<id>_name, so each catalogue entry needs a row here. The three
// lines above the data hold a title, the column names and the column types.
const char* kStrings =
    "test texts\n"
    "id,string_id,en,zh,zh_tw\n"
    "INT,STRING,STRING,STRING,STRING\n"
    "1,clothing_10001_name,Bob,波波头,波波頭\n"
    "2,clothing_10002_name,Tee,T恤,T恤\n"
    "3,clothing_10003_name,Shorts,短裤,短褲\n"
    "4,clothing_10004_name,Flats,平底鞋,平底鞋\n"
    "5,clothing_10006_name,Blouse,衬衫,襯衫\n"
    "6,clothing_10009_name,Ghost,幽灵,幽靈\n";

class MakeoverScreenTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes first, so that no instance left from earlier keeps another catalogue or save; the
        // next GetInstance() loads from this test's files.
        GameTest::ForgetModels<MakeOverModel, Common::Table::LocalizationManager>();
        Engine::Application::SetSystemLanguage(Engine::SystemLanguage::English);
        mRoot = std::make_unique<GameTest::ConfigRoot>(dataDir());
        // Written after ConfigRoot has copied the shipped files, since it replaces one of them.
        mRoot->Write("configs_makeover", kCatalogue);
        std::filesystem::create_directories(dataDir() / "resources" / "Tables");
        // The same folder that ConfigRoot uses, so this replaces the shipped table. The temporary
        // stream closes at the end of the statement, which puts the text on disk before any model
        // reads it.
        std::ofstream(dataDir() / "resources" / "Tables" / "string.txt", std::ios::binary) << kStrings;
        // The only icon in this root: ConfigRoot copies just Configs and Tables, so the other
        // items have no picture file.
        mRoot->WritePng("Icons/blouse", 32, 32);
        // The expected drag angles and pointer positions are worked out for this size.
        Engine::Screen::SetSize(720, 1280);
        Engine::Prefabs::Register(WardrobeController::kItemPrefab, [](Engine::GameObject* parent) {
            Engine::GameObject* root = Engine::CreateUIObject("Item", parent, {}, {100, 100});
            root->AddComponent<Engine::Image>();
            auto* item = root->AddComponent<WardrobeItemController>();
            // A handle instead of the raw pointer: list items are destroyed when the list is
            // rebuilt, and the check in the listener then skips one that is gone.
            Engine::Handle<WardrobeItemController> handle(item);
            root->AddComponent<Engine::Button>()->onClick.AddListener([handle] {
                if (handle) handle->OnClick();
            });
            item->Icon = Engine::CreateUIObject("Icon", root)->AddComponent<Engine::Image>();
            // Otherwise the icon, lying over the root's image, could take the tap meant for the
            // button.
            item->Icon->SetRaycastTarget(false);
            item->Name = Engine::CreateUIObject("Name", root)->AddComponent<Engine::Text>();
            item->WornMark = Engine::CreateUIObject("Worn", root);
            item->NewMark = Engine::CreateUIObject("New", root);
            return root;
        });
        // Last, because the scene relies on the resource root, the screen size and the prefab set
        // up above.
        Build();
    }
    void TearDown() override {
        // Forgotten while the test's root is still in place, so that no model built from its
        // catalogue reaches the next test. Resetting mRoot then points Resources back to the
        // shipped folder.
        GameTest::ForgetModels<MakeOverModel, Common::Table::LocalizationManager>();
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
            // Splits "Up/Blouse" at the slash into a layer and a piece. The layer is created once
            // and shared, so Tee and Blouse both end up under Up. Each piece starts inactive, so
            // one seen active later was switched on by the code under test.
            Engine::GameObject* layer = mCharacter->Find(p.substr(0, p.find('/')));
            if (!layer) layer = Engine::GameObject::Create(p.substr(0, p.find('/')), mCharacter);
            Engine::GameObject::Create(p.substr(p.find('/') + 1), layer)->SetActive(false);
        }
        mCharacter->SetActive(false);
        mTurner->CharacterRoot = mCharacter;
        // A view two rows of four high at the bottom of the screen.
        Engine::GameObject* wardrobe = Engine::CreateUIObject("Wardrobe", mPanel, {0, -400}, {480, 240});
        mWardrobe = wardrobe->AddComponent<WardrobeController>();
        mWardrobe->View = wardrobe->AddComponent<Engine::ScrollView>();
        Engine::GameObject* container = Engine::CreateUIObject("Container", wardrobe, {}, {480, 240});
        auto* content = container->GetComponent<Engine::RectTransform>();
        // Anchors and pivot at the top left corner keep the first row at the top when the content
        // grows beyond the view, so the scroll offset counts down from there.
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        mWardrobe->View->Content = content;
        mWardrobe->Container = container;
        // In a view of 480 by 240 this gives four columns and two visible rows.
        mWardrobe->CellSize = {120, 120};
        // Collects the id of each item reported as worn, so tests can tell a tap that took effect
        // from one that hit nothing.
        mController->OnWorn = [this](const MakeOverConfig& item) { mWornReports.push_back(item.id); };
        mController->GamePanel = mGamePanel;
        mController->CharacterRoot = mCharacter;
        mController->MakeOverPanel = mPanel;
        mController->Wardrobe = mWardrobe;
        mPanel->SetActive(false);
    }
    // Stands in for a restart of the game: only what was saved in the data folder survives. The
    // scene goes first, then the model, then the store is read again, and Build fills the
    // fixture's pointers anew. Object and model pointers that a test took before this call are
    // dead afterwards, while mWornReports keeps its entries.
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
    // Ids in the order of the list. Children waiting to be destroyed are skipped, because after a
    // rebuild the old buttons can still hang in the container until a later frame, and tests read
    // the list right after SetFilter.
    std::vector<int> Buttons() const {
        std::vector<int> ids;
        for (auto* child : mWardrobe->Container->children())
            if (auto* item = child->GetComponent<WardrobeItemController>(); item && !child->destroyPending())
                ids.push_back(item->config()->id);
        return ids;
    }
    // Reports in the fixed order of this array, not in the order the pieces were put on. Since Tee
    // and Blouse are both checked, a piece that failed to come off would show up as an extra
    // entry.
    std::vector<std::string> Worn() const {
        std::vector<std::string> worn;
        for (const char* path : {"Hair/Bob", "Up/Tee", "Up/Blouse", "Down/Shorts", "Shoes/Flats"})
            if (mCharacter->Find(path)->activeSelf()) worn.push_back(path);
        return worn;
    }
    // Counts every child, also those waiting to be destroyed, so the index matches Buttons() only
    // while there are none.
    Engine::GameObject* Item(int index) const { return mWardrobe->Container->children()[size_t(index)]; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (auto* child : mWardrobe->Container->children())
            if (!child->destroyPending()) names.push_back(child->GetComponent<WardrobeItemController>()->Name->text());
        return names;
    }
    // Entry i belongs to the same button as entry i of Buttons(), Names() and NewTags(), since
    // they walk the same children in the same order.
    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (auto* child : mWardrobe->Container->children())
            if (!child->destroyPending()) marks.push_back(child->GetComponent<WardrobeItemController>()->worn());
        return marks;
    }
    std::vector<bool> NewTags() const {
        std::vector<bool> tags;
        for (auto* child : mWardrobe->Container->children())
            if (!child->destroyPending()) tags.push_back(child->GetComponent<WardrobeItemController>()->isNew());
        return tags;
    }
    // Goes through the pointer input instead of calling OnClick, so clipping and hit testing take
    // part and a button scrolled out of view gets nothing. The frame between down and up lets the
    // press be handled before the release arrives.
    void TapItem(int index) {
        auto* rect = Item(index)->GetComponent<Engine::RectTransform>();
        Engine::Vec2 at = rect->screenRect().center();
        Engine::Input::SimulatePointerDown(at);
        RunFrames(1);
        Engine::Input::SimulatePointerUp(at);
        RunFrames(1);
    }

    std::unique_ptr<GameTest::ConfigRoot> mRoot;
    // The scene owns these objects. The pointers are set by Build and hold until the next
    // Relaunch.
    Engine::GameObject* mGamePanel = nullptr;
    Engine::GameObject* mPanel = nullptr;
    Engine::GameObject* mCharacter = nullptr;
    MakeoverController* mController = nullptr;
    WardrobeController* mWardrobe = nullptr;
    CharacterTouchController* mTurner = nullptr;
    std::vector<int> mWornReports;
};

// Nothing is packed here, so list and outfit come from the defaults alone.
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
    // Index 4 is the first place after the four default items, so this is the first of the two
    // blouses.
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
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true, true, false}));
    TapItem(4);  // the blouse
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));
    // The tee at index 1 loses its mark because it has the same type as the blouse; the other
    // parts are untouched.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true, true, true}));
    EXPECT_EQ(mWornReports, (std::vector<int>{10006}));
    TapItem(4);  // already worn: stays on
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));

    mController->OnClose();
    Open();
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));

    // Build makes a new figure with each piece inactive, so the blouse can only be back on because
    // the choice was saved.
    Relaunch();
    Open();
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));
}

TEST_F(MakeoverScreenTest, ItemWithoutAnObjectChangesTheModelOnly) {
    MakeOverModel::GetInstance()->Packup(10009);
    Open();
    TapItem(4);
    // show maps a part to the id worn there. The model takes the ghost although the figure cannot
    // show it, and Bob still comes off, which leaves the hair layer empty below.
    EXPECT_EQ(MakeOverModel::GetInstance()->data().show.at("hair"), 10009);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Up/Tee", "Down/Shorts", "Shoes/Flats"}));
}

TEST_F(MakeoverScreenTest, DraggingAcrossTheCharacterTurnsIt) {
    Open();
    // Starting from 30 rather than 0 shows that a drag adds to the angle she had at the press.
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

TEST_F(MakeoverScreenTest, ButtonsCarryTheItemsNamesInThePlayersLanguage) {
    MakeOverModel::GetInstance()->Packup(10006);
    Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "Tee", "Shorts", "Flats", "Blouse"}));
    mController->OnClose();
    // Changed while the screen is shut. The next opening builds the buttons again and so takes the
    // names from the zh_tw column.
    Common::Table::LocalizationManager::GetInstance()->SetLanguage(Engine::SystemLanguage::ChineseTraditional);
    Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"波波頭", "T恤", "短褲", "平底鞋", "襯衫"}));
}

TEST_F(MakeoverScreenTest, TabsNarrowTheListToOnePart) {
    auto* model = MakeOverModel::GetInstance();
    // Both the order of packing and the repeated blouse have to survive each filter below.
    for (int id : {10006, 10009, 10006}) model->Packup(id);
    Open();
    const struct {
        const char* part;
        std::vector<int> buttons;
    } cases[] = {{"up", {10002, 10006, 10006}},
                 {"hair", {10001, 10009}},
                 {"shoes", {10004}},
                 {"", {10001, 10002, 10003, 10004, 10006, 10009, 10006}}};
    for (const auto& c : cases) {
        mWardrobe->SetFilter(c.part);
        EXPECT_EQ(Buttons(), c.buttons) << c.part;
    }
    // Nothing is packed between here and the reopening. An opening with news would clear the
    // filter, as NewPiecesStayAtTheEndTaggedUntilTheNextOpening shows.
    mWardrobe->SetFilter("up");
    mController->OnClose();
    Open();
    EXPECT_EQ(Buttons(), (std::vector<int>{10002, 10006, 10006})) << "the tab stays chosen while the screen is shut";
}

// More items than the view holds: the last ones lie below it, out of reach until scrolled to.
TEST_F(MakeoverScreenTest, ALongWardrobeScrollsToItsLastItem) {
    // Four default items and seven blouses make eleven, in rows of 4, 4 and 3. Unseen() is not
    // read before the packing, so these count as already known and the opening does not scroll to
    // them.
    for (int i = 0; i < 7; ++i) MakeOverModel::GetInstance()->Packup(10006);
    Open();
    ASSERT_EQ(Buttons().size(), 11u);  // three rows of four; the view shows two
    Engine::GameObject* last = Item(10);
    const Engine::Vec2 centre = last->GetComponent<Engine::RectTransform>()->screenRect().center();
    // HiddenBy gives the mask that cuts the point off, or null when the point can be seen.
    EXPECT_NE(Engine::RectMask::HiddenBy(last, centre), nullptr);
    TapItem(10);
    EXPECT_EQ(mWornReports, std::vector<int>{}) << "a hidden button cannot be tapped";

    mWardrobe->View->SetOffset({0, 1000});
    // Three rows of 120 are 360 high and the view shows 240, so the offset is held to 120 however
    // much is asked for.
    EXPECT_FLOAT_EQ(mWardrobe->View->offset().y, 120);  // one row further, and no more
    TapItem(10);
    EXPECT_EQ(mWornReports, (std::vector<int>{10006}));
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Hair/Bob", "Up/Blouse", "Down/Shorts", "Shoes/Flats"}));
}

// Packed clothing is news until the wardrobe opens, across a restart; what is not clothing is not.
TEST_F(MakeoverScreenTest, PackedClothingIsNewsUntilTheWardrobeOpens) {
    Engine::GameObject* button = Engine::CreateUIObject("MakeOverButton", mGamePanel);
    auto* badge = button->AddComponent<WardrobeNewsBadge>();
    badge->Dot = Engine::CreateUIObject("Dot", button);
    badge->Sparkle = Engine::CreateUIObject("Sparkle", button)->AddComponent<Engine::ParticleSystem>();
    // Without this the particles could start by themselves, and isPlaying() would say nothing
    // about the badge.
    badge->Sparkle->settings().playOnAwake = false;
    badge->SparkleDelay = 0.2f;
    RunFrames(2);
    EXPECT_FALSE(badge->Dot->activeSelf()) << "a fresh install has no news";

    MakeOverModel::GetInstance()->Packup(203);
    // 30 frames are half a second, well past the delay of 0.2, so a sparkle for this item would
    // have begun by now.
    RunFrames(30);
    EXPECT_FALSE(badge->Dot->activeSelf());
    EXPECT_FALSE(badge->Sparkle->isPlaying());

    MakeOverModel::GetInstance()->Packup(10006);
    RunFrames(6);  // 0.1 s: the packed item is still flying to the button
    EXPECT_FALSE(badge->Sparkle->isPlaying());
    // Together 18 frames, or 0.3 seconds, which is past the delay.
    RunFrames(12);
    EXPECT_TRUE(badge->Sparkle->isPlaying());
    EXPECT_TRUE(badge->Dot->activeSelf());

    Relaunch();
    // One and not two: 203 was packed as well but is not clothing. The count comes from the saved
    // data, as the model was just forgotten.
    EXPECT_EQ(WardrobeNews::Unseen(), 1);
    Open();
    EXPECT_EQ(WardrobeNews::Unseen(), 0);
    // That the news has been seen is saved too, otherwise the blouse would count again after the
    // restart.
    Relaunch();
    EXPECT_EQ(WardrobeNews::Unseen(), 0);
}

// What was packed since the last opening keeps its place at the end of the list and is tagged as
// new for that one opening (a tap on it clears its tag at once); the opening scrolls to it.
TEST_F(MakeoverScreenTest, NewPiecesStayAtTheEndTaggedUntilTheNextOpening) {
    // This read has to come before the packing: it takes what is owned so far as known, and only
    // later pieces count as news.
    EXPECT_EQ(WardrobeNews::Unseen(), 0);  // what a fresh install owns is not news
    // With this filter kept, neither new piece would be listed, so the opening has to drop it.
    mWardrobe->SetFilter("shoes");
    auto* model = MakeOverModel::GetInstance();
    for (int id : {10006, 203, 10009}) model->Packup(id);
    Open();
    EXPECT_EQ(mWardrobe->filter(), "") << "news shows every part";
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004, 10006, 10009}));
    EXPECT_EQ(NewTags(), (std::vector<bool>{false, false, false, false, true, true}));
    mWardrobe->SetFilter("up");
    EXPECT_EQ(Buttons(), (std::vector<int>{10002, 10006}));
    EXPECT_EQ(NewTags(), (std::vector<bool>{false, true})) << "the tags last the whole opening";
    // In the filtered list index 1 is the blouse, the only tagged button in view.
    TapItem(1);
    EXPECT_EQ(NewTags(), (std::vector<bool>{false, false}));
    mWardrobe->SetFilter("");

    mController->OnClose();
    model->Packup(10006);
    Open();
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004, 10006, 10009, 10006}));
    // Only the copy packed since the last opening is tagged. The blouse at index 4 has the same id
    // and stays untagged, so a tag belongs to one place in the list and not to an id.
    EXPECT_EQ(NewTags(), (std::vector<bool>{false, false, false, false, false, false, true}));

    Relaunch();
    Open();
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004, 10006, 10009, 10006}));
    // The list itself is restored, but each piece in it was seen in an earlier opening.
    EXPECT_EQ(NewTags(), std::vector<bool>(7, false));
}

// An opening with news scrolls to the row of the first new piece, so it is in sight.
TEST_F(MakeoverScreenTest, AnOpeningWithNewsScrollsToTheFirstNewPiece) {
    // As above, the read before the packing is what makes the seven blouses news.
    // ALongWardrobeScrollsToItsLastItem packs the same seven without it and opens unscrolled.
    EXPECT_EQ(WardrobeNews::Unseen(), 0);
    for (int i = 0; i < 7; ++i) MakeOverModel::GetInstance()->Packup(10006);
    Open();
    ASSERT_EQ(Buttons().size(), 11u);  // three rows of four; the view shows two
    // The first new piece has index 4, which is the start of the second row, 120 down. That is
    // also as far as the list can scroll.
    EXPECT_FLOAT_EQ(mWardrobe->View->offset().y, 120);
    Engine::GameObject* firstNew = Item(4);
    const Engine::Vec2 centre = firstNew->GetComponent<Engine::RectTransform>()->screenRect().center();
    EXPECT_EQ(Engine::RectMask::HiddenBy(firstNew, centre), nullptr);

    mController->OnClose();
    // Moved back to the top by hand, so that a scroll by the next opening would show.
    mWardrobe->View->SetOffset({0, 0});
    Open();
    EXPECT_FLOAT_EQ(mWardrobe->View->offset().y, 0) << "no news: the list stays where it was";
}

// Two copies of the worn piece: one frame, on the copy chosen, or on the first listed.
TEST_F(MakeoverScreenTest, OnlyTheWornCopyOfADuplicateIsFramed) {
    auto* model = MakeOverModel::GetInstance();
    model->Packup(10006);
    model->Packup(10006);
    model->Packup(10002);  // a second copy of what she wears
    Open();
    EXPECT_EQ(Buttons(), (std::vector<int>{10001, 10002, 10003, 10004, 10006, 10006, 10002}));
    // No copy has been chosen yet, so the first tee listed carries the frame and the one at index
    // 6 does not.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true, true, false, false, false}));
    TapItem(5);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true, true, false, true, false}));
    TapItem(4);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true, true, true, false, false}));
    TapItem(6);
    // Back to the tee, but through its second copy: the frame goes to index 6 and not to the first
    // tee at index 1.
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true, true, false, false, true}));
    mController->OnClose();
    Open();
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true, true, false, false, true}))
        << "the chosen copy stays framed";
    mWardrobe->SetFilter("up");
    // Filtered, the list is tee, blouse, blouse, tee. The chosen copy moves from index 6 to 3 and
    // keeps its frame, so the choice does not hang on the position shown.
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, true}));
}

// Turning her keeps her width: seen side-on she is darker, past a quarter turn she is mirrored.
TEST_F(MakeoverScreenTest, TurningHerShadesAndMirrorsInsteadOfNarrowing) {
    Engine::GameObject* canvas = Engine::CreateCanvas("Figure")->gameObject();
    Engine::GameObject* root = Engine::CreateUIObject("Character", canvas, {0, 0}, {200, 400});
    auto* view = root->AddComponent<CharacterTurnView>();
    view->SideShade = 0.3f;
    Engine::GameObject* body = Engine::CreateUIObject("Body", root, {0, 0}, {200, 400});
    body->AddComponent<Engine::Image>();
    // The tee sits two levels below the root, so shade and mirroring have to reach nested images
    // and not just direct children.
    Engine::GameObject* up = Engine::CreateUIObject("Up", root, {0, 0}, {200, 400});
    Engine::GameObject* tee = Engine::CreateUIObject("Tee", up, {0, 0}, {200, 400});
    tee->AddComponent<Engine::Image>();
    // The light is 1 - SideShade * |sin(turn)|. At -30 degrees that is 1 - 0.3 * 0.5 = 0.85, and
    // at 90 it is 0.7, the darkest. Mirroring starts beyond 90 degrees to either side, so 90
    // itself is not mirrored while 120 and -135 are.
    const struct {
        float turn;
        bool mirrored;
        float light;
    } cases[] = {
        {0, false, 1},  {60, false, 1 - 0.3f * 0.8660254f},  {90, false, 0.7f},  {120, true, 1 - 0.3f * 0.8660254f},
        {180, true, 1}, {-135, true, 1 - 0.3f * 0.7071068f}, {-30, false, 0.85f}};
    for (const auto& c : cases) {
        root->transform().SetEulerAngles({0, c.turn, 0});
        RunFrames(1);
        int drawn = 0;
        for (const Engine::DrawCommand& cmd : Engine::CollectDrawList()) {
            // The list holds whatever the scene draws; only the two images of this figure matter
            // here.
            if (cmd.source != body && cmd.source != tee) continue;
            ++drawn;
            EXPECT_NEAR(cmd.rect.width, 200, 0.01) << c.turn << ": she keeps her width";
            EXPECT_NEAR(cmd.rect.height, 400, 0.01) << c.turn;
            EXPECT_EQ(cmd.flipX, c.mirrored) << c.turn;
            EXPECT_NEAR(cmd.color.r, c.light, 1e-3) << c.turn;
            EXPECT_FLOAT_EQ(cmd.color.a, 1) << c.turn;
        }
        // Without this count the loop would pass when nothing at all was drawn.
        EXPECT_EQ(drawn, 2) << c.turn;
        EXPECT_NEAR(root->transform().eulerAngles().y, c.turn, 1e-3) << "the turn itself stays on the root";
    }
}

// Her card on the merge screen wears what she wears, and changes with the outfit.
TEST_F(MakeoverScreenTest, TheOutfitPreviewFollowsWhatSheWears) {
    // The preview looks for a piece under Character/ followed by its catalogue path. No hair
    // picture is written, so that part has nothing to show.
    mRoot->WritePng("Character/Up/Tee", 8, 16);
    mRoot->WritePng("Character/Up/Blouse", 8, 16);
    Engine::GameObject* card = Engine::CreateUIObject("Card", mGamePanel);
    auto* preview = card->AddComponent<OutfitPreview>();
    // The keys are the type names used in the catalogue.
    for (const char* part : {"hair", "up"})
        preview->Parts[part] = Engine::CreateUIObject(part, card)->AddComponent<Engine::Image>();
    RunFrames(1);
    ASSERT_NE(preview->Parts["up"]->sprite(), nullptr);
    EXPECT_EQ(preview->Parts["up"]->sprite()->path, "Character/Up/Tee");
    MakeOverModel::GetInstance()->Packup(10006);
    // Called on the controller directly while the panel is shut, so the preview has to follow the
    // outfit and not the screen.
    mController->Change(10006);
    RunFrames(1);
    ASSERT_NE(preview->Parts["up"]->sprite(), nullptr);
    EXPECT_EQ(preview->Parts["up"]->sprite()->path, "Character/Up/Blouse");
    mController->Change(10009);  // a hair item whose picture is missing: that part shows nothing
    RunFrames(1);
    EXPECT_EQ(preview->Parts["hair"]->sprite(), nullptr);
    EXPECT_FALSE(preview->Parts["hair"]->enabled()) << "no blank rectangle in its place";
    // One part without a picture must not blank the others.
    EXPECT_TRUE(preview->Parts["up"]->enabled());
}

}  // namespace
