/*
 * Checks the board model through the text it saves: tests seed PlayerPrefs or the config
 * resources, take ElementModel::GetInstance, change cells and compare BoardText and Saved with
 * exact JSON. Seeds have to be in place before GetInstance, because that call loads the board, and
 * Relaunch makes the next call load afresh. A save that cannot be parsed or has a cell outside the
 * board is replaced as a whole, while an unknown id costs just its own entry. The plain TEST cases
 * at the end use no fixture: they call the merge rule, the chain walk and the JSON reader and
 * writer directly.
 */
#include "game/merge/element_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/merge/element_json.h"
#include "game/merge/element_util.h"
#include "tests/game/merge/merge_fixture.h"

namespace {

using ElementModelTest = MergeFixture::Test;

TEST_F(ElementModelTest, FreshInstallShowsTheInitialBoardAndSavesOnlyOnTheFirstChange) {
    auto* model = ElementModel::GetInstance();
    EXPECT_EQ(model->BoardText(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":1,"y":0},"id":11}]})");
    // Loading alone writes nothing: the key stays absent until AddElement below makes the first
    // save.
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(ElementModel::kPlayerData));

    auto added = model->AddElement(12, {3, 2});
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->config->level, 2);
    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":1,"y":0},"id":11},)"
                       R"({"pos":{"x":3,"y":2},"id":12}]})");
    // The saved text goes to the log too, as a debug entry: a terminal shows it only when asked.
    const auto& entries = mLog.entries();
    // The search goes by the new element's own JSON fragment, so it finds the saved text among
    // whatever else was logged.
    auto logged = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.text.find(R"({"pos":{"x":3,"y":2},"id":12})") != e.text.npos;
    });
    ASSERT_NE(logged, entries.end());
    EXPECT_EQ(logged->level, Engine::LogLevel::Debug);

    Relaunch();
    EXPECT_EQ(ElementModel::GetInstance()->BoardText(), Saved());
}

TEST_F(ElementModelTest, RemovedCellKeepsItsKeyAndCanBeFilledAgain) {
    auto* model = ElementModel::GetInstance();
    model->RemoveElement({1, 0});
    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1}]})");
    // Removal sets the cell's pointer to null and leaves the key in the map, so contains() does
    // not mean occupied, and code that walks elements() has to test the pointer. The save skips
    // such cells.
    ASSERT_TRUE(model->elements().contains(CellPos{1, 0}));
    EXPECT_EQ(model->elements().at(CellPos{1, 0}), nullptr);

    model->AddElement(13, {1, 0});
    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":1,"y":0},"id":13}]})");
}

TEST_F(ElementModelTest, UnknownIdsChangeNothing) {
    auto* model = ElementModel::GetInstance();
    EXPECT_EQ(model->AddElement(99, {4, 4}), nullptr);
    EXPECT_FALSE(model->elements().contains(CellPos{4, 4}));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(ElementModel::kPlayerData));
    EXPECT_EQ(model->GetElementConfig(99), nullptr);
    // Id 11 is an element of the board but no generator, so asking for its spreader gives null,
    // just as an unknown id does for its config.
    EXPECT_EQ(model->GetSpreaderConfig(11), nullptr);
    ASSERT_NE(model->GetSpreaderConfig(1), nullptr);
    EXPECT_EQ(model->GetSpreaderConfig(1)->sumWeights(), 4);
}

TEST_F(ElementModelTest, SaveWritesEachElementsOwnCell) {
    auto* model = ElementModel::GetInstance();
    // auto copies the pointer instead of referring to the map's slot, which is set to null further
    // down.
    auto bud = model->elements().at(CellPos{1, 0});
    // The key alone does not move an element: stored under a second cell, it is saved at its own twice.
    model->SetElement(bud, {5, 5});
    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":1,"y":0},"id":11},)"
                       R"({"pos":{"x":1,"y":0},"id":11}]})");
    model->SetElement(nullptr, {1, 0});
    // pos has to change before SetElement, because SetElement writes the save and the save takes
    // the cell from pos, not from the key. Emptying (1, 0) first is what keeps the bud from being
    // listed twice.
    bud->pos = {5, 5};
    model->SetElement(bud, {5, 5});
    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":5,"y":5},"id":11}]})");
}

TEST_F(ElementModelTest, SavedBoardLoadsLaterEntriesOverEarlierAndDropsUnknownIds) {
    // The two entries for (2, 2) are read in order, so 13 replaces 11. Id 777 is dropped without
    // an error in the log, unlike the damaged boards of the next test.
    Engine::PlayerPrefs::SetString(ElementModel::kPlayerData,
                                   R"({"elements":[{"pos":{"x":2,"y":2},"id":11},{"pos":{"x":2,"y":2},"id":13},)"
                                   R"({"pos":{"x":3,"y":3},"id":777}]})");
    auto* model = ElementModel::GetInstance();
    EXPECT_EQ(model->BoardText(), R"({"elements":[{"pos":{"x":2,"y":2},"id":13}]})");
    EXPECT_TRUE(mLog.errors().empty());
    model->AddElement(11, {0, 8});
    // (2, 2) comes out before (0, 8), so the saved text is not sorted by column first.
    EXPECT_EQ(Saved(), R"({"elements":[{"pos":{"x":2,"y":2},"id":13},{"pos":{"x":0,"y":8},"id":11}]})");
}

