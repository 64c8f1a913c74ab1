#pragma once
// Owner of every scene object and the one place where the lifecycle is driven.
#include <deque>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace Engine {

class World {
public:
    static World& Get();

    std::vector<GameObject*> rootObjects() const;
    // An object by '/'-path whose first name is a root object's name ("Canvas/Panel/Text").
    GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindObjectOfType() const {
        for (auto& root : mRoots)
            if (auto* t = root->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    size_t behaviourCount() const { return mBehaviours.size() - mDeadBehaviours; }

    // Frame stages the frame loop calls.
    void RunStartAndUpdate();
    void ProcessDestroyQueue();
    // Destroys every root object that does not survive scene changes (with the full lifecycle).
    void DestroySceneObjects();
    // Destroys everything, survivors included; the world is empty afterwards (tests, shutdown).
    void Reset();

    // While a build scope is open, Awake and OnEnable wait until the outermost scope closes,
    // so builders can wire fields first (as scene data would be).
    void BeginBuild() { ++mBuildDepth; }
    void EndBuild();
    bool building() const { return mBuildDepth > 0; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    friend void DestroyImmediate(GameObject*);

    void AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> TakeRoot(GameObject* object);
    void OnAttached(Component* component);
    void Wake(Component* component);
    void ActivateTree(GameObject* object);
    void DeactivateTree(GameObject* object);
    void EnableBehaviour(Behaviour* b);
    void DisableBehaviour(Behaviour* b);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void Forget(Component* component);
    void Compact();

    std::vector<std::unique_ptr<GameObject>> mRoots;
    std::vector<Behaviour*> mBehaviours;  // creation order; null where destroyed
    size_t mDeadBehaviours = 0;
    std::vector<Handle<Behaviour>> mPendingStart;
    std::vector<Handle<Component>> mPendingAwake;
    std::deque<Handle<GameObject>> mDestroyObjects;
    std::deque<Handle<Component>> mDestroyComponents;
    int mBuildDepth = 0;
    bool mUpdating = false;
};

// Opens a build scope for its lifetime.
class BuildScope {
public:
    BuildScope() { World::Get().BeginBuild(); }
    ~BuildScope() { World::Get().EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace Engine
