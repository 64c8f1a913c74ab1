/*
 * Owns the root objects and drives component hooks through Awake, OnEnable, Start, Update,
 * OnDisable and OnDestroy. Components attached during a build wait in a pending list until the
 * outermost scope ends; others wake at once if their object is active. Enabling queues a behaviour
 * for Start, which RunStartAndUpdate calls before the updates. Hooks can create or destroy things
 * at nearly any point, so the loops walk by index or through handles, and dead behaviours leave
 * null slots that Compact removes later.
 */
#include "engine/core/world.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <exception>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"

namespace Engine {

ATELIER_CONTEXT_STATE(World, World);
World& World::Get() {
    ATELIER_ASSERT(IsMainThread(), "scene objects live on the main thread");
    return Context::Get<World>();
}

namespace {
// A failing hook is reported and the frame goes on, as a game engine does.
template <class F>
void Guarded(const char* hook, Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string(hook) + " of " + (c->gameObject() ? c->gameObject()->path() : "?") +
                   " failed: " + e.what());
    }
}
}  // namespace

std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(mRoots.size());
    for (auto& r : mRoots) out.push_back(r.get());
    return out;
}

GameObject* World::Find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : mRoots) {
        // A root that matches by name but lacks the rest of the path does not end the search, as
        // another root may share its name. For "/UI/Panel", each live root called "UI" is asked
        // for "Panel".
        if (r->name() != first || r->destroyPending()) continue;
        if (slash == std::string_view::npos) return r.get();
        if (auto* found = r->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void World::AddRoot(std::unique_ptr<GameObject> object) { mRoots.push_back(std::move(object)); }

std::unique_ptr<GameObject> World::TakeRoot(GameObject* object) {
    // From the back: teardown removes the newest roots first.
    auto it = std::find_if(mRoots.rbegin(), mRoots.rend(), [&](auto& r) { return r.get() == object; });
    if (it == mRoots.rend()) return nullptr;
    auto owned = std::move(*it);
    // A reverse iterator's base points one element past it, so the iterator is advanced first to
    // make base land on the found root.
    mRoots.erase(std::next(it).base());
    return owned;
}

void World::OnAttached(Component* component) {
    if (auto* b = dynamic_cast<Behaviour*>(component)) {
        // The behaviour remembers its slot so that Forget can clear it without a search.
        b->mWorldIndex = mBehaviours.size();
        mBehaviours.push_back(b);
    }
    if (building())
        mPendingAwake.push_back(component);
    else if (component->gameObject()->activeInHierarchy())
        Wake(component);
}

void World::Wake(Component* c) {
    if (!c->IsAlive() || c->mDestroyPending) return;
    // Awake runs once in a component's life, while the enabling below can happen again on later
    // activations.
    if (!c->mAwoken) {
        c->mAwoken = true;
        Guarded("Awake", c, [&] { c->Awake(); });
    }
    // Checked after Awake, which may have disabled the behaviour or deactivated its object.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->mEnabled && b->gameObject()->activeInHierarchy())
        EnableBehaviour(b);
}

void World::EnableBehaviour(Behaviour* b) {
    // The flag pairs the hooks: OnEnable cannot run twice without an OnDisable between, and a
    // behaviour that was never enabled gets no OnDisable. It is set before the hook so that a
    // nested call returns here.
    if (b->mEnabledCalled || !b->IsAlive()) return;
    b->mEnabledCalled = true;
    Guarded("OnEnable", b, [&] { b->OnEnable(); });
    if (!b->mStarted) mPendingStart.push_back(b);
}

void World::DisableBehaviour(Behaviour* b) {
    if (!b->mEnabledCalled) return;
    b->mEnabledCalled = false;
    Guarded("OnDisable", b, [&] { b->OnDisable(); });
}

void World::ActivateTree(GameObject* object) {
    if (!object->activeInHierarchy()) return;
    // Index loops: hooks may add components or children while we walk.
    for (size_t i = 0; i < object->mComponents.size(); ++i) {
        Component* c = object->mComponents[i].get();
        if (building() && !c->mAwoken) continue;  // its build scope wakes it
        Wake(c);
        // A hook may have deactivated the object; the remaining components and children must then
        // stay asleep.
        if (!object->activeInHierarchy()) return;
    }
    for (size_t i = 0; i < object->mChildren.size(); ++i)
        if (object->mChildren[i]->mActiveSelf) ActivateTree(object->mChildren[i].get());
}

void World::DeactivateTree(GameObject* object) {
    for (size_t i = 0; i < object->mComponents.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(object->mComponents[i].get())) {
            DisableBehaviour(b);
            // Done for disabled behaviours too, since their routines can still be scheduled.
            Scheduler::Get().StopAll(b);  // routines stop with their object's activation
        }
    for (size_t i = 0; i < object->mChildren.size(); ++i)
        if (object->mChildren[i]->mActiveSelf) DeactivateTree(object->mChildren[i].get());
}

void World::EndBuild() {
    // Inner scopes only count down; the outermost one wakes the components.
    if (--mBuildDepth > 0) return;
    // Awake and OnEnable in creation order; anything built by these hooks joins the same pass.
    for (size_t i = 0; i < mPendingAwake.size(); ++i) {
        // Handles yield null for components destroyed by an earlier hook in this pass.
        Component* c = mPendingAwake[i].get();
        if (c && c->gameObject()->activeInHierarchy()) Wake(c);
    }
    mPendingAwake.clear();
}

void World::RunStartAndUpdate() {
    mUpdating = true;
    // Start, before the first Update, for every behaviour enabled since the last frame.
    for (size_t i = 0; i < mPendingStart.size(); ++i) {
        Behaviour* b = mPendingStart[i].get();
        // A behaviour disabled before its Start is dropped here and queued again by its next
        // enabling. One that was toggled may be listed twice, and mStarted stops the second Start.
        if (!b || b->mStarted || !b->mEnabledCalled || b->mDestroyPending || b->gameObject()->destroyPending())
            continue;
        b->mStarted = true;
        Guarded("Start", b, [&] { b->Start(); });
    }
    // Behaviours whose Start was skipped (destroy pending) simply never start.
    mPendingStart.clear();

    // Behaviours created during this loop have not started: they wait for the next frame.
    const size_t count = mBehaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = mBehaviours[i];
        // A slot is null when an earlier Update destroyed its behaviour. Compact does nothing
        // while mUpdating is set, so indices do not shift under this loop.
        if (b && b->mStarted && b->mEnabledCalled) Guarded("Update", b, [&] { b->Update(); });
    }
    mUpdating = false;
}

void World::ProcessDestroyQueue() {
    // Loops until both queues are empty, because OnDestroy hooks may queue more. Components go
    // before objects, and each entry is popped before its hooks run.
    while (!mDestroyObjects.empty() || !mDestroyComponents.empty()) {
        if (!mDestroyComponents.empty()) {
            Component* c = mDestroyComponents.front().get();
            mDestroyComponents.pop_front();
            if (c) DestroyComponentNow(c);
            continue;
        }
        GameObject* g = mDestroyObjects.front().get();
        mDestroyObjects.pop_front();
        if (g) DestroyNow(g);
    }
    Compact();
}

void World::Forget(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        // Comparing the slot makes a repeated call harmless: once cleared, it no longer matches
        // and is not counted dead twice.
        if (b->mWorldIndex < mBehaviours.size() && mBehaviours[b->mWorldIndex] == b) {
            mBehaviours[b->mWorldIndex] = nullptr;
            ++mDeadBehaviours;
        }
        Scheduler::Get().Forget(b);
    }
}

