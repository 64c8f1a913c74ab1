/*
 * Checks which orders are shown beside the merge board, what a delivery takes and pays, how stars
 * raise the level, and how damaged saves and catalogues are handled. OrderModel counts items on
 * ElementModel's board, so tests shape the board with AddElement and then ask about a slot, the
 * position of an order in orders(). Where the set was drawn, that position is not fixed and SlotOf
 * looks it up. Resources and saved texts have to be written before the model is first used;
 * Relaunch drops both models so that they load again.
 */
#include "game/orders/order_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/base/common_event_type.h"
#include "common/base/messenger.h"
#include "tests/game/merge/merge_fixture.h"

namespace {

// The merge fixture's generator 1 (chain 11 → 12 → 13) plus a second generator 2 (chain 21 → 22)
// that is not on the board until level 2 unlocks it.
constexpr const char* kCatalogue = R"({"elements":[
 {"name":"Box","id":1,"type":0,"next":0,"info":"a generator","res":"box","level":1},
 {"name":"Chest","id":2,"type":0,"next":0,"info":"a generator","res":"chest","level":1},
 {"name":"Bud","id":11,"type":1,"next":12,"info":"bud","res":"bud","level":1},
 {"name":"Leaf","id":12,"type":1,"next":13,"info":"leaf","res":"leaf","level":2},
 {"name":"Rose","id":13,"type":1,"info":"rose","res":"rose","level":3},
 {"name":"Seed","id":21,"type":2,"next":22,"info":"seed","res":"seed","level":1},
 {"name":"Shoot","id":22,"type":2,"info":"shoot","res":"shoot","level":2}]})";
// Each generator drops just the first level of its chain, so 12, 13 and 22 have to come from
// merging or from a test's AddElement.
constexpr const char* kSpreader = R"({"spreaders":[{"id":1,"weights":[{"id":11,"weight":1}]},
 {"id":2,"weights":[{"id":21,"weight":1}]}]})";
// Order 3 has the largest weight but needs generator 2, order 4 asks for an id that does not
// exist, and order 5 belongs to level 3. At level 1 that leaves orders 1 and 2 for two slots, so a
// fresh draw has one possible set, though not a fixed order.
constexpr const char* kOrders = R"({
 "levels":[{"level":1,"stars":2},{"level":2,"stars":3,"unlock":2},{"level":3,"stars":0}],
 "orders":[
  {"id":1,"items":[11],"reward":{"energy":5,"stars":1},"level":1,"weight":1},
  {"id":2,"items":[12,11],"reward":{"stars":2,"item":13},"level":1,"weight":1},
  {"id":3,"items":[21],"reward":{"stars":1},"level":1,"weight":5},
  {"id":4,"items":[99],"reward":{"stars":1},"level":1,"weight":1},
  {"id":5,"items":[22,13],"reward":{"stars":1},"level":3,"weight":1}]})";

class OrderModelTest : public MergeFixture::Test {
protected:
    void SetUp() override {
        // The fixture's SetUp goes first: mRoot is used right after it, and these files have to
        // replace the fixture's own.
        MergeFixture::Test::SetUp();
        GameTest::ForgetModels<OrderModel>();
        mRoot->Write("configs", kCatalogue);
        mRoot->Write("spreader", kSpreader);
        mRoot->Write("orders", kOrders);
    }
    void TearDown() override {
        // The reverse of SetUp: the order model goes before the fixture takes down what it was
        // built on.
        GameTest::ForgetModels<OrderModel>();
        MergeFixture::Test::TearDown();
    }
    // Hides the fixture's Relaunch, which does not know OrderModel. Dropping just the board's
    // models would leave an order model from before the relaunch.
    void Relaunch() {
        GameTest::ForgetModels<OrderModel>();
        MergeFixture::Test::Relaunch();
    }
    // As a set, for checks in which slots do not matter. It also swallows repeats, so tests about
    // repeats use ShownInOrder or count orders() itself.
    static std::set<int> Showing() {
        std::set<int> ids;
        for (const OrderConfig* o : OrderModel::GetInstance()->orders()) ids.insert(o->id);
        return ids;
    }
    static std::vector<int> ShownInOrder() {
        std::vector<int> ids;
        for (const OrderConfig* o : OrderModel::GetInstance()->orders()) ids.push_back(o->id);
        return ids;
    }
    // Gives the number of orders when the id is not showing, which is a slot that does not exist,
    // so callers look up orders they know to be shown.
    static size_t SlotOf(int id) {
        const auto& orders = OrderModel::GetInstance()->orders();
        auto it = std::find_if(orders.begin(), orders.end(), [&](const OrderConfig* o) { return o->id == id; });
        return size_t(it - orders.begin());
    }
    static int CountOnBoard(int id) {
        int n = 0;
        // An emptied cell keeps its key with a null pointer, hence the test of e before its config
        // is read. The condition adds 1 or 0.
        for (const auto& [pos, e] : ElementModel::GetInstance()->elements()) n += e && e->config->id == id;
        return n;
    }
};

