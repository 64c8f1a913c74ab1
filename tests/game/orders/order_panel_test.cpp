// What a player sees of a delivery: the items fly from their cells into the card, the rewards to
// their counters, the next order slides in. The delivery itself is finished and saved at the tap.
#include "game/orders/order_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/base/resource_loader.h"
#include "engine/tween/tween.h"
#include "tests/game/merge/board_fixture.h"

namespace {

using Engine::GameObject;

// Order 1 wants the bud that stands on (1, 0) and pays energy and the star that reaches level 2,
// which unlocks a second generator; order 2 wants a leaf nobody made.
constexpr const char* kOrders = R"({
 "levels":[{"level":1,"stars":1},{"level":2,"stars":5,"unlock":1},{"level":3,"stars":0}],
 "orders":[
  {"id":1,"items":[11],"reward":{"energy":5,"stars":1},"level":1,"weight":1},
  {"id":2,"items":[12],"reward":{"stars":1},"level":1,"weight":1},
  {"id":3,"items":[13],"reward":{"stars":1},"level":1,"weight":1}]})";

// Fixture that puts an order row with two cards above the merge board and drives it frame by
// frame. Each test calls StartScreen first, since SetUp prepares only data. Checks made right
// after Deliver see the finished saves with the pictures still on their way; RunFrames then plays
// the tweens.
class OrderPanelTest : public BoardFixture::Test {
protected:
    void SetUp() override {
        BoardFixture::Test::SetUp();
        // Models outlive a single test, so the order model is dropped here to make the next access
        // read the settings and saves written below. TearDown drops it again for whichever test
        // follows.
        GameTest::ForgetModels<OrderModel>();
        Engine::Tween::Clear();
        mRoot->Write("orders", kOrders);
        for (const char* picture : {"Elements/bud", "Elements/leaf", "Elements/rose", "Elements/box"})
            mRoot->WritePng(picture, 64, 64);
        // Orders 1 and 2 are already on the cards, which leaves order 3 as the one to draw once
        // order 1 is delivered. That is why a test can expect the rose in the first card.
        Engine::PlayerPrefs::SetString(OrderModel::kOrdersData, R"({"orders":[1,2],"pending":[]})");
    }
    void TearDown() override {
        Engine::Tween::Clear();
        GameTest::ForgetModels<OrderModel>();
        BoardFixture::Test::TearDown();
    }

