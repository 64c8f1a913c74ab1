/*
 * Tests text lookup against the shipped string table and against small tables the fixture writes.
 * The manager is a singleton that loads its map at the first lookup and then keeps it, so lookup
 * tests begin with FreshManager, and a table changed on disk shows up only after a reload.
 * Captured log lines separate a text that was found from a key that is merely shown in its place.
 */
#include "common/table/localization_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "common/table/lang.h"
#include "common/table/localization_text.h"
#include "common/table/table_data.h"
#include "common/table/table_data_manager.h"
#include "tests/common/table/table_fixture.h"

using Common::Table::GetLanguageName;
using Common::Table::Lang;
using Common::Table::LocalizationManager;
using Common::Table::LocalizationText;
using Common::Table::TableData;
using Common::Table::TableDataManager;
using Common::Table::TableLookupError;
using Engine::SystemLanguage;

namespace {

// A manager created fresh for the given device language.
LocalizationManager* FreshManager(SystemLanguage device) {
    // The device language has to be set before the new manager exists, since the manager takes its
    // language from it. Without DestroyInstance, a map loaded by an earlier test would answer.
    Engine::Application::SetSystemLanguage(device);
    LocalizationManager::DestroyInstance();
    return LocalizationManager::GetInstance();
}

class ShippedStringsTest : public TestSupport::EngineTest {};

class FixtureStringsTest : public TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        // Three header lines come first: a title, the column names and their types. Rows 1 and 3
        // repeat a key, row 4 has a key made of marks alone, and row 5 holds a backslash and an n
        // that must come out as a line break. There is no column beyond en and zh, which the
        // Korean test relies on.
        WriteTable("Tables/string",
                   "strings\n"
                   "id,string_id,en,zh\n"
                   "INT,STRING,STRING,STRING\n"
                   "1,hello,Hello,你好\n"
                   "2,name,Mia,米娅\n"
                   "3,hello,Hi,嗨\n"
                   "4,[],brackets,括号\n"
                   "5,two_lines,one\\ntwo,一\\n二\n"
                   "6,app_name,Atelier,时尚工坊\n");
    }
};

}  // namespace

TEST(LanguageCodes, FollowTheDeviceLanguage) {
    // Chinese without a variant counts as simplified, and a language with no code of its own, such
    // as Italian, falls back to "en".
    const std::pair<SystemLanguage, const char*> cases[] = {
        {SystemLanguage::Chinese, "zh"},
        {SystemLanguage::ChineseSimplified, "zh"},
        {SystemLanguage::ChineseTraditional, "zh_tw"},
        {SystemLanguage::French, "fr"},
        {SystemLanguage::German, "de"},
        {SystemLanguage::Japanese, "ja"},
        {SystemLanguage::Korean, "ko"},
        {SystemLanguage::Portuguese, "pt"},
        {SystemLanguage::Russian, "ru"},
        {SystemLanguage::Spanish, "es"},
        {SystemLanguage::English, "en"},
        {SystemLanguage::Italian, "en"},
        {SystemLanguage::Unknown, "en"},
    };
    for (auto& [language, code] : cases) EXPECT_EQ(GetLanguageName(language), code);
}

