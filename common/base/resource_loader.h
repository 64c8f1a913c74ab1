#pragma once
// Loads a packaged resource of a kind by its path ("Configs/configs" as Engine::TextAsset,
// "Prefabs/element" as Engine::Prefab). Synchronous and uncached: `cached` and `cacheTag` are
// accepted for callers' sake and change nothing.
#include <memory>
#include <string>

#include "engine/core/resources.h"

namespace Common::Project {

class ResourceLoader {
public:
    template <class T>
    static std::shared_ptr<T> LoadResource(const std::string& path, bool cached = false,
                                           const std::string& cacheTag = "") {
        (void)cached;
        (void)cacheTag;
        return Engine::Resources::Load<T>(path);
    }
};

}  // namespace Common::Project
