/*
 * Checks that owned items and the worn outfit load from the player preferences, change, and save
 * as one JSON text. The model is a singleton that reads the catalogue and the saved state when it
 * is first asked for, so each test prepares both before calling GetInstance(). A relaunch is
 * played by dropping the instance and reloading the store; the next GetInstance() then starts from
 * what was saved. Outfits are compared as four ids in the order hair, up, down, shoes.
 */
#include "game/makeover/make_over_model.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/game/game_test.h"

namespace {

// 10001 to 10004 are the default outfit, one per part. 10008 and 10007 are second choices for
// shoes and down, so a case can tell a saved choice from a fallback.
const char* kCatalogue = R"({"makeover":[
 {"name":"Bob","id":10001,"type":"hair","path":"Hair/Bob","icon":"bob"},
 {"name":"Tee","id":10002,"type":"up","path":"Up/Tee","icon":"tee"},
 {"name":"Shorts","id":10003,"type":"down","path":"Down/Shorts","icon":"shorts"},
 {"name":"Flats","id":10004,"type":"shoes","path":"Shoes/Flats","icon":"flats"},
 {"name":"Boots","id":10008,"type":"shoes","path":"Shoes/Boots","icon":"boots"},
 {"name":"Skirt","id":10007,"type":"down","path":"Down/Skirt","icon":"skirt"}]})";

class MakeOverModelTest : public TestSupport::EngineTest {
protected:
    // The catalogue must be in place before a test's first GetInstance(), because a model that has
    // already loaded would keep the earlier one.
    void SetUp() override {
        EngineTest::SetUp();
        GameTest::ForgetModels<MakeOverModel>();
        mRoot = std::make_unique<GameTest::ConfigRoot>(dataDir());
        mRoot->Write("configs_makeover", kCatalogue);
    }
    // Undoes SetUp in reverse: destroying the ConfigRoot points the engine's resources back at the
    // shared folder before the base fixture ends.
    void TearDown() override {
        GameTest::ForgetModels<MakeOverModel>();
        mRoot.reset();
        EngineTest::TearDown();
    }
    // Loading waits for the next GetInstance(), which lets a case alter the store or the catalogue
    // in between.
    void Relaunch() {
        GameTest::ForgetModels<MakeOverModel>();
        GameTest::ReloadStore();
    }
    static std::string Saved() { return Engine::PlayerPrefs::GetString(MakeOverModel::kMakeOverData, "<absent>"); }
    // at() throws for a part without an entry, so a loaded outfit must hold all four.
    static std::vector<int> Outfit() {
        auto& show = MakeOverModel::GetInstance()->data().show;
        return {show.at("hair"), show.at("up"), show.at("down"), show.at("shoes")};
    }

    std::unique_ptr<GameTest::ConfigRoot> mRoot;
};

TEST_F(MakeOverModelTest, FreshInstallWearsTheDefaultsAndSavesNothing) {
    auto* model = MakeOverModel::GetInstance();
    EXPECT_EQ(model->wardrobe(), (std::vector<int>{10001, 10002, 10003, 10004}));
    EXPECT_EQ(Outfit(), (std::vector<int>{10001, 10002, 10003, 10004}));
    ASSERT_NE(model->GetShowConfig("up"), nullptr);
    EXPECT_EQ(model->GetShowConfig("up")->name, "Tee");
    EXPECT_EQ(model->GetShowConfig("hat"), nullptr);
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey(MakeOverModel::kMakeOverData));
    EXPECT_TRUE(model->dataErrors().empty());
}

TEST_F(MakeOverModelTest, PackupAppendsEvenTwiceAndSaves) {
    auto* model = MakeOverModel::GetInstance();
    model->Packup(10008);
    model->Packup(10008);
    model->Packup(555);  // not clothing: kept all the same
    EXPECT_EQ(Saved(),
              R"({"wardrobe":[10001,10002,10003,10004,10008,10008,555],"showForJson":[10001,10002,10003,10004]})");
    EXPECT_TRUE(mLog.Contains(Saved()));
}

