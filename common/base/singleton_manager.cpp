#include "common/base/singleton_manager.h"

#include "common/base/g_logger.h"

namespace Common::Base {

std::vector<SingletonManager::Entry>& SingletonManager::sSingletons() {
    static auto* list = new std::vector<Entry>;  // lives as long as the singletons it lists
    return *list;
}

void SingletonManager::DestroySingletons() {
    // Index loop: a hook may register further singletons.
    auto& list = sSingletons();
    for (size_t i = 0; i < list.size(); ++i) {
        const Entry e = list[i];
        if (e.alive && !*e.alive) continue;  // its scene object is gone; nothing left to call
        if (!e.uninit) {
            GLogger::LogError("singleton", "Singleton " + e.typeName + " has no method OnUninitSingleton");
            continue;
        }
        e.uninit();
    }
}

}  // namespace Common::Base