    // Both anchors sit at (0, 0), so `at` is an offset from one corner of the parent and doesn't
    // depend on the parent's size.
    static GameObject* Box(const std::string& name, GameObject* parent, Engine::Vec2 at, Engine::Vec2 size) {
        GameObject* go = Engine::CreateUIObject(name, parent, at, size);
        go->GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0, 0});
        return go;
    }
    // Every picture uses the bud sprite, because the tests look at the motion of these objects and
    // not at what they show. The PNG must have been written by SetUp before this loads it.
    static Engine::Image* Picture(GameObject* go) {
        auto* image = go->AddComponent<Engine::Image>();
        image->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>("Elements/bud", false));
        return image;
    }

    // The board, and above it an order row of two cards, a level badge and an energy counter.
    void StartScreen() {
        // The board comes first: BuildRow hands mBoard to the panel and looks up the Canvas by
        // name.
        BuildBoard();
        BuildRow();
        RunFrames(2);
    }
    void BuildRow() {
        // The scope covers the whole build because the panel is added before its fields and slots
        // are filled in.
        Engine::BuildScope scope;
        GameObject* canvas = Engine::World::Get().Find("Canvas");
        GameObject* row = Box("Orders", canvas, {360, 1100}, {720, 120});
        mPanel = row->AddComponent<OrderPanel>();
        mPanel->BoardView = mBoard;
        // A delivery changes the board through these two callbacks. They capture the fixture, so
        // mBoard is read when they are called, not when they are set.
        mPanel->Board.remove = [this](CellPos pos) { mBoard->RemoveElementAt(pos); };
        mPanel->Board.place = [this](int id, CellPos pos) { return mBoard->PlaceElement(id, pos); };
        GameObject* star = Box("Star", row, {40, 80}, {40, 40});
        Picture(star);
        mPanel->LevelStar = star;
        mPanel->LevelText = Box("Level", row, {80, 80}, {40, 40})->AddComponent<Engine::Text>();
        mCounter = Box("Energy", canvas, {600, 1230}, {60, 60});
        mPanel->EnergyCounter = mCounter->GetComponent<Engine::RectTransform>();
        // Cards are 200 wide and 220 apart, at x = 250 and 470, which leaves a gap of 20 between
        // them.
        for (int s = 0; s < 2; ++s) {
            OrderPanel::Slot slot;
            GameObject* card = Box("Order" + std::to_string(s), row, {250 + 220.f * float(s), 60}, {200, 110});
            Picture(card);
            slot.Root = card;
            // Icon and tick are pushed in the same pass, so index i means the same item in both
            // lists. The icons get no sprite here; the panel sets it from the order.
            for (size_t i = 0; i < OrderPanel::kItemsPerOrder; ++i) {
                GameObject* icon = Box("Item", card, {35 + 65.f * float(i), 80}, {54, 54});
                slot.Icons.push_back(icon->AddComponent<Engine::Image>());
                slot.Ticks.push_back(Box("Tick", icon, {}, {20, 20}));
            }
            slot.EnergyReward = Box("EnergyReward", card, {30, 20}, {40, 30});
            Picture(Box("Icon", slot.EnergyReward.get(), {}, {20, 20}));
            slot.StarReward = Box("StarReward", card, {80, 20}, {40, 30});
            Picture(Box("Icon", slot.StarReward.get(), {}, {20, 20}));
            slot.DeliverButton = Box("Deliver", card, {150, 20}, {80, 30});
            mPanel->Slots.push_back(std::move(slot));
        }
    }

    // Objects of that name in the order row, not counting those about to go.
    size_t Flying(const char* name) const {
        // The search takes in inactive objects too. An object already marked for destruction can
        // still be in the tree, so it is skipped; otherwise a picture that has landed would count
        // as flying.
        std::vector<Engine::RectTransform*> all;
        mPanel->gameObject()->GetComponentsInChildren(all, true);
        size_t n = 0;
        for (auto* rect : all) n += rect->gameObject()->name() == name && !rect->gameObject()->destroyPending();
        return n;
    }
    // Gives the first match, or null when there is none, so a caller that dereferences the result
    // should check Flying first.
    GameObject* Find(const char* name) const {
        std::vector<Engine::RectTransform*> all;
        mPanel->gameObject()->GetComponentsInChildren(all, true);
        for (auto* rect : all)
            if (rect->gameObject()->name() == name && !rect->gameObject()->destroyPending()) return rect->gameObject();
        return nullptr;
    }
    // These read the stored text and not the model, so a check sees what a relaunch would load.
    static std::string SavedOrders() { return Engine::PlayerPrefs::GetString(OrderModel::kOrdersData, ""); }
    static std::string SavedLevel() { return Engine::PlayerPrefs::GetString(OrderModel::kPlayerLevel, ""); }

    // Both point into the current world and are set by BuildRow. After a World reset they must not
    // be used until StartScreen has run again.
    OrderPanel* mPanel = nullptr;
    GameObject* mCounter = nullptr;
};

