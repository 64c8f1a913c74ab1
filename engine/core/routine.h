#pragma once
// Resumable routines on C++20 coroutines. A routine is started on a behaviour, runs at once up to
// its first wait and is resumed from the frame loop; it stops with its behaviour.
//
//   Engine::Routine Blink(Image* image) {
//       co_await Engine::WaitForSeconds(0.5f);
//       co_await Engine::WaitUntil([&] { return request->isDone(); });
//       co_await OtherRoutine();   // runs it to its end first
//   }
//   behaviour->StartCoroutine(Blink(image));
//
// Every co_await suspends at least until the next routine step of the frame loop.
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/coroutine.h"

namespace Engine {

class Behaviour;

class Routine {
public:
    struct State {
        bool done = false;
        std::exception_ptr error;
    };
    // When a wait can be over, for a frame loop that sleeps while nothing is due.
    struct Wake {
        enum class Kind { NextStep, GameTime, RealTime, Unknown };
        Kind kind = Kind::NextStep;
        double at = 0;  // seconds of Time::timeAsDouble or realtimeSinceStartupAsDouble
    };
    struct promise_type {
        std::function<bool()> ready;  // resume once this answers true; empty means "next step"
        Wake wake;
        std::shared_ptr<State> state = std::make_shared<State>();

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() {
            state->error = std::current_exception();
            state->done = true;
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : mHandle(h), mState(h.promise().state) {}
    // The moved-from routine still answers done() from the shared state.
    Routine(Routine&& o) noexcept  // NOLINTNEXTLINE(performance-move-constructor-init)
        : mHandle(std::exchange(o.mHandle, {})), mState(o.mState) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            mHandle = std::exchange(o.mHandle, {});
            mState = o.mState;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return bool(mHandle); }
    bool done() const { return !mState || mState->done; }
    // When the current wait can be over.
    Wake wake() const { return mHandle && !done() ? mHandle.promise().wake : Wake{}; }
    // Resumes the routine if its wait is over; true once it has finished (or failed).
    bool Step();
    // Rethrows what the routine body threw, if anything.
    void RethrowIfFailed() const {
        if (mState && mState->error) std::rethrow_exception(mState->error);
    }

    // Awaiting a routine runs it to its end first; the awaiting routine steps it.
    bool await_ready() const noexcept { return done(); }
    void await_suspend(coro::coroutine_handle<promise_type> parent);
    void await_resume() const { RethrowIfFailed(); }

private:
    void Reset() {
        if (mHandle) mHandle.destroy();
        mHandle = {};
    }
    Handle mHandle;
    std::shared_ptr<State> mState;
};

// Waits until `ready` answers true (checked once per routine step).
struct WaitUntil {
    std::function<bool()> ready;
    Routine::Wake wake{Routine::Wake::Kind::Unknown, 0};
    explicit WaitUntil(std::function<bool()> r) : ready(std::move(r)) {}
    WaitUntil(std::function<bool()> r, Routine::Wake w) : ready(std::move(r)), wake(w) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<Routine::promise_type> h) {
        h.promise().ready = ready;
        h.promise().wake = wake;
    }
    void await_resume() const noexcept {}
};

// Waits while `busy` answers true.
WaitUntil WaitWhile(std::function<bool()> busy);
// Waits `seconds` of game time (scaled).
WaitUntil WaitForSeconds(float seconds);
// Waits `seconds` of real time (unscaled, not paused by the time scale).
WaitUntil WaitForSecondsRealtime(float seconds);
// Waits for the next frame.
WaitUntil NextFrame();

}  // namespace Engine
