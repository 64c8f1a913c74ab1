/*
 * Copies one language column of the string table into a map and answers lookups from that map. The
 * load is lazy: the first lookup triggers it, and a change of language runs it again at once.
 * Composite keys are resolved by recursion, piece by piece, before the key is tried as a whole.
 */
#include "common/table/localization_manager.h"

#include "common/base/g_logger.h"
#include "common/table/table_data_manager.h"

namespace Common::Table {

using Engine::SystemLanguage;

std::string GetLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
            return "zh";
        case SystemLanguage::ChineseTraditional:
            return "zh_tw";
        case SystemLanguage::French:
            return "fr";
        case SystemLanguage::German:
            return "de";
        case SystemLanguage::Japanese:
            return "ja";
        case SystemLanguage::Korean:
            return "ko";
        case SystemLanguage::Portuguese:
            return "pt";
        case SystemLanguage::Russian:
            return "ru";
        case SystemLanguage::Spanish:
            return "es";
        default:
            return "en";
    }
}

LocalizationManager::LocalizationManager() : mLanguage(Engine::Application::systemLanguage()) {}

void LocalizationManager::SetLanguage(SystemLanguage language) {
    if (language == mLanguage) return;
    // Set before the reload, since InitStrings takes the column name from mLanguage; it stays set
    // if the reload throws.
    mLanguage = language;
    InitStrings();
}

bool LocalizationManager::InitStrings() {
    const std::string code = GetLanguageName();
    // Drops the old texts and marks the map as loaded before any row is read.
    auto& strings = mLocalizationStrings.emplace();
    auto* tables = TableDataManager::GetInstance();
    tables->LoadTable(kTableName, kTablePath);
    TableData& table = tables->GetTable(kTableName);
    const std::vector<int32_t> ids = table.GetIDList();
    for (int32_t id : ids) {
        auto key = table.GetString(id, "string_id");
        if (!key) throw TableLookupError("row " + std::to_string(id) + " of the string table has no string_id");
        // A row that ends before this column gives an empty text, not a missing entry, so
        // GetString finds it and logs nothing. A repeated key takes the later row's text.
        strings[*key] = table.GetString(id, code).value_or("");
    }
    tables->DeleteTable(kTableName);
    return true;
}

std::string LocalizationManager::GetString(const std::string& key) {
    if (!mLocalizationStrings) InitStrings();
    std::string result;
    std::string_view rest(key);
    while (true) {
        const size_t open = rest.find_first_of("{[");
        if (open == std::string_view::npos) break;
        const char close = rest[open] == '{' ? '}' : ']';
        const size_t end = rest.find(close, open + 1);
        // An opening mark without its closing mark ends the composite reading.
        if (end == std::string_view::npos) break;
        const std::string piece(rest.substr(open + 1, end - open - 1));
        // With a = "Name" and b = "Bob", "{a}[: ]{b}" gives "Name: Bob". A piece is shorter than
        // the key it came from, so the recursion ends.
        result += rest[open] == '{' ? GetString(piece) : piece;
        rest.remove_prefix(end + 1);
    }
    // A plain key leaves the result empty and falls through to the whole lookup, as does "[]".
    if (!result.empty()) return result;
    auto it = mLocalizationStrings->find(key);
    if (it != mLocalizationStrings->end()) return it->second;
    Common::Base::GLogger::LogError("string", "No string of " + key + " for " + GetLanguageName());
    return key;
}

std::optional<std::string> LocalizationManager::FindString(const std::string& key) {
    if (!mLocalizationStrings) InitStrings();
    auto it = mLocalizationStrings->find(key);
    if (it == mLocalizationStrings->end()) return std::nullopt;
    return it->second;
}

}  // namespace Common::Table
