#pragma once
// Template part of event_system.h.
#include "engine/core/component.h"

namespace Engine {

namespace Detail {
inline bool TakesReports(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return c->IsAlive() && (!b || b->isActiveAndEnabled());
}
}  // namespace Detail

template <class T>
bool ExecuteEvent(GameObject* go, const std::function<void(T&)>& fn) {
    if (!go || !go->IsAlive() || !go->activeInHierarchy()) return false;
    // A handler may add or remove components: collect first, then call the ones still alive.
    std::vector<Handle<Component>> handlers;
    for (auto& c : go->components())
        if (dynamic_cast<T*>(c.get()) && Detail::TakesReports(c.get())) handlers.emplace_back(c.get());
    bool any = false;
    for (auto& h : handlers) {
        Component* c = h.get();
        if (!c || !Detail::TakesReports(c)) continue;
        fn(*dynamic_cast<T*>(c));
        any = true;
    }
    if (any) EventSystem::current().InvalidateTargets();  // a handler may have changed the scene
    return any;
}

template <class T>
GameObject* GetEventHandler(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent()) {
        if (!g->IsAlive()) return nullptr;
        for (auto& c : g->components())
            if (dynamic_cast<T*>(c.get()) && Detail::TakesReports(c.get())) return g;
    }
    return nullptr;
}

}  // namespace Engine