TEST_F(OrderModelTest, FirstOrdersAreOnesTheBoardCanMakeAndUnknownIdsAreNamed) {
    auto* orders = OrderModel::GetInstance();
    // Two slots are filled although order 3 has weight 5: weights decide among orders the board
    // can make, and 21 comes from a generator that is not there yet.
    EXPECT_EQ(Showing(), (std::set<int>{1, 2})) << "order 3 needs a generator that is not on the board yet";
    EXPECT_EQ(orders->level(), 1);
    EXPECT_EQ(orders->stars(), 0);
    EXPECT_EQ(orders->starsForNextLevel(), 2);
    ASSERT_EQ(orders->dataErrors().size(), 1u);
    EXPECT_EQ(orders->dataErrors()[0], "Configs/orders: order 4 asks for 99, which is not in the catalogue");
    EXPECT_TRUE(mLog.Contains("order 4 asks for 99"));
}

TEST_F(OrderModelTest, AnOrderIsDeliveredOnlyWithAllItsItemsOnTheBoard) {
    auto* orders = OrderModel::GetInstance();
    ElementModel::GetInstance()->AddElement(11, {4, 0});
    const size_t slot = SlotOf(2);  // asks for 12 and 11; the board holds two 11s, one for order 1
    // The answers follow the order's own item list: no leaf, but a bud. With one bud alone, order
    // 1 would claim it and this would be false twice.
    EXPECT_EQ(orders->ItemsOnBoard(slot), (std::vector<bool>{false, true}));
    EXPECT_FALSE(orders->CanDeliver(slot));
    const std::string board = ElementModel::GetInstance()->BoardText();
    EXPECT_FALSE(orders->Deliver(slot).delivered);
    // A refused delivery changes nothing: the bud that was present is not taken and no star is
    // paid.
    EXPECT_EQ(ElementModel::GetInstance()->BoardText(), board);
    EXPECT_EQ(orders->stars(), 0);
    EXPECT_FALSE(orders->CanDeliver(7)) << "no such slot";
}

TEST_F(OrderModelTest, DeliveringTakesTheItemsPaysAndDrawsANewOrder) {
    auto* orders = OrderModel::GetInstance();
    int announced = 0;
    // The count shows that paying energy tells listeners such as a display exactly once for this
    // delivery.
    Common::Event::Messenger::AddListener(Common::Event::EventDefine::USE_ENERGY, Callback<>([&] { ++announced; }));
    const auto delivery = orders->Deliver(SlotOf(1));
    ASSERT_TRUE(delivery.delivered);
    EXPECT_EQ(CountOnBoard(11), 0) << "the bud went with the order";
    EXPECT_EQ(PlayerModel::GetInstance()->energy(), PlayerModel::kStartEnergy + 5);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(orders->stars(), 1);
    // The slot is filled again within Deliver. With 2 still showing, 3 lacking its generator and 5
    // at a later level, the order drawn can be order 1 once more.
    EXPECT_EQ(orders->orders().size(), 2u);
    EXPECT_TRUE(Showing().contains(2));
    // A fresh install has no saved board, so finding the generator in it shows that the delivery
    // saved the board. The closing brace keeps "id":11} and the like from matching.
    EXPECT_NE(Engine::PlayerPrefs::GetString(ElementModel::kPlayerData, "").find("\"id\":1}"), std::string::npos);
}

