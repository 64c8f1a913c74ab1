#pragma once
// Localised texts by key, from the string table "Tables/string" (a "string_id" column of keys and
// one column per language code). The language follows the device's system language until set.
//
// Composite keys: "{key}" pieces are looked up, "[text]" pieces are taken as written, and the
// results are joined; anything outside the marks is dropped. A key that yields nothing that way
// is looked up whole; a missing key logs an error and shows itself.
#include <map>
#include <optional>
#include <string>

#include "common/base/singleton.h"
#include "engine/core/application.h"

namespace Common::Table {

// The column name of a language: "zh", "zh_tw", "fr", "de", "ja", "ko", "pt", "ru", "es", else "en".
std::string GetLanguageName(Engine::SystemLanguage language);

class LocalizationManager : public Common::Base::Singleton<LocalizationManager> {
public:
    static constexpr const char* kTableName = "string";
    static constexpr const char* kTablePath = "Tables/string";

    Engine::SystemLanguage language() const { return mLanguage; }
    // A different value reloads the strings (a load failure reaches the caller); the same does nothing.
    void SetLanguage(Engine::SystemLanguage language);
    std::string GetLanguageName() const { return Common::Table::GetLanguageName(mLanguage); }

    // Rebuilds the map from the string table. A table without the language's column (or a row
    // without a key) throws at that row, keeping the pairs read before it.
    bool InitStrings();
    std::string GetString(const std::string& key);
    // The text of a plain key, or none when the table has no row for it (nothing is logged), for
    // texts that have a fallback of their own.
    std::optional<std::string> FindString(const std::string& key);

private:
    friend class Common::Base::Singleton<LocalizationManager>;
    LocalizationManager();

    std::optional<std::map<std::string, std::string>> mLocalizationStrings;
    Engine::SystemLanguage mLanguage;
};

}  // namespace Common::Table
