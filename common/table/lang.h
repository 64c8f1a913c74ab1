#pragma once
// The older two-language lookup, kept for callers that still use it: it knows no texts.
#include <string>

namespace Common::Table {

class Lang {
public:
    // Always the empty text; logs "No Language" when the language is neither "zh-cn" nor "en".
    static std::string GetString(int key);
    static bool HasStringId(int key);
    static const std::string& GetLanguage() { return sLanguage; }
    static void SetLanguage(std::string language) { sLanguage = std::move(language); }

private:
    static void CheckLanguage();
    static inline std::string sLanguage = "zh-cn";
};

}  // namespace Common::Table
