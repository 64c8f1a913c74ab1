/*
 * Answers each lookup with the empty text or false whatever the key; the language check before it
 * only logs.
 */
#include "common/table/lang.h"

#include "common/base/g_logger.h"

namespace Common::Table {

void Lang::CheckLanguage() {
    if (sLanguage != "zh-cn" && sLanguage != "en") Common::Base::GLogger::LogError("", "No Language");
}

std::string Lang::GetString(int key) {
    (void)key;
    CheckLanguage();
    return {};
}

bool Lang::HasStringId(int key) {
    (void)key;
    CheckLanguage();
    return false;
}

}  // namespace Common::Table
