#pragma once
// A UI text that shows the localised text of its key ("app_name" unless set). It reads the text
// when created and when the key is set; a later language change does not touch it.
#include <string>

#include "engine/ui/text.h"

namespace Common::Table {

class LocalizationText : public Engine::Text {
public:
    const std::string& StringId() const { return mStringId; }
    void SetStringId(std::string stringId);

    void Awake() override;

private:
    void ShowLocalized();

    std::string mStringId = "app_name";
};

}  // namespace Common::Table
