#include "common/base/singleton_manager.h"

#include "common/base/g_logger.h"
#include "engine/core/context.h"

namespace Common::Base {

ATELIER_CONTEXT_STATE(std::vector<SingletonManager::Entry>, Singletons);

std::vector<SingletonManager::Entry>& SingletonManager::sSingletons() {
    return Engine::Context::Get<std::vector<Entry>>();
}

void SingletonManager::Forget(const void* singleton) {
    std::erase_if(sSingletons(), [&](const Entry& e) { return e.object == singleton; });
}

void SingletonManager::DestroySingletons() {
    // Index loop: a hook may register further singletons.
    auto& list = sSingletons();
    for (size_t i = 0; i < list.size(); ++i) {
        const Entry e = list[i];
        if (e.gone()) continue;  // its scene object is gone; nothing left to call
        if (!e.uninit) {
            GLogger::LogError("singleton", "Singleton " + e.typeName + " has no method OnUninitSingleton");
            continue;
        }
        e.uninit();
    }
}

}  // namespace Common::Base
