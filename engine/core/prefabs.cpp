/*
 * Keeps prefab templates in a context-held map from path to builder and serves them both directly
 * and through the resource loader it registers at program start. Instantiating by path goes
 * through Find and returns null for an unknown path.
 */
#include "engine/core/prefabs.h"

#include <map>

#include "engine/core/assert.h"
#include "engine/core/context.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace Engine {

namespace {
using Registered = std::map<std::string, std::shared_ptr<Prefab>>;
ATELIER_CONTEXT_STATE(Registered, Prefabs);
Registered& Registry() { return Context::Get<Registered>(); }
const bool kLoaderRegistered = [] {
    Resources::RegisterLoader<Prefab>([](const std::string& path) { return Prefabs::Find(path); });
    return true;
}();
}  // namespace

void Prefabs::Register(const std::string& path, std::function<GameObject*(GameObject*)> build) {
    (void)kLoaderRegistered;
    // Registering a path again replaces the map entry; whoever holds the earlier template through
    // a shared pointer keeps it.
    Registry()[path] = std::make_shared<Prefab>(Prefab{path, std::move(build)});
}

bool Prefabs::IsRegistered(const std::string& path) { return Registry().count(path) > 0; }

std::shared_ptr<Prefab> Prefabs::Find(const std::string& path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second;
}

GameObject* Prefabs::Instantiate(const Prefab& prefab, GameObject* parent) {
    ATELIER_FAIL_IF(!prefab.build, nullptr, "a prefab without a builder");
    BuildScope scope;
    return prefab.build(parent);
}

GameObject* Prefabs::Instantiate(const std::string& path, GameObject* parent) {
    // Holding the pointer keeps the template alive while its builder runs, even if the builder
    // registers the same path again.
    auto prefab = Find(path);
    return prefab ? Instantiate(*prefab, parent) : nullptr;
}

}  // namespace Engine