void World::DestroyComponentNow(Component* c) {
    GameObject* g = c->gameObject();
    // OnDisable comes before OnDestroy, as it does when a whole object is destroyed.
    if (auto* b = dynamic_cast<Behaviour*>(c)) DisableBehaviour(b);
    if (c->mAwoken && !c->mOnDestroyCalled) {
        c->mOnDestroyCalled = true;
        Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
    }
    Forget(c);
    auto& list = g->mComponents;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Moved out before the erase, so the component's destructor runs once the list is
        // consistent again.
        auto owned = std::move(*it);
        list.erase(it);
    }
}

void World::DestroyNow(GameObject* object) {
    if (!object->IsAlive()) return;
    // The mark goes on the whole subtree before the first hook, so Find skips an object being torn
    // down and RunStartAndUpdate does not start its behaviours.
    object->mDestroyPending = true;
    Handle<GameObject> self(object);
    // OnDisable over the whole tree, then OnDestroy over the whole tree, parents first.
    std::vector<GameObject*> tree;
    auto collect = [&](auto&& rec, GameObject* g) -> void {
        g->mDestroyPending = true;
        tree.push_back(g);
        for (auto& c : g->mChildren) rec(rec, c.get());
    };
    collect(collect, object);
    // Collected up front as handles, since hooks may add or destroy components while the passes
    // below run.
    std::vector<Handle<Component>> comps;
    for (GameObject* g : tree)
        for (auto& c : g->mComponents) comps.push_back(c.get());
    for (auto& h : comps)
        if (auto* b = dynamic_cast<Behaviour*>(h.get())) DisableBehaviour(b);
    // A component that never woke gets no OnDestroy. The flag is set before the call, so a nested
    // destroy cannot repeat the hook.
    for (auto& h : comps)
        if (Component* c = h.get(); c && c->mAwoken && !c->mOnDestroyCalled) {
            c->mOnDestroyCalled = c->mDestroyPending = true;
            Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
        }
    // Forgotten only after all hooks have run, which also drops routines and calls scheduled by
    // those hooks.
    for (auto& h : comps)
        if (Component* c = h.get()) Forget(c);
    // From here on the raw object pointer is used again, so the handle must confirm that it still
    // lives.
    if (!self) return;  // a hook destroyed it already
    // Release ownership; destructors mark every object and component dead.
    std::unique_ptr<GameObject> owned;
    if (GameObject* parent = object->mParent) {
        auto& s = parent->mChildren;
        auto it = std::find_if(s.begin(), s.end(), [&](auto& c) { return c.get() == object; });
        if (it != s.end()) {
            // Taken out of the parent's list first; the destructors run at the reset below, when
            // the list no longer holds the object.
            owned = std::move(*it);
            s.erase(it);
        }
    } else {
        owned = TakeRoot(object);
    }
    owned.reset();
    // Callers compact once after a batch; compacting here made tearing down a scene quadratic.
}

