/*
 * Looks texts up in the string table and fills their numbered placeholders; an element's name or
 * description falls back to the text in its own config when the table has no entry for its id.
 */
#include "game/merge/shown_text.h"

#include "common/table/localization_manager.h"

namespace ShownText {

using Common::Table::LocalizationManager;

std::string FillIn(std::string text, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted value, so a value that itself contains its own
        // mark, such as "{0}", cannot loop forever.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

std::string ElementName(const ElementConfig& config) {
    return LocalizationManager::GetInstance()
        ->FindString("element_" + std::to_string(config.id) + "_name")
        .value_or(config.name);
}

std::string ElementInfo(const ElementConfig& config) {
    return LocalizationManager::GetInstance()
        ->FindString("element_" + std::to_string(config.id) + "_info")
        .value_or(config.info);
}

std::string Get(const std::string& key, const std::vector<std::string>& values) {
    return FillIn(LocalizationManager::GetInstance()->GetString(key), values);
}

}  // namespace ShownText