TEST_F(ElementModelTest, DamagedSavedBoardIsKeptAsideAndTheInitialBoardLoads) {
    // One bad entry condemns the whole board. Several texts would pass a careless reader: 11.5 cut
    // to a whole number is 11, and 4294967307 is 2^32 + 11, which is 11 again once cut to 32 bits.
    // Columns run from 0 to 6, so x = 7 is the first one outside.
    const std::string cases[] = {
        "{\"elements\":[{\"pos\":",                                 // cut short
        "[1,2,3]",                                                  // not an object
        R"({"elements":{"pos":{"x":1,"y":1},"id":11}})",            // not a list
        R"({"elements":[{"pos":{"x":"1","y":1},"id":11}]})",        // a cell of text
        R"({"elements":[{"pos":{"x":1,"y":1},"id":11.5}]})",        // a fraction
        R"({"elements":[{"pos":{"x":1,"y":1},"id":4294967307}]})",  // past 32 bits
        R"({"elements":[{"pos":{"x":7,"y":0},"id":11}]})",          // right of the board
        R"({"elements":[{"pos":{"x":0,"y":-1},"id":11}]})",         // below the board
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad);
        // Dropping the previous pass's model comes first, so that GetInstance below loads this
        // pass's text.
        Relaunch();
        // Clears the damaged copy and the replacement board of the previous pass, so the checks
        // below cannot succeed on leftovers.
        Engine::PlayerPrefs::DeleteAll();
        Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, bad);
        // A bystander key: setting the bad board aside must not touch other preferences.
        Engine::PlayerPrefs::SetInt("unrelated", 7);
        // The log is emptied so that the count of exactly one error belongs to this case.
        mLog.Clear();

        auto* model = ElementModel::GetInstance();
        EXPECT_EQ(model->BoardText(), R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":1,"y":0},"id":11}]})");
        EXPECT_EQ(Engine::PlayerPrefs::GetString(ElementModel::kDamagedPlayerData), bad);
        ASSERT_EQ(mLog.errors().size(), 1u);
        EXPECT_NE(mLog.errors()[0].find("player_data"), std::string::npos);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("unrelated"), 7);

        // The copy survives the relaunch that follows; the first change replaces the bad board.
        model->AddElement(12, {6, 8});
        Relaunch();
        EXPECT_EQ(Engine::PlayerPrefs::GetString(ElementModel::kDamagedPlayerData), bad);
        EXPECT_EQ(ElementModel::GetInstance()->BoardText(), Saved());
    }
}

TEST_F(ElementModelTest, FaultyGameDataIsReportedByFileAndId) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"configs", R"({"elements":[{"id":11,"next":12},{"id":12,"next":14}]})",
         "Configs/configs: element 12 merges into 14, which is not in the catalogue"},
        {"configs", R"({"elements":[{"id":11,"next":12}, )", "Configs/configs: not valid JSON"},
        {"configs", R"({"elements":[{"id":"eleven"}]})", "Configs/configs: elements[0].id is not an integer"},
        {"spreader", R"({"spreaders":[{"id":1,"weights":[{"id":11,"weight":1},{"id":50,"weight":1}]}]})",
         "Configs/spreader: generator 1 drops 50, which is not in the catalogue"},
        {"spreader", R"({"spreaders":[{"id":2,"weights":[]}]})",
         "Configs/spreader: generator 2 is not in the catalogue"},
        {"init", R"({"elements":[{"pos":{"x":9,"y":0},"id":11}]})",
         "Configs/init: element 11 stands outside the board at (9, 0)"},
        {"init", "", "Configs/init: not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Relaunch();
        mRoot->Write("configs", MergeFixture::kCatalogue);
        mRoot->Write("init", MergeFixture::kInit);
        mRoot->Write("spreader", MergeFixture::kSpreader);
        // The faulty text goes in last, over the three good files written again above; otherwise
        // the fault of an earlier case would still be there and be reported first.
        mRoot->Write(c.file, c.text);
        mLog.Clear();
        auto* model = ElementModel::GetInstance();
        ASSERT_FALSE(model->dataErrors().empty());
        // rfind with position 0 looks at the start of the string alone, so this is a "starts with"
        // test. It leaves room for details after "not valid JSON". Further messages caused by the
        // same fault are not compared.
        EXPECT_EQ(model->dataErrors()[0].rfind(c.expected, 0), 0u) << model->dataErrors()[0];
        EXPECT_TRUE(mLog.Contains(c.expected));
    }
}

