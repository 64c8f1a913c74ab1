/*
 * Turns calls on a behaviour into requests to two shared services: enabling and disabling go to
 * the World, while routines and delayed calls go to the Scheduler, with the behaviour itself
 * passed along as their owner. Named methods stay in the behaviour's own table, so a name must be
 * registered before a delayed call to it is accepted.
 */
#include "engine/core/component.h"

#include "engine/core/routine.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"

namespace Engine {

Behaviour::~Behaviour() { Scheduler::Get().Forget(this); }

void Behaviour::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    // Before Awake, or under an inactive object, only the flag changes and the World is not told.
    if (!awoken() || !gameObject()->activeInHierarchy()) return;
    if (enabled)
        World::Get().EnableBehaviour(this);
    else
        World::Get().DisableBehaviour(this);
}

bool Behaviour::isActiveAndEnabled() const { return mEnabled && gameObject() && gameObject()->activeInHierarchy(); }

RoutineId Behaviour::StartCoroutine(Routine routine) { return Scheduler::Get().Start(this, std::move(routine)); }
void Behaviour::StopCoroutine(RoutineId id) { Scheduler::Get().Stop(this, id); }
void Behaviour::StopAllCoroutines() { Scheduler::Get().StopAll(this); }

void Behaviour::RegisterMethod(const std::string& name, std::function<void()> method) {
    if (!mMethods) mMethods = std::make_unique<std::map<std::string, std::function<void()>>>();
    (*mMethods)[name] = std::move(method);
}

// Returns false and schedules nothing when the name is not registered. The final 0 sits where
// InvokeRepeating passes its repeat time.
bool Behaviour::Invoke(const std::string& name, float delaySeconds) {
    if (!mMethods || !mMethods->count(name)) return false;
    Scheduler::Get().Invoke(this, name, delaySeconds, 0);
    return true;
}

void Behaviour::InvokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds) {
    if (mMethods && mMethods->count(name)) Scheduler::Get().Invoke(this, name, delaySeconds, repeatSeconds);
}

void Behaviour::CancelInvoke(const std::string& name) { Scheduler::Get().CancelInvoke(this, &name); }
void Behaviour::CancelInvoke() { Scheduler::Get().CancelInvoke(this, nullptr); }
bool Behaviour::IsInvoking(const std::string& name) const { return Scheduler::Get().IsInvoking(this, name); }

}  // namespace Engine