TEST_F(OrderModelTest, StarsRaiseTheLevelWhichUnlocksAGeneratorAndWidensTheOrders) {
    // Order 2 in the first slot, so the one bud counts toward it.
    Engine::PlayerPrefs::SetString(OrderModel::kOrdersData, R"({"orders":[2,1],"pending":[]})");
    auto* board = ElementModel::GetInstance();
    // The board now has the Box at (0, 0), the bud at (1, 0) and the leaf at (2, 0), which is just
    // what order 2 asks for.
    board->AddElement(12, {2, 0});
    auto* orders = OrderModel::GetInstance();
    const auto delivery = orders->Deliver(SlotOf(2));  // 2 stars: level 2, which unlocks generator 2
    ASSERT_TRUE(delivery.delivered);
    EXPECT_EQ(delivery.levelsGained, 1);
    EXPECT_EQ(orders->level(), 2);
    // The 2 stars are used up by the level that cost 2, and counting starts again toward the 3 of
    // level 2.
    EXPECT_EQ(orders->stars(), 0);
    EXPECT_EQ(orders->starsForNextLevel(), 3);
    EXPECT_EQ(CountOnBoard(2), 1) << "the unlocked generator is on the board";
    EXPECT_EQ(CountOnBoard(13), 1) << "the reward item is on the board";
    ASSERT_EQ(delivery.placedOn.size(), 2u);
    EXPECT_EQ(delivery.placedOn[0], (CellPos{2, 0})) << "where the first delivered item stood";
    // (1, 0), (3, 0) and (2, 1) are all one step from (2, 0); the lowest row and then the left one
    // wins. The bud has already been taken from (1, 0), so items are removed before rewards are
    // placed.
    EXPECT_EQ(delivery.placedOn[1], (CellPos{1, 0})) << "then the nearest free cell";
    EXPECT_TRUE(Showing().contains(3)) << "the new generator's order can now be drawn";
}

TEST_F(OrderModelTest, AnElementCountsTowardOneCardOnlyAndCardsItCompletesComeFirst) {
    // Items are shared out in two rounds: cards that can be completed claim theirs first, in slot
    // order, and what is left ticks the others. Without the first round, order 2 in an earlier
    // slot would hold the bud while lacking its leaf, and order 1 could not be delivered.
    auto* orders = OrderModel::GetInstance();
    const size_t one = SlotOf(1), two = SlotOf(2);  // 1 asks for a bud, 2 for a leaf and a bud
    // One bud on the board: order 1 can be filled with it, order 2 cannot, so order 1 counts it.
    EXPECT_EQ(orders->ItemsOnBoard(one), (std::vector<bool>{true}));
    EXPECT_EQ(orders->ItemsOnBoard(two), (std::vector<bool>{false, false}));
    EXPECT_TRUE(orders->CanDeliver(one));

    // A leaf arrives: both could use the bud; the first card in slot order keeps it.
    ElementModel::GetInstance()->AddElement(12, {4, 0});
    // The two slots can come either way round, so the checks name them by position and hold for
    // both.
    const size_t first = std::min(one, two), second = std::max(one, two);
    EXPECT_TRUE(orders->CanDeliver(first));
    EXPECT_FALSE(orders->CanDeliver(second));
    const auto ticks = [&](size_t slot) {
        const auto present = orders->ItemsOnBoard(slot);
        return std::count(present.begin(), present.end(), true);
    };
    // If order 1 comes first it has the bud and order 2 ticks the leaf; if order 2 comes first it
    // has both and order 1 nothing. The sum is 2 in either case.
    EXPECT_EQ(ticks(one) + ticks(two), 2) << "the bud and the leaf, each ticked once";

    const auto delivery = orders->Deliver(second);
    EXPECT_FALSE(delivery.delivered) << "the bud is the other card's";
    // Deliver goes by the same sharing as the ticks, not by what lies on the board, so the
    // reserved bud stays.
    EXPECT_EQ(CountOnBoard(11), 1);
}

