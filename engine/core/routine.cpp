/*
 * Steps coroutine routines and builds the waits they suspend on. Each wait leaves a predicate and
 * a wake hint in the promise; Step polls the predicate and resumes the body once it answers true.
 */
#include "engine/core/routine.h"

#include "engine/core/time.h"

namespace Engine {

bool Routine::Step() {
    if (done()) return true;
    auto& promise = mHandle.promise();
    if (promise.ready && !promise.ready()) return false;
    // Cleared before resuming, because the body stores its next wait in these same fields while it
    // runs.
    promise.ready = nullptr;
    promise.wake = {};
    mHandle.resume();
    return done();
}

void Routine::await_suspend(coro::coroutine_handle<promise_type> parent) {
    // std::function needs a copyable target and Routine only moves, so the child lives behind a
    // shared_ptr.
    auto child = std::make_shared<Routine>(std::move(*this));
    mState = child->mState;  // keep the outcome readable for await_resume
    parent.promise().ready = [child] { return child->Step(); };
    parent.promise().wake = {Wake::Kind::Unknown, 0};
}

WaitUntil WaitWhile(std::function<bool()> busy) {
    return WaitUntil([busy = std::move(busy)] { return !busy(); });
}

WaitUntil WaitForSeconds(float seconds) {
    const double end = Time::timeAsDouble() + seconds;
    return WaitUntil([end] { return Time::timeAsDouble() >= end; }, {Routine::Wake::Kind::GameTime, end});
}

WaitUntil WaitForSecondsRealtime(float seconds) {
    const double end = Time::realtimeSinceStartupAsDouble() + seconds;
    return WaitUntil([end] { return Time::realtimeSinceStartupAsDouble() >= end; },
                     {Routine::Wake::Kind::RealTime, end});
}

WaitUntil NextFrame() {
    return WaitUntil([] { return true; }, {Routine::Wake::Kind::NextStep, 0});
}

}  // namespace Engine
