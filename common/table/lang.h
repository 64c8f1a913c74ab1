#pragma once
// The older two-language lookup, kept for callers that still use it: it knows no texts.
#include <string>

namespace Common::Table {

class Lang {
public:
    // Always the empty text; logs "No Language" when the language is neither "zh-cn" nor "en".
    static std::string GetString(int key);
    static bool HasStringId(int key);
    // The language lives in the engine context: a fresh context starts at "zh-cn".
    static const std::string& GetLanguage();
    static void SetLanguage(std::string language);

private:
    static void CheckLanguage();
};

}  // namespace Common::Table