void World::Compact() {
    if (mUpdating || mDeadBehaviours == 0) return;
    size_t w = 0;
    // Live behaviours slide down in order and learn their new slot: with A, null, C, the last
    // moves to slot 1 and the list shrinks to two.
    for (size_t r = 0; r < mBehaviours.size(); ++r) {
        if (!mBehaviours[r]) continue;
        mBehaviours[r]->mWorldIndex = w;
        mBehaviours[w++] = mBehaviours[r];
    }
    mBehaviours.resize(w);
    mDeadBehaviours = 0;
}

void World::DestroySceneObjects() {
    // Walks a copy of the root list, because DestroyNow removes entries from mRoots.
    for (GameObject* root : rootObjects())
        if (!root->survivesSceneChange()) DestroyNow(root);
    Compact();
}

void World::Reset() {
    ProcessDestroyQueue();
    // Newest roots first, so long-lived services outlive what uses them.
    while (!mRoots.empty()) DestroyNow(mRoots.back().get());
    mDestroyObjects.clear();
    mDestroyComponents.clear();
    mPendingStart.clear();
    mPendingAwake.clear();
    mBuildDepth = 0;
    Compact();
    // Comes last, so anything the teardown hooks scheduled is dropped too.
    Scheduler::Get().Clear();
}

}  // namespace Engine
