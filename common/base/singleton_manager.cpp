#include "common/base/singleton_manager.h"

#include "common/base/g_logger.h"
#include "engine/core/context.h"
#include "engine/core/log.h"

namespace Common::Base {

namespace {
// By the time the context frees the registry, the plain singletons are gone (their teardown steps
// come first) and the scene ones went with the world: what is left was never torn down.
struct Registry {
    std::vector<SingletonManager::Entry> entries;
    ~Registry() {
#ifndef NDEBUG
        std::string alive;
        for (const auto& e : entries)
            if (!e.gone()) alive += (alive.empty() ? "" : ", ") + e.typeName;
        if (!alive.empty()) Engine::Log::Warning("engine context shut down with singletons still alive: " + alive);
#endif
    }
};
ATELIER_CONTEXT_STATE(Registry, Singletons);
}  // namespace

std::vector<SingletonManager::Entry>& SingletonManager::sSingletons() {
    return Engine::Context::Get<Registry>().entries;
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