TEST_F(OrderPanelTest, DeliveredItemFliesToTheCardWhileTheSaveAlreadyHoldsTheResult) {
    StartScreen();
    GameObject* card = mPanel->Slots[0].Root.get();
    // Taken before the delivery, because the card itself is moved by the slide-in and has to end
    // exactly here.
    const Engine::Vec3 home = card->transform().position();
    ASSERT_TRUE(mPanel->Slots[0].DeliverButton->activeSelf());
    mPanel->Deliver(0);

    // Finished in the saves: the bud is gone, level 2 reached, its generator placed on the freed cell,
    // the next order drawn.
    EXPECT_EQ(Shown({1, 0}), 1);
    // Level 1 asks for 1 star and the order pays 1, so 0 + 1 reaches level 2 and nothing is
    // carried over.
    EXPECT_EQ(SavedLevel(), R"({"level":2,"stars":0})");
    EXPECT_EQ(SavedOrders().find("\"orders\":[1,"), std::string::npos) << SavedOrders();
    EXPECT_EQ(Saved().find(R"("id":11)"), std::string::npos) << Saved();
    // Only pictures move: the bud's from its cell, the rewards from the card; the next order waits.
    ASSERT_EQ(Flying("DeliveredItem"), 1u);
    const Engine::Vec3 start = Find("DeliveredItem")->transform().position();
    EXPECT_NEAR(start.x, Screen(CellPos{1, 0}).x, 1);
    EXPECT_NEAR(start.y, Screen(CellPos{1, 0}).y, 1);
    EXPECT_EQ(Flying("DeliveredReward"), 2u) << "energy and the star";
    EXPECT_EQ(Flying("DeliveredCard"), 1u);
    EXPECT_EQ(card->transform().localScale().x, 0) << "the next order is not shown yet";
    EXPECT_EQ(mPanel->LevelText->text(), "1") << "until the star lands on the badge";
    // The board already holds the generator, but its picture starts more than 100 units above its
    // cell and drops into place.
    EXPECT_GT(mBoard->GetView({1, 0})->Picture->transform().localPosition().y, 100)
        << "the generator comes from the card";

    // Seconds become frames at 60 a second, with two spare for the landing: a flight of 0.5 s
    // would give 30 + 2 = 32.
    RunFrames(int(OrderPanel::kItemFlySeconds * 60) + 2);
    EXPECT_EQ(Flying("DeliveredItem"), 0u) << "landed in the card";
    EXPECT_NE(Find("MergeBurst"), nullptr) << "the card's sparkles";

    // Two more seconds let every remaining tween finish. The exact positions and scales below
    // would show one that stopped short or left an object enlarged.
    RunFrames(120);
    for (const char* name : {"DeliveredItem", "DeliveredReward", "DeliveredCard"}) EXPECT_EQ(Flying(name), 0u) << name;
    EXPECT_EQ(card->transform().position(), home);
    EXPECT_EQ(card->transform().localScale(), (Engine::Vec3{1, 1, 1}));
    EXPECT_EQ(mPanel->LevelText->text(), "2");
    EXPECT_EQ(mPanel->LevelStar->transform().localScale(), (Engine::Vec3{1, 1, 1})) << "the celebration is over";
    EXPECT_EQ(mCounter->transform().localScale(), (Engine::Vec3{1, 1, 1}));
    EXPECT_EQ(mPanel->Slots[0].Icons[0]->sprite()->path, "Elements/rose") << "a new order in the card";
}

TEST_F(OrderPanelTest, AKillMidDeliveryLeavesTheFinishedDelivery) {
    StartScreen();
    mPanel->Deliver(0);
    // Ten frames must be fewer than the flight takes; the assertion after it confirms the item is
    // still in the air when the world goes.
    RunFrames(10);
    ASSERT_EQ(Flying("DeliveredItem"), 1u);

    // Stands for the kill: the objects and their tweens' targets go first, then the model, so the
    // rebuilt screen can draw only on the saves.
    Engine::World::Get().Reset();
    GameTest::ForgetModels<OrderModel>();
    Relaunch();
    StartScreen();
    EXPECT_EQ(OrderModel::GetInstance()->level(), 2);
    EXPECT_EQ(Shown({1, 0}), 1);
    EXPECT_EQ(mPanel->LevelText->text(), "2");
    for (const char* name : {"DeliveredItem", "DeliveredReward", "DeliveredCard"}) EXPECT_EQ(Flying(name), 0u) << name;
    // At the kill this card was still waiting at scale 0 for its slide-in; a fresh start has to
    // show it at full size.
    EXPECT_EQ(mPanel->Slots[0].Root->transform().localScale(), (Engine::Vec3{1, 1, 1}));
}

