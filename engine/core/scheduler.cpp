/*
 * Runs the coroutines and named delayed calls of behaviours from one Step per frame. Stopping or
 * cancelling marks an entry, and marked entries are erased at once only when no Step is running;
 * otherwise Step sweeps them at its end. Entries keep the raw owner pointer for comparison and a
 * handle that tells whether the owner still lives. SecondsUntilDue and waitsOnACondition read the
 * same lists to tell a sleeping frame loop when to look again.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/assert.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine {

ATELIER_CONTEXT_STATE(Scheduler, Scheduler);
Scheduler& Scheduler::Get() { return Context::Get<Scheduler>(); }

namespace {
// Rethrowing is the way to get at the message inside an exception_ptr; a routine that ended
// normally throws nothing here and logs nothing.
void ReportFailure(const Routine& r) {
    try {
        r.RethrowIfFailed();
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed");
    }
}
}  // namespace

RoutineId Scheduler::Start(Behaviour* owner, Routine routine) {
    ATELIER_FAIL_IF(!routine.valid(), 0, "a routine without a body");
    // A routine body runs up to its first wait when it is created, so it may have finished or
    // failed before arriving here. It then gets id 0, which mNextId never starts from.
    if (routine.done()) {
        ReportFailure(routine);
        return 0;
    }
    const RoutineId id = mNextId++;
    mRoutines.push_back(Entry{id, owner, Handle<Behaviour>(owner), std::move(routine)});
    return id;
}

void Scheduler::Stop(Behaviour* owner, RoutineId id) {
    // During a Step the entry is only marked. A routine may stop itself, and erasing it here would
    // destroy the coroutine frame that is executing and the list node Step stands on.
    for (auto& e : mRoutines)
        if (e.owner == owner && e.id == id) e.stopped = true;
    if (!mStepping) mRoutines.remove_if([](const Entry& e) { return e.stopped; });
}

void Scheduler::StopAll(Behaviour* owner) {
    for (auto& e : mRoutines)
        if (e.owner == owner) e.stopped = true;
    if (!mStepping) mRoutines.remove_if([](const Entry& e) { return e.stopped; });
}

void Scheduler::Invoke(Behaviour* owner, const std::string& name, float delay, float repeat) {
    // The due time is in game time, so a delay stretches or freezes with the time scale.
    mCalls.push_back(Call{owner, Handle<Behaviour>(owner), name, Time::timeAsDouble() + delay, repeat});
}

void Scheduler::CancelInvoke(Behaviour* owner, const std::string* name) {
    // A null name cancels all calls of the owner.
    for (auto& c : mCalls)
        if (c.owner == owner && (!name || c.name == *name)) c.cancelled = true;
    if (!mStepping) mCalls.remove_if([](const Call& c) { return c.cancelled; });
}

bool Scheduler::IsInvoking(const Behaviour* owner, const std::string& name) const {
    for (auto& c : mCalls)
        if (c.owner == owner && c.name == name && !c.cancelled) return true;
    return false;
}

double Scheduler::SecondsUntilDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    const double scale = Time::timeScale();
    // Turns a game time into real seconds from now: due at 12 with the clock at 10 and a scale of
    // 0.5 gives 4. At scale 0 game time stands still, so the answer is infinity.
    auto inGameTime = [&](double at) {
        if (scale <= 0) return std::numeric_limits<double>::infinity();
        return std::max(0.0, (at - Time::timeAsDouble()) / scale);
    };
    for (auto& e : mRoutines) {
        if (e.stopped) continue;
        const Routine::Wake wake = e.routine.wake();
        switch (wake.kind) {
            case Routine::Wake::Kind::NextStep:
                return 0;
            case Routine::Wake::Kind::GameTime:
                soonest = std::min(soonest, inGameTime(wake.at));
                break;
            case Routine::Wake::Kind::RealTime:
                soonest = std::min(soonest, std::max(0.0, wake.at - Time::realtimeSinceStartupAsDouble()));
                break;
            // A condition has no known time and adds nothing here; waitsOnACondition reports it
            // instead.
            case Routine::Wake::Kind::Unknown:
                break;
        }
    }
    for (auto& c : mCalls)
        if (!c.cancelled) soonest = std::min(soonest, inGameTime(c.due));
    return soonest;
}

bool Scheduler::waitsOnACondition() const {
    for (auto& e : mRoutines)
        if (!e.stopped && e.routine.wake().kind == Routine::Wake::Kind::Unknown) return true;
    return false;
}

void Scheduler::Step() {
    mStepping = true;
    // Routines started during this step wait for the next one, as do calls invoked now.
    const size_t routineCount = mRoutines.size();
    auto it = mRoutines.begin();
    // The count taken beforehand bounds the loop, and std::list keeps the iterator valid while
    // routines append new entries.
    for (size_t i = 0; i < routineCount && it != mRoutines.end(); ++i, ++it) {
        Entry& e = *it;
        if (e.stopped) continue;
        if (!e.alive) {
            e.stopped = true;
            continue;
        }
        if (e.routine.Step()) {
            ReportFailure(e.routine);
            e.stopped = true;
        }
    }
    const size_t callCount = mCalls.size();
    auto ct = mCalls.begin();
    const double now = Time::timeAsDouble();
    for (size_t i = 0; i < callCount && ct != mCalls.end(); ++i, ++ct) {
        Call& c = *ct;
        if (c.cancelled) continue;
        Behaviour* owner = c.alive.get();
        if (!owner) {
            c.cancelled = true;
            continue;
        }
        // A call that fell behind catches up by one run per Step: due at 1.0 with repeat 0.5 and
        // the clock at 2.2, it runs now, is due at 1.5 and runs again next frame.
        if (now < c.due) continue;
        // Rescheduled before the method runs, so a CancelInvoke from inside it still takes effect.
        if (c.repeat > 0)
            c.due += c.repeat;
        else
            c.cancelled = true;
        if (!owner->mMethods) continue;
        auto method = owner->mMethods->find(c.name);
        if (method == owner->mMethods->end()) continue;
        try {
            auto fn = method->second;  // the call may register or remove methods
            fn();
        } catch (const std::exception& ex) {
            Log::Error("invoke of " + c.name + " failed: " + ex.what());
        }
    }
    mStepping = false;
    // Swept only now that neither loop holds an iterator into the lists.
    mRoutines.remove_if([](const Entry& e) { return e.stopped; });
    mCalls.remove_if([](const Call& c) { return c.cancelled; });
}

void Scheduler::Forget(const Behaviour* owner) {
    for (auto& e : mRoutines)
        if (e.owner == owner) e.stopped = true;
    for (auto& c : mCalls)
        if (c.owner == owner) c.cancelled = true;
    if (!mStepping) {
        mRoutines.remove_if([](const Entry& e) { return e.stopped; });
        mCalls.remove_if([](const Call& c) { return c.cancelled; });
    }
}

void Scheduler::Clear() {
    // Marked first so that a Clear from inside a Step also stops the entries still to be visited;
    // Step then erases them.
    for (auto& e : mRoutines) e.stopped = true;
    for (auto& c : mCalls) c.cancelled = true;
    if (!mStepping) {
        mRoutines.clear();
        mCalls.clear();
    }
}

}  // namespace Engine