TEST_F(ElementModelTest, MissingCatalogueIsReportedAndTheBoardStaysEmpty) {
    // A resource that is gone is told apart from one that is there but unreadable, which reports
    // "not valid JSON". The init file is still in place, yet the board comes out empty.
    mRoot->Remove("configs");
    auto* model = ElementModel::GetInstance();
    ASSERT_FALSE(model->dataErrors().empty());
    EXPECT_EQ(model->dataErrors()[0], "Configs/configs: the resource is missing");
    EXPECT_EQ(model->BoardText(), R"({"elements":[]})");
}

TEST(ElementUtilTest, MergeIdIsTheSuccessorOfTwoEqualElements) {
    // The values go by field order: the second is the id and the fourth is next, the id two of
    // them merge into.
    ElementConfig a{"a", 11, 0, 12, "", "", 1}, b{"b", 14, 0, 15, "", "", 1}, last{"z", 13, 0, -1, "", "", 3},
        box{"box", 1, 0, 0, "", "", 1};
    struct Case {
        const ElementConfig* first;
        const ElementConfig* second;
        int expected;
    };
    // Equal ids give the first element's next and different ids give -1. For last, next is itself
    // -1. Two boxes give their next of 0, so testing for -1 alone does not catch every pair that
    // has no successor.
    const Case cases[] = {{&a, &a, 12}, {&a, &b, -1}, {&last, &last, -1}, {&box, &box, 0}, {&last, &a, -1}};
    for (const auto& c : cases) {
        // The two cells differ and the results do not depend on them; whether the pieces may meet
        // is not GetMergeId's question.
        ElementData x{c.first, {0, 0}}, y{c.second, {1, 0}};
        EXPECT_EQ(ElementUtil::GetMergeId(x, y), c.expected) << c.first->id << " on " << c.second->id;
    }
}

TEST(ElementUtilTest, ChainRunsFromItsFirstLevelToItsLastFromAnyMember) {
    std::map<int, ElementConfig> configs;
    for (const ElementConfig& c :
         {ElementConfig{"box", 1, 0, 0}, ElementConfig{"a", 11, 0, 12}, ElementConfig{"b", 12, 0, 13},
          ElementConfig{"c", 13, 0, -1}, ElementConfig{"x", 21, 0, 22}, ElementConfig{"y", 22, 0, 21}})
        configs[c.id] = c;
    auto ids = [&](int id) {
        std::vector<int> out;
        for (const ElementConfig* c : ElementUtil::GetChain(configs, id)) out.push_back(c->id);
        return out;
    };
    EXPECT_EQ(ids(11), (std::vector<int>{11, 12, 13}));
    // Starting from 12 means going back to 11 before going forward, although a config names just
    // its successor.
    EXPECT_EQ(ids(12), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(ids(13), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(ids(1), (std::vector<int>{1}));  // in no chain
    EXPECT_TRUE(ids(99).empty());
    // 21 leads to 22 and 22 back to 21, so the walk has to stop at an element it has already
    // taken. Only the size is compared, since a loop has no first level to start from.
    EXPECT_EQ(ids(21).size(), 2u);  // a catalogue that loops ends instead of looping here
}

TEST(ElementJsonTest, BoardTextIsCompactAndReadsBack) {
    struct Case {
        ElementJsonArray board;
        const char* text;
    };
    // The extremes of int must survive the round trip; the smallest is spelt -2147483647 - 1
    // because 2147483648 does not fit an int. The reader accepts cells such as (-3, 0): it checks
    // the form of the text, and the limits of the board are applied when ElementModel loads it.
    const Case cases[] = {
        {{}, R"({"elements":[]})"},
        {{{{{0, 0}, 1}}}, R"({"elements":[{"pos":{"x":0,"y":0},"id":1}]})"},
        {{{{{6, 8}, 10005}, {{-3, 0}, 2147483647}, {{0, -2147483647 - 1}, -1}}},
         R"({"elements":[{"pos":{"x":6,"y":8},"id":10005},{"pos":{"x":-3,"y":0},"id":2147483647},)"
         R"({"pos":{"x":0,"y":-2147483648},"id":-1}]})"},
    };
    for (const auto& c : cases) {
        const std::string text = WriteElementJsonArray(c.board);
        EXPECT_EQ(text, c.text);
        const auto back = ReadElementJsonArray(text);
        ASSERT_TRUE(back) << back.error();
        // Equal sizes are asserted first, because the loop indexes both lists with the same i.
        ASSERT_EQ(back->elements.size(), c.board.elements.size());
        for (size_t i = 0; i < back->elements.size(); ++i) {
            EXPECT_EQ(back->elements[i].pos, c.board.elements[i].pos);
            EXPECT_EQ(back->elements[i].id, c.board.elements[i].id);
        }
    }
}

}  // namespace