TEST_F(MakeOverModelTest, ChangedOutfitSurvivesARelaunch) {
    // Change() does not require the item to be owned: 10008 is worn while the wardrobe keeps its
    // four ids.
    MakeOverModel::GetInstance()->Change("shoes", 10008);
    EXPECT_EQ(Saved(), R"({"wardrobe":[10001,10002,10003,10004],"showForJson":[10001,10002,10003,10008]})");
    Relaunch();
    EXPECT_EQ(Outfit(), (std::vector<int>{10001, 10002, 10003, 10008}));
    EXPECT_EQ(MakeOverModel::GetInstance()->GetShowConfig("shoes")->name, "Boots");
    EXPECT_EQ(MakeOverModel::GetInstance()->wardrobe(), (std::vector<int>{10001, 10002, 10003, 10004}));
}

TEST_F(MakeOverModelTest, SavedStateOutsideTheRulesFallsBackPartByPart) {
    // keptAside expects the saved text, unchanged, under the damaged-data key; it is false where
    // only single parts fall back.
    struct Case {
        const char* saved;
        std::vector<int> wardrobe;
        std::vector<int> outfit;
        bool keptAside;
    };
    const Case cases[] = {
        // Fewer than four parts: the missing ones take the defaults.
        {R"({"wardrobe":[10007],"showForJson":[10001,10002,10007]})", {10007}, {10001, 10002, 10007, 10004}, false},
        {R"({"wardrobe":[10008]})", {10008}, {10001, 10002, 10003, 10004}, false},
        // A worn id the catalogue lacks could never be changed: the default for that part.
        {R"({"wardrobe":[],"showForJson":[10001,99,10007,10008]})", {}, {10001, 10002, 10007, 10008}, false},
        // Not the saved shape at all: set aside, the whole default state.
        {"{\"wardrobe\":[1,", {10001, 10002, 10003, 10004}, {10001, 10002, 10003, 10004}, true},
        {R"({"wardrobe":"10001","showForJson":[10001,10002,10003,10004]})",
         {10001, 10002, 10003, 10004},
         {10001, 10002, 10003, 10004},
         true},
        {R"({"wardrobe":[10001],"showForJson":[10001,"x",10003,10004]})",
         {10001, 10002, 10003, 10004},
         {10001, 10002, 10003, 10004},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        Relaunch();
        // The old model is already gone, so the text set next is what GetInstance() reads.
        // Clearing everything also removes a copy set aside by an earlier case, which would spoil
        // the HasKey check.
        Engine::PlayerPrefs::DeleteAll();
        Engine::PlayerPrefs::SetString(MakeOverModel::kMakeOverData, c.saved);
        mLog.Clear();
        auto* model = MakeOverModel::GetInstance();
        EXPECT_EQ(model->wardrobe(), c.wardrobe);
        EXPECT_EQ(Outfit(), c.outfit);
        EXPECT_EQ(Engine::PlayerPrefs::HasKey(MakeOverModel::kDamagedMakeOverData), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(Engine::PlayerPrefs::GetString(MakeOverModel::kDamagedMakeOverData), c.saved);
            EXPECT_TRUE(mLog.Contains("make_over_data cannot be read"));
        }
        // Whatever was loaded, the part can be changed and saved in full.
        model->Change("down", 10003);
        auto expected = c.outfit;
        // Index 2 is the down part: the first case goes from 10007 back to 10003, and its other
        // three ids must come through the relaunch unchanged.
        expected[2] = 10003;
        Relaunch();
        EXPECT_EQ(Outfit(), expected);
    }
}

TEST_F(MakeOverModelTest, FaultyCatalogueIsReportedByFile) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"makeover":[{"id":10001,"type":"hair"},)", "Configs/configs_makeover: not valid JSON"},
        {R"({"makeover":[{"id":10001,"type":7}]})", "Configs/configs_makeover: makeover[0].type is not a string"},
        {R"({"makeover":[{"id":10001,"type":"hat"}]})", "Configs/configs_makeover: item 10001 dresses \"hat\""},
        {R"({"makeover":[]})", "Configs/configs_makeover: the default item 10001 is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Relaunch();
        mRoot->Write("configs_makeover", c.text);
        auto* model = MakeOverModel::GetInstance();
        ASSERT_FALSE(model->dataErrors().empty());
        // rfind() from position 0 matches only at the start, so the message may continue after the
        // expected text.
        EXPECT_EQ(model->dataErrors()[0].rfind(c.expected, 0), 0u) << model->dataErrors()[0];
        // The default wardrobe is given out even when the catalogue holds none of its items.
        EXPECT_EQ(model->wardrobe(), (std::vector<int>{10001, 10002, 10003, 10004}));
    }
}

}  // namespace
