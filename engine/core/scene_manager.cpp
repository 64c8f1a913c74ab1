/*
 * Keeps the registered scene builders and carries out switches between them. A request is only
 * stored as pending until ApplyPending hands it to LoadSceneNow, which tears down the old objects,
 * runs the builder and then tells the listeners. All state belongs to the current Context.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Engine {

namespace {
struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::string active;
    std::optional<std::string> pending;
    std::map<int, std::function<void(const std::string&)>> listeners;
    int nextListener = 1;
};
ATELIER_CONTEXT_STATE(SceneState, Scenes);
SceneState& State() { return Context::Get<SceneState>(); }
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { State().builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return State().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) {
    if (!IsRegistered(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    State().pending = name;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    auto& s = State();
    auto it = s.builders.find(name);
    if (it == s.builders.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return false;
    }
    // Reset before the builder and listeners run, so a LoadScene made by one of them stays pending
    // for the next ApplyPending.
    s.pending.reset();
    World::Get().ProcessDestroyQueue();
    World::Get().DestroySceneObjects();
    // Set before building, so the builder already sees the new scene as active.
    s.active = name;
    {
        BuildScope scope;
        // Run from a copy: the builder may register its own name again, which would replace the
        // function being executed.
        auto builder = it->second;
        builder();
    }
    // Copied so that listeners can add or remove listeners during the loop.
    auto listeners = s.listeners;
    for (auto& [id, l] : listeners) l(name);
    return true;
}

const std::string& SceneManager::activeSceneName() { return State().active; }

bool SceneManager::ApplyPending() {
    auto& s = State();
    if (!s.pending) return false;
    // A copy, since LoadSceneNow resets pending while still using the name.
    const std::string name = *s.pending;
    return LoadSceneNow(name);
}

std::optional<std::string> SceneManager::pendingScene() { return State().pending; }

int SceneManager::AddLoadedListener(std::function<void(const std::string&)> listener) {
    auto& s = State();
    s.listeners[s.nextListener] = std::move(listener);
    return s.nextListener++;
}

void SceneManager::RemoveLoadedListener(int id) { State().listeners.erase(id); }

void SceneManager::Clear() {
    State().active.clear();
    State().pending.reset();
}

}  // namespace Engine
