#pragma once
// Components and behaviours. The lifecycle of a behaviour:
//   Awake -> OnEnable -> Start (before its first Update) -> Update ... -> OnDisable -> OnDestroy
// Awake runs when the component is added to an active object (or, inside a build scope, when the
// scope closes, so that builders can set fields first), or on the first activation of its object.
// OnEnable / OnDisable follow `enabled` and activation in the hierarchy. Destroy() takes effect at
// the end of the frame; routines and delayed calls stop with their behaviour.
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "engine/core/component_pool.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace Engine {

class Routine;
using RoutineId = unsigned long long;

class Component : public Object {
public:
    ~Component() override = default;
    static void* operator new(std::size_t size) { return ComponentPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ComponentPool::Free(p, size); }
    // Over-aligned components skip the pools.
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::align_val_t a) noexcept { ::operator delete(p, a); }

    GameObject* gameObject() const { return mGameObject; }
    Transform& transform() const { return mGameObject->transform(); }
    template <class T>
    T* GetComponent() const {
        return mGameObject->GetComponent<T>();
    }

    // Lifecycle hooks; plain components may use them too.
    virtual void Awake() {}
    virtual void OnDestroy() {}

    bool awoken() const { return mAwoken; }

private:
    friend class GameObject;
    friend class World;
    friend void Destroy(Component*);
    GameObject* mGameObject = nullptr;
    bool mAwoken = false;
    bool mDestroyPending = false;
    bool mOnDestroyCalled = false;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}

    // Routines run at once up to their first wait, then resume from the frame loop.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Delayed calls of a method registered under its name (game time).
    void RegisterMethod(const std::string& name, std::function<void()> method);
    bool Invoke(const std::string& name, float delaySeconds);
    void InvokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    bool started() const { return mStarted; }

private:
    friend class World;
    friend class Scheduler;
    bool mEnabled = true;
    bool mStarted = false;
    bool mEnabledCalled = false;  // OnEnable ran and OnDisable has not yet
    size_t mWorldIndex = 0;
    // Few behaviours register methods; keeping the table out of line keeps behaviours small.
    std::unique_ptr<std::map<std::string, std::function<void()>>> mMethods;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : mComponents)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : mComponents)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
        if (auto* t = GetComponent<T>()) return t;
    for (auto& child : mChildren)
        if (auto* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : mChildren) child->template GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->mParent)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace Engine
