#pragma once
// Scene-object templates: builder functions registered under a resource path ("Prefabs/element").
// Loading one through Resources::Load<Prefab> gives the template; Instantiate builds a fresh tree.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"

namespace Engine {

struct Prefab {
    std::string path;
    // Builds the object tree under `parent` (may be none) and returns its root.
    std::function<GameObject*(GameObject* parent)> build;
};

class Prefabs {
public:
    static void Register(const std::string& path, std::function<GameObject*(GameObject* parent)> build);
    static bool IsRegistered(const std::string& path);
    static std::shared_ptr<Prefab> Find(const std::string& path);
    // Builds inside a build scope: every Awake runs once the whole tree is wired.
    static GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    static GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr);
};

}  // namespace Engine