TEST_F(ShippedStringsTest, GameTextsInEnglishAndBothChineseColumns) {
    const struct {
        const char* key;
        const char* en;
        const char* zh;
        const char* zh_tw;
    } cases[] = {
        {"no_space", "No Space!", "没有空位了！", "沒有空位了！"},
        {"need_more_energy", "Need More Energy!", "体力不足！", "體力不足！"},
        {"version_file_error", "Version file failed to load, please check the network", "版本文件加载错误, 请检查网络",
         "版本檔案載入錯誤, 請檢查網路"},
        {"loading_with_size", "Loading resources, update size {0}k", "资源加载中，更新包大小为{0}k",
         "資源載入中，更新包大小為{0}k"},
        {"loading_no_data", "Loading resources, no mobile data used", "资源加载中，不会消耗流量",
         "資源載入中，不會消耗流量"},
        {"version_error", "Version error ", "版本号错误", "版本號錯誤"},
        {"add_energy", "+10", "+10", "+10"},
    };
    // The number picks the expected column; Italian has to end up with the English one.
    for (auto [device, column] : {std::pair{SystemLanguage::English, 0},
                                  {SystemLanguage::ChineseSimplified, 1},
                                  {SystemLanguage::ChineseTraditional, 2},
                                  {SystemLanguage::Italian, 0}}) {
        auto* manager = FreshManager(device);
        for (auto& c : cases) {
            const char* expected = column == 0 ? c.en : column == 1 ? c.zh : c.zh_tw;
            EXPECT_EQ(manager->GetString(c.key), expected) << c.key;
        }
    }
    // A key that is not found is logged as an error, so an empty log shows that no text came from
    // the fallback.
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(ShippedStringsTest, EveryRowHasATextForEveryLanguageCode) {
    // Reads the table directly, as the manager would load just one language column.
    TableData table("string", "Tables/string");
    // Without this, an empty table would pass, because the loop would check nothing.
    ASSERT_FALSE(table.GetIDList().empty());
    std::set<std::string> keys;
    for (int32_t id : table.GetIDList()) {
        auto key = table.GetString(id, "string_id");
        ASSERT_TRUE(key && !key->empty()) << "row " << id;
        EXPECT_TRUE(keys.insert(*key).second) << "repeated key " << *key;
        EXPECT_EQ(key->find_first_of("{[]}"), std::string::npos) << *key << " would read as a composite key";
        for (const char* code : {"en", "zh", "zh_tw", "fr", "de", "ja", "ko", "pt", "ru", "es"}) {
            auto text = table.GetString(id, code);
            EXPECT_TRUE(text && !text->empty()) << *key << " has no " << code << " text";
        }
    }
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(FixtureStringsTest, LooksUpPlainAndCompositeKeys) {
    auto* manager = FreshManager(SystemLanguage::English);
    // Text in square brackets is taken as it stands, a name in braces is looked up, and the pieces
    // are joined in order: "{hello}[, ]{name}" gives "Hi" + ", " + "Mia". If the pieces yield
    // nothing, the whole key is looked up as a plain one. A key without a text is shown itself, so
    // the screen is never blank.
    const struct {
        const char* key;
        const char* shown;
        const char* logged;  // a missing-key message, or nullptr
    } cases[] = {
        {"hello", "Hi", nullptr},  // the later row of a repeated key wins
        {"nope", "nope", "No string of nope for en"},
        {"[Dear ]{name}", "Dear Mia", nullptr},
        {"Dear {name}!", "Mia", nullptr},  // plain text around the marks is dropped
        {"{hello}[, ]{name}", "Hi, Mia", nullptr},
        {"{missing}[?]", "missing?", "No string of missing for en"},
        {"[]", "brackets", nullptr},  // pieces that yield nothing fall back to the whole key
        {"{}", "{}", "No string of {} for en"},
        {"{name", "{name", "No string of {name for en"},
    };
    for (auto& c : cases) {
        // Keeps a message from an earlier case from satisfying this one.
        mLog.Clear();
        EXPECT_EQ(manager->GetString(c.key), c.shown) << c.key;
        if (c.logged)
            EXPECT_TRUE(mLog.Contains(c.logged)) << c.key;
        else
            EXPECT_TRUE(mLog.errors().empty()) << c.key;
    }
    EXPECT_FALSE(TableDataManager::GetInstance()->HasTable("string")) << "only the map outlives a load";
}

// For texts with a fallback of their own: a plain lookup that says "none" quietly.
TEST_F(FixtureStringsTest, FindStringAnswersNoneForAMissingKeyWithoutALogLine) {
    auto* manager = FreshManager(SystemLanguage::English);
    EXPECT_EQ(manager->FindString("hello"), "Hi");
    EXPECT_EQ(manager->FindString("nope"), std::nullopt);
    // GetString would read the braces as a mark and answer "Mia".
    EXPECT_EQ(manager->FindString("{name}"), std::nullopt) << "no composite reading";
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(FixtureStringsTest, ChangingTheLanguageReloadsOnlyOnAChange) {
    auto* manager = FreshManager(SystemLanguage::Chinese);
    EXPECT_EQ(manager->GetString("name"), "米娅");
    // The file changes while the map is loaded, so the text returned next tells whether a reload
    // took place.
    WriteTable("Tables/string", "s\nid,string_id,en,zh\nINT,STRING,STRING,STRING\n1,name,Mia,小米\n");
    manager->SetLanguage(SystemLanguage::Chinese);
    EXPECT_EQ(manager->GetString("name"), "米娅") << "the same value does not reload";
    // Both values lead to the code "zh"; the comparison is made on the device language, not on the
    // code.
    manager->SetLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(manager->language(), SystemLanguage::ChineseSimplified);
    EXPECT_EQ(manager->GetString("name"), "小米") << "another value reloads, even for the same code";
    manager->SetLanguage(SystemLanguage::English);
    EXPECT_EQ(manager->GetString("name"), "Mia");
}

TEST_F(FixtureStringsTest, AMissingLanguageColumnFailsOnceAndKeepsThePartialMap) {
    auto* manager = FreshManager(SystemLanguage::Korean);
    // FreshManager did not throw, as the table is not read until this first lookup.
    EXPECT_THROW(manager->GetString("hello"), TableLookupError);
    EXPECT_TRUE(TableDataManager::GetInstance()->HasTable("string"));
    // The failed load is not tried again: this call finds no entry and answers with the key.
    EXPECT_EQ(manager->GetString("hello"), "hello") << "later lookups use the partial map";
    // A completed load drops the table itself; this one stopped earlier, so the table is removed
    // here and does not outlast the test.
    TableDataManager::GetInstance()->DeleteTable("string");
}

TEST_F(FixtureStringsTest, LocalizationTextShowsItsKeysText) {
    FreshManager(SystemLanguage::Chinese);
    auto* object = Engine::GameObject::Create("label");
    auto* text = object->AddComponent<LocalizationText>();
    // A new component starts with this key and shows its text without any call to SetStringId.
    EXPECT_EQ(text->StringId(), "app_name");
    EXPECT_EQ(text->text(), "时尚工坊");
    text->SetStringId("two_lines");
    EXPECT_EQ(text->text(), "一\n二");
    LocalizationManager::GetInstance()->SetLanguage(SystemLanguage::English);
    EXPECT_EQ(text->text(), "一\n二") << "a language change does not touch a shown text";
    // Setting the same key again looks it up again, which is how a shown text follows a change of
    // language.
    text->SetStringId("two_lines");
    EXPECT_EQ(text->text(), "one\ntwo");
}

TEST_F(ShippedStringsTest, LangKnowsNoTexts) {
    for (const char* language : {"zh-cn", "en", "fr"}) {
        mLog.Clear();
        Lang::SetLanguage(language);
        EXPECT_EQ(Lang::GetString(1), "");
        EXPECT_FALSE(Lang::HasStringId(1));
        // Of the three, "fr" alone is reported as unknown; the other two are accepted although
        // they hold no texts.
        EXPECT_EQ(mLog.Contains("No Language"), std::string(language) == "fr") << language;
    }
    // The language is set through a static call and would otherwise carry over into later tests.
    Lang::SetLanguage("zh-cn");
}
