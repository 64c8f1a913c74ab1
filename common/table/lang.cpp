/*
 * Holds one language code per engine context. SetLanguage stores whatever it is given; the code is
 * compared with the two known ones only on a lookup, which ignores its key and finds nothing
 * whatever the language.
 */
#include "common/table/lang.h"

#include "common/base/g_logger.h"
#include "engine/core/context.h"

namespace Common::Table {

namespace {
struct Chosen {
    std::string language = "zh-cn";
};
ATELIER_CONTEXT_STATE(Chosen, Lang);
}  // namespace

const std::string& Lang::GetLanguage() { return Engine::Context::Get<Chosen>().language; }
void Lang::SetLanguage(std::string language) { Engine::Context::Get<Chosen>().language = std::move(language); }

void Lang::CheckLanguage() {
    const std::string& language = GetLanguage();
    if (language != "zh-cn" && language != "en") Common::Base::GLogger::LogError("", "No Language");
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