TEST_F(OrderModelTest, OrdersAndLevelComeBackAfterARelaunch) {
    // With the bud of the initial board there are two buds and a leaf, enough for both orders, so
    // order 2 can be delivered whichever slot it has.
    ElementModel::GetInstance()->AddElement(12, {2, 0});
    ElementModel::GetInstance()->AddElement(11, {3, 0});  // one bud each for orders 1 and 2
    ASSERT_TRUE(OrderModel::GetInstance()->Deliver(SlotOf(2)).delivered);
    const std::set<int> before = Showing();
    Relaunch();
    EXPECT_EQ(Showing(), before);
    EXPECT_EQ(OrderModel::GetInstance()->level(), 2);
    // The unlock belongs to reaching level 2. Loading a save that is already at level 2 must not
    // place a second Chest.
    EXPECT_EQ(CountOnBoard(2), 1) << "an unlock is placed once, not at every start";
}

TEST_F(OrderModelTest, DamagedSavesAreSetAsideAndAFreshSetIsDrawn) {
    const struct {
        const char* key;
        const char* text;
        const char* aside;
    } cases[] = {
        {OrderModel::kOrdersData, "{\"orders\":[1,", OrderModel::kDamagedOrdersData},
        {OrderModel::kOrdersData, "{\"orders\":\"1\"}", OrderModel::kDamagedOrdersData},
        {OrderModel::kPlayerLevel, "{\"level\":0}", OrderModel::kDamagedPlayerLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the copy set aside by the case before, and its repaired orders, so each case
        // starts from one bad text.
        Engine::PlayerPrefs::DeleteAll();
        Engine::PlayerPrefs::SetString(c.key, c.text);
        ASSERT_TRUE(Engine::PlayerPrefs::Save());
        Relaunch();
        // The same set as on a first start, since orders 1 and 2 are the two that can be drawn at
        // level 1.
        EXPECT_EQ(Showing(), (std::set<int>{1, 2}));
        EXPECT_EQ(OrderModel::GetInstance()->level(), 1);
        // The bad text is kept under a key of its own for each save, so orders and level do not
        // overwrite each other's copy.
        EXPECT_EQ(Engine::PlayerPrefs::GetString(c.aside, ""), c.text) << "kept as it was";
        EXPECT_TRUE(mLog.Contains(std::string(c.key) + " cannot be read"));
    }
}

TEST_F(OrderModelTest, RewardsLeftByAKillArePlacedThroughTheScreensBoard) {
    // "pending" holds rewards already earned but not yet on the board: here a rose and the Chest.
    Engine::PlayerPrefs::SetString(OrderModel::kOrdersData, R"({"orders":[1,2],"pending":[13,2]})");
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    Relaunch();
    auto* orders = OrderModel::GetInstance();
    std::vector<int> placed;
    // The first function clears a cell and the second places an id and says whether it succeeded.
    // Handing them over is what sets off the pending rewards, so placed has its two entries by the
    // time the call returns.
    orders->SetBoardAccess({[](CellPos pos) { ElementModel::GetInstance()->RemoveElement(pos); },
                            [&](int id, CellPos pos) {
                                placed.push_back(id);
                                return ElementModel::GetInstance()->AddElement(id, pos) != nullptr;
                            }});
    EXPECT_EQ(placed, (std::vector<int>{13, 2})) << "the screen's board places them, so its views show them";
    EXPECT_EQ(CountOnBoard(13), 1);
    EXPECT_EQ(CountOnBoard(2), 1);
    // Each reward leaves the pending list once it is placed; otherwise the next start would place
    // it a second time.
    EXPECT_EQ(Engine::PlayerPrefs::GetString(OrderModel::kOrdersData, ""), R"({"orders":[1,2],"pending":[]})");
}

TEST_F(OrderModelTest, ASavedListTooLongTwiceOrUnknownIsRepairedKeepingItsValidOrders) {
    // Level 1 shows two orders; 4 asks for an item the catalogue lacks, so it is not an order here.
    const struct {
        const char* saved;
        // In the first case the list is cut to its first two valid entries, 2 and 1. In [2,2] the
        // second 2 is dropped, and one slot is drawn anew.
        std::set<int> kept;  // must be showing; the rest of the two slots is drawn
        const char* fault;
    } cases[] = {
        {R"({"orders":[2,1,3,1,2,3,1],"pending":[]})", {1, 2}, "one more than level 1 shows"},
        {R"({"orders":[2,2],"pending":[]})", {2}, "order 2 is listed twice"},
        {R"({"orders":[77,1],"pending":[]})", {1}, "order 77 is not in the catalogue"},
        {R"({"orders":[4,2],"pending":[]})", {2}, "order 4 is not in the catalogue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        Engine::PlayerPrefs::DeleteAll();
        Engine::PlayerPrefs::SetString(OrderModel::kOrdersData, c.saved);
        ASSERT_TRUE(Engine::PlayerPrefs::Save());
        // Emptied before the relaunch, because the repair and its message happen while the model
        // loads.
        mLog.Clear();
        Relaunch();
        const auto& orders = OrderModel::GetInstance()->orders();
        // orders refers into the model, which the second Relaunch drops, so the ids are copied out
        // here.
        const std::vector<int> repaired = ShownInOrder();
        EXPECT_EQ(orders.size(), 2u);
        // Compares pointers: an order shown twice would be the same config twice, and the set
        // would be smaller than the list.
        EXPECT_EQ(std::set<const OrderConfig*>(orders.begin(), orders.end()).size(), orders.size()) << "no twins";
        for (int id : c.kept) EXPECT_TRUE(Showing().contains(id)) << id;
        EXPECT_EQ(Engine::PlayerPrefs::GetString(OrderModel::kDamagedOrdersData, ""), c.saved) << "kept as it was";
        EXPECT_TRUE(mLog.Contains(c.fault));
        Relaunch();
        // Slots are compared in order, so a new draw that happened to give the same orders in
        // other places would be noticed.
        EXPECT_EQ(ShownInOrder(), repaired) << "the repaired list is the one saved";
    }
}

TEST_F(OrderModelTest, AMalformedCatalogueEntryDropsOnlyItselfNamedWithItsIndex) {
    // The index in a message counts entries as they stand in the list, bad ones included: the
    // order with id 6 is orders[1] and the one with id 8 is orders[3].
    mRoot->Write("orders", R"({"levels":[{"level":1,"stars":2},{"level":"two"},{"level":3,"stars":0}],
     "orders":[
      {"id":1,"items":[11],"reward":{"stars":1},"level":1,"weight":1},
      {"id":6,"items":["11"],"level":1},
      {"id":7,"items":[],"level":1},
      {"id":8,"items":[11],"level":1,"weight":-1},
      {"id":2,"items":[12,11],"reward":{"stars":2,"item":13},"level":1,"weight":1}]})");
    Relaunch();
    auto* model = OrderModel::GetInstance();
    EXPECT_EQ(Showing(), (std::set<int>{1, 2})) << "the good entries around the bad ones still count";
    EXPECT_EQ(model->catalogue().orders.size(), 2u);
    EXPECT_EQ(model->catalogue().levels.size(), 2u);
    const std::vector<std::string> want = {
        "Configs/orders: levels[1] is left out: levels[1].level is not an integer",
        "Configs/orders: orders[1] is left out: orders[1].items[0] is not an integer",
        "Configs/orders: orders[2] is left out: orders[2].items must list one to three elements",
        "Configs/orders: orders[3] is left out: orders[3].weight is negative"};
    // The whole list is compared, so an extra message or another order of messages fails too.
    EXPECT_EQ(model->dataErrors(), want);
    for (const auto& line : want) EXPECT_TRUE(mLog.Contains(line)) << line;
}

TEST_F(OrderModelTest, ACatalogueThatCannotBeReadLeavesTheSavedOrdersAsTheyAre) {
    // Here the save is good and the catalogue is not. No order can be looked up then, and treating
    // the saved ids as unknown would wipe the player's orders and level.
    const std::string saved = R"({"orders":[2,1],"pending":[13]})";
    Engine::PlayerPrefs::SetString(OrderModel::kOrdersData, saved);
    Engine::PlayerPrefs::SetString(OrderModel::kPlayerLevel, R"({"level":2,"stars":1})");
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    // Text cut short, a list where an object belongs, and orders that are not a list. Each makes
    // the catalogue unreadable as a whole, unlike the single bad entries of the test before.
    for (const char* broken : {"{\"orders\":[", "[]", "{\"orders\":{}}"}) {
        SCOPED_TRACE(broken);
        mRoot->Write("orders", broken);
        Relaunch();
        auto* model = OrderModel::GetInstance();
        EXPECT_TRUE(model->orders().empty());
        int placed = 0;
        // The function would report success, so a count of 0 shows that it was not called, not
        // that placing failed.
        model->SetBoardAccess({[](CellPos) {}, [&](int, CellPos) { return ++placed > 0; }});
        EXPECT_EQ(placed, 0) << "a pending reward is not placed while nothing could note it placed";
        EXPECT_EQ(Engine::PlayerPrefs::GetString(OrderModel::kOrdersData, ""), saved) << "never saved as []";
        EXPECT_EQ(Engine::PlayerPrefs::GetString(OrderModel::kPlayerLevel, ""), R"({"level":2,"stars":1})");
        // Nothing is set aside, because the saved orders themselves are not damaged.
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey(OrderModel::kDamagedOrdersData));
    }
    // With the catalogue back, the same saved text gives the two orders and level 2 again.
    mRoot->Write("orders", kOrders);
    Relaunch();
    EXPECT_EQ(Showing(), (std::set<int>{1, 2})) << "shown again once the catalogue reads";
    EXPECT_EQ(OrderModel::GetInstance()->level(), 2);
}

