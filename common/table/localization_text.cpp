/*
 * Fetches the key's text from the manager, turns each backslash followed by n into a line break
 * and passes the result to SetText, both on waking and on each new key.
 */
#include "common/table/localization_text.h"

#include "common/table/localization_manager.h"

namespace Common::Table {

void LocalizationText::SetStringId(std::string stringId) {
    mStringId = std::move(stringId);
    ShowLocalized();
}

void LocalizationText::Awake() {
    Engine::Text::Awake();
    ShowLocalized();
}

void LocalizationText::ShowLocalized() {
    std::string text = LocalizationManager::GetInstance()->GetString(mStringId);
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound check lets a lone backslash at the very end through unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            shown.push_back('\n');
            ++i;
        } else {
            shown.push_back(text[i]);
        }
    }
    SetText(std::move(shown));
}

}  // namespace Common::Table
