#pragma once
// The process's engine and framework state in one place: the world, the scheduler, the frame
// stages, the preferences, the clock, every manager and singleton. Each subsystem keeps its state
// in a slot of the context, made on first use; Shutdown tears it all down in a fixed order:
//   1. the scene objects, with their full lifecycle, while every service still exists;
//   2. every other state and singleton, newest first (what was made later may use what came before).
// Reset is Shutdown followed by a fresh, empty context: tests call it between tests, a host that
// restarts the game in-process calls it between runs.
//
// Not in the context, on purpose: the log (any thread writes to it at any time) and registrations
// made while the program starts (resource loaders by type, sort properties), which are wiring, not state.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

namespace Engine {

class Context {
public:
    // The state of type T, made (value-initialised) on first use. Safe to call from any thread;
    // Shutdown and Reset are not, and run while no other thread uses engine state.
    template <class T>
    static T& Get() {
        const std::size_t slot = SlotOf<T>();
        if (void* p = sInstance.mSlots[slot].load(std::memory_order_acquire)) return *static_cast<T*>(p);
        return *static_cast<T*>(sInstance.Make(
            slot, [] { return static_cast<void*>(new T()); }, [](void* p) { delete static_cast<T*>(p); }));
    }

    // Adds a teardown step of an object the context does not make itself (a singleton's instance).
    // It runs in the same newest-first order as the states.
    static void AtTeardown(std::function<void()> step);

    // The state of type T if it has been made, else none.
    template <class T>
    static T* Find() {
        return static_cast<T*>(sInstance.mSlots[SlotOf<T>()].load(std::memory_order_acquire));
    }

    static void Shutdown();
    static void Reset() { Shutdown(); }
    // True while Shutdown runs (a destructor can tell a teardown from an ordinary destruction).
    static bool shuttingDown() { return sInstance.mShuttingDown; }

private:
    static constexpr std::size_t kSlots = 96;

    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }
    static std::size_t NextSlot();
    void* Make(std::size_t slot, void* (*create)(), void (*destroy)(void*));

    std::array<std::atomic<void*>, kSlots> mSlots{};
    std::mutex mMutex;  // held while a state is made; making one may make the states it needs
    // Newest first. A list of its own rather than a vector, so the context stays constant-initialised
    // with every standard library we build with (libc++ 13's vector has no constexpr constructor).
    struct TeardownStep {
        std::function<void()> run;
        TeardownStep* next;
    };
    TeardownStep* mTeardown = nullptr;
    void PushTeardown(std::function<void()> step);
    bool mShuttingDown = false;

    static Context sInstance;
};

}  // namespace Engine