// A fixed opening: the first orders and their followers, before any draw.
constexpr const char* kOpening = R"({
 "levels":[{"level":1,"stars":2},{"level":2,"stars":3,"items":[13,13,77]},{"level":3,"stars":0}],
 "opening":[10,11,55],
 "orders":[
  {"id":1,"items":[11],"reward":{"stars":1},"level":1,"weight":1},
  {"id":10,"items":[11],"reward":{"stars":1},"level":1,"weight":0,"then":12},
  {"id":11,"items":[12],"reward":{"stars":1},"level":1,"weight":0,"then":66},
  {"id":12,"items":[11],"reward":{"stars":1,"item":13},"level":1,"weight":0}]})";

TEST_F(OrderModelTest, AFreshStartShowsTheOpeningAndEachOpeningOrderItsFollower) {
    mRoot->Write("orders", kOpening);
    // 55 is not an order, so the opening comes down to 10 and 11, which take the two slots in the
    // order listed. Their weight of 0 keeps them out of later draws.
    auto* orders = OrderModel::GetInstance();
    ASSERT_EQ(orders->orders().size(), 2u);
    EXPECT_EQ(orders->orders()[0]->id, 10);
    EXPECT_EQ(orders->orders()[1]->id, 11);
    EXPECT_EQ(
        orders->dataErrors(),
        (std::vector<std::string>{"Configs/orders: level 2 rewards 77, which is not in the catalogue",
                                  "Configs/orders: order 11 is followed by 66, which is not an order; a draw "
                                  "follows it",
                                  "Configs/orders: the opening lists 55, which is not an order; it is left out"}));

    // Takes the bud of the initial board and pays 1 of the 2 stars needed for level 2. Order 10
    // names 12 in "then", so no draw happens for this slot.
    ASSERT_TRUE(orders->Deliver(0).delivered);
    EXPECT_EQ(orders->orders()[0]->id, 12) << "the follower takes the delivered order's slot";
    // The first bud went with order 10, and order 12 asks for one as well.
    ElementModel::GetInstance()->AddElement(11, {3, 0});
    ASSERT_TRUE(orders->Deliver(0).delivered);  // order 12: its reward, and level 2 with two more 13s
    EXPECT_EQ(orders->level(), 2);
    // One rose is the reward of order 12 and two come from level 2's items. The unknown 77 in that
    // list is skipped and does not hold back the others.
    EXPECT_EQ(CountOnBoard(13), 3);
    // Order 12 has no follower, so its slot is drawn, and order 1 is the one order with a weight
    // above 0.
    EXPECT_EQ(orders->orders()[0]->id, 1) << "the opening is over: a draw (opening orders are never drawn)";

    Relaunch();
    EXPECT_EQ(OrderModel::GetInstance()->orders()[0]->id, 1) << "a saved game does not start the opening again";
}

}  // namespace
