/*
 * Gives model and board tests a small game to run on: fixed configuration texts and a fixture that
 * writes them into a config root before a test body runs. The models are singletons, so the
 * fixture forgets them around each test, and Relaunch forgets them in the middle of one to imitate
 * a restart on the same saved data.
 */
#pragma once
// A small catalogue of our own for model and board tests: a generator (1) and one chain 11 → 12 → 13.
#include <memory>

#include "common/table/localization_manager.h"
#include "game/makeover/make_over_model.h"
#include "game/merge/element_model.h"
#include "game/merge/player_model.h"
#include "tests/game/game_test.h"

namespace MergeFixture {

inline const char* kCatalogue = R"({"elements":[
 {"name":"Box","id":1,"type":0,"next":0,"info":"a generator","res":"box","level":1},
 {"name":"Bud","id":11,"type":1,"next":12,"info":"bud","res":"bud","level":1},
 {"name":"Leaf","id":12,"type":1,"next":13,"info":"leaf","res":"leaf","level":2},
 {"name":"Rose","id":13,"type":1,"info":"rose","res":"rose","level":3}]})";
inline const char* kInit = R"({"elements":[{"pos":{"x":0,"y":0},"id":1},{"pos":{"x":1,"y":0},"id":11}]})";
// The weights 3 and 1 make 11 come up in three of four draws on average and 12 in one.
inline const char* kSpreader = R"({"spreaders":[{"id":1,"weights":[{"id":11,"weight":3},{"id":12,"weight":1}]}]})";

class Test : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Common::Event::Messenger::Cleanup();
        GameTest::ForgetModels<ElementModel, MakeOverModel, PlayerModel, Common::Table::LocalizationManager>();
        mRoot = std::make_unique<GameTest::ConfigRoot>(dataDir());
        mRoot->Write("configs", kCatalogue);
        mRoot->Write("init", kInit);
        mRoot->Write("spreader", kSpreader);
    }
    // The models go first, and the config root they were loaded from is released after them.
    void TearDown() override {
        GameTest::ForgetModels<ElementModel, MakeOverModel, PlayerModel, Common::Table::LocalizationManager>();
        Common::Event::Messenger::Cleanup();
        mRoot.reset();
        EngineTest::TearDown();
    }
    // A new process on the same data folder.
    void Relaunch() {
        // Pointers to these models taken before the call must be fetched again with GetInstance.
        GameTest::ForgetModels<ElementModel, MakeOverModel, PlayerModel, Common::Table::LocalizationManager>();
        GameTest::ReloadStore();
    }
    // The default tells a save that was never written from one that is empty.
    static std::string Saved() { return Engine::PlayerPrefs::GetString(ElementModel::kPlayerData, "<absent>"); }

    std::unique_ptr<GameTest::ConfigRoot> mRoot;
};

}  // namespace MergeFixture
