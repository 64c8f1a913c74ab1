// The shipped game data: consistent, and rich enough for the game to be played to the wardrobe.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/makeover/make_over_model.h"
#include "game/merge/board_size.h"
#include "game/merge/element_model.h"
#include "tests/game/game_test.h"

namespace {

// Forgets the two models before and after a test. They are singletons shared by the whole process,
// so a catalogue loaded by another test would otherwise be checked here, or the shipped one would
// leak into later tests.
class GameDataTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameTest::ForgetModels<ElementModel, MakeOverModel>();
    }
    void TearDown() override {
        GameTest::ForgetModels<ElementModel, MakeOverModel>();
        EngineTest::TearDown();
    }
};

TEST_F(GameDataTest, ShippedDataLoadsWithoutFaults) {
    EXPECT_TRUE(ElementModel::GetInstance()->dataErrors().empty());
    EXPECT_TRUE(MakeOverModel::GetInstance()->dataErrors().empty());
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(GameDataTest, ChainsEndInClothesAndTheBoardLeavesRoom) {
    auto* elements = ElementModel::GetInstance();
    auto* makeover = MakeOverModel::GetInstance();

    // Walk every chain from its first element (one nobody merges into) to its end.
    std::set<int> successors, starts;
    std::set<int> generators;
    // Ids are probed one by one, and unknown ones return null. An element with an id of 20000 or
    // more would not be seen by this test.
    for (int id = 1; id < 20000; ++id) {
        const ElementConfig* c = elements->GetElementConfig(id);
        if (!c) continue;
        if (elements->GetSpreaderConfig(id)) generators.insert(id);
        if (c->next > 0) successors.insert(c->next);
    }
    // Needs the complete set of successors, hence a second pass: a start is an element that has a
    // successor but is not one itself.
    for (int id = 1; id < 20000; ++id)
        if (const ElementConfig* c = elements->GetElementConfig(id); c && c->next > 0 && !successors.contains(id))
            starts.insert(id);
    EXPECT_GE(generators.size(), 3u);
    EXPECT_GE(starts.size(), 4u);
    for (int id : starts) {
        int levels = 1;
        const ElementConfig* c = elements->GetElementConfig(id);
        while (c->next > 0) {
            c = elements->GetElementConfig(c->next);
            // A successor missing from the catalogue stops the test here, before the loop reads
            // through a null pointer.
            ASSERT_NE(c, nullptr);
            ++levels;
        }
        EXPECT_GE(levels, 4) << "chain from " << id;
        EXPECT_EQ(c->next, -1);
        EXPECT_NE(makeover->GetConfig(c->id), nullptr) << "chain from " << id << " ends in no clothing item";
    }

    std::map<std::string, int> perPart;
    for (int id = 10001; id < 10100; ++id)
        if (const MakeOverConfig* m = makeover->GetConfig(id)) ++perPart[m->type];
    // A part without items reads as 0 from the map and so fails the check.
    for (const char* part : MakeOverModel::kParts) EXPECT_GE(perPart[part], 3) << part;

    int occupied = 0;
    bool generatorPlaced = false;
    for (const auto& [cell, data] : elements->elements()) {
        if (!data) continue;
        ++occupied;
        generatorPlaced |= generators.contains(data->config->id);
    }
    EXPECT_TRUE(generatorPlaced);
    // At least 50 cells stay free: on 7 columns by 9 rows, 63 cells, at most 13 may be occupied.
    EXPECT_LE(occupied, BoardSize::kColumns * BoardSize::kRows - 50);
}

}  // namespace