TEST_F(OrderPanelTest, TappingAnAskedForItemShowsItOnTheBoard) {
    StartScreen();
    // The card is looked up by order id, so the test doesn't depend on which slot holds order 2.
    const size_t leaf = OrderModel::GetInstance()->orders()[0]->id == 2 ? 0 : 1;
    mPanel->ShowItem(leaf, 0);
    EXPECT_EQ(mBoard->wantedId(), 12);
    // No leaf stands on the board, so the highlight falls on the generator that can produce one.
    EXPECT_EQ(mBoard->highlightedCell(), (CellPos{0, 0})) << "the box that makes leaves";
    mPanel->ShowItem(leaf, 2);  // no third item on this card
    EXPECT_EQ(mBoard->wantedId(), 12);
}

TEST_F(OrderPanelTest, AReachedLevelOpensItsBoxOnceTheStarLandsAndClosingItSpotlightsTheNewGenerator) {
    StartScreen();
    GameObject* box = nullptr;
    {
        Engine::BuildScope scope;
        box = Box("LevelUp", Engine::World::Get().Find("Canvas"), {360, 640}, {500, 400});
        auto* levelUp = box->AddComponent<LevelUpPanel>();
        levelUp->BoardView = mBoard;
        levelUp->Title = Box("Title", box, {250, 350}, {400, 60})->AddComponent<Engine::Text>();
        levelUp->UnlockText = Box("Unlock", box, {250, 150}, {400, 40})->AddComponent<Engine::Text>();
        levelUp->RewardsText = Box("Rewards", box, {250, 100}, {400, 40})->AddComponent<Engine::Text>();
        // Each icon gets a parent slot of its own, because the panel shows or hides the whole
        // slot, as the checks on parent() below rely on.
        for (size_t i = 0; i < LevelUpPanel::kRewardIcons; ++i)
            levelUp->RewardIcons.push_back(
                Box("Icon", Box("Slot", box, {100.f * float(i), 250}, {90, 90}), {}, {80, 80})
                    ->AddComponent<Engine::Image>());
        // The box starts closed, so finding it open later can only come from the delivery.
        box->SetActive(false);
        mPanel->LevelUp = levelUp;
    }
    auto* levelUp = box->GetComponent<LevelUpPanel>();
    mPanel->Deliver(0);  // the star that reaches level 2, which unlocks the box generator
    // By now the level is already reached in the model, yet the box has to wait for the star's
    // flight.
    RunFrames(20);
    EXPECT_FALSE(levelUp->isOpen()) << "not before the star lands";
    RunFrames(120);
    ASSERT_TRUE(levelUp->isOpen());
    EXPECT_EQ(levelUp->Title->text(), "Level 2");
    EXPECT_EQ(levelUp->UnlockText->text(), "New generator: Box");
    EXPECT_FALSE(levelUp->RewardsText->gameObject()->activeSelf()) << "this level pays no items";
    EXPECT_TRUE(levelUp->RewardIcons[0]->gameObject()->parent()->activeSelf());
    // The level pays no items, so the first slot shows the unlocked generator and the second stays
    // hidden.
    EXPECT_EQ(levelUp->RewardIcons[0]->sprite()->path, "Elements/box");
    EXPECT_FALSE(levelUp->RewardIcons[1]->gameObject()->parent()->activeSelf());

    levelUp->Close();
    EXPECT_FALSE(levelUp->isOpen());
    // The generator was placed on (1, 0), the cell freed by the delivered bud, so closing the box
    // must highlight that cell and not the older box at (0, 0).
    EXPECT_EQ(mBoard->highlightedCell(), (CellPos{1, 0})) << "the new box generator, ringed and pulsing";
}

}  // namespace
