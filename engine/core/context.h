#pragma once
// The process's engine and framework state in one place: the world, the scheduler, the frame
// stages, the preferences, the clock, every manager and singleton.
//
//   Registration  each state type names its place in the written order (context_order.h) where
//                 it is defined: ATELIER_CONTEXT_STATE(Type, Place). Registrations run while the
//                 program starts, so they are wiring, not state.
//   Create        makes every registered state of the binary, in that order, on the main thread
//                 (a state's constructor may ask for a later one: it is made then, ahead of it).
//   Get<T>        the state; T must be registered, and nothing is made on first use from a
//                 worker: a missing registration stops the program with the type's name. (A
//                 program that never calls Create, a tool or a benchmark, has the context made
//                 whole at its first Get on the main thread.)
//   Shutdown      scene objects first (with their full lifecycle, while every service exists),
//                 then the steps added by AtTeardown (singletons), newest first, then the states
//                 in the reverse of the order they were made. A developer build then reports the
//                 scene objects still alive.
//   Reset         Shutdown, then Create: tests call it between tests, a host that restarts the
//                 game in-process calls it between runs.
//
// Get and Find may be called from any thread while the context exists; AtTeardown, Create,
// Shutdown and Reset run on the main thread, the last three while no other thread uses engine state. Not in the
// context, on purpose: the log (any thread writes to it at any time, also before and after), the
// object table's blocks (a handle may be read at exit), and wiring registered while the program
// starts or as types are first used (these registrations, resource loaders, sort properties, list
// element kinds), which is the same for every run.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <typeinfo>
#include <vector>

#include "engine/core/context_order.h"

namespace Engine {

class Context {
public:
    static void Create();
    static void Shutdown();
    static void Reset() {
        Shutdown();
        Create();
    }
    static bool exists() { return sCurrent.load(std::memory_order_acquire) != nullptr; }

    template <class T>
    static T& Get() {
        const std::size_t slot = Slot<T>::index;
        if (Context* c = sCurrent.load(std::memory_order_acquire); c && slot < kSlots)
            if (void* p = c->mSlots[slot].load(std::memory_order_acquire)) return *static_cast<T*>(p);
        return *static_cast<T*>(Missing(slot, typeid(T).name()));
    }

    // The state of type T if it exists now, else none.
    template <class T>
    static T* Find() {
        const std::size_t slot = Slot<T>::index;
        Context* c = sCurrent.load(std::memory_order_acquire);
        return c && slot < kSlots ? static_cast<T*>(c->mSlots[slot].load(std::memory_order_acquire)) : nullptr;
    }

    // Adds a teardown step of an object the context does not make itself (a singleton's instance).
    static void AtTeardown(std::function<void()> step);

    // True while Shutdown runs (a destructor can tell a teardown from an ordinary destruction).
    static bool shuttingDown() {
        Context* c = sCurrent.load(std::memory_order_acquire);
        return c && c->mShuttingDown;
    }

    template <class T>
    struct Registration {
        explicit Registration(StateOrder order) {
            Register(
                order, typeid(T).name(), [] { return static_cast<void*>(new T()); },
                [](void* p) { delete static_cast<T*>(p); }, Slot<T>::index);
        }
    };

private:
    static constexpr std::size_t kSlots = 128;
    static constexpr std::size_t kNone = ~std::size_t(0);
    template <class T>
    struct Slot {
        static inline std::size_t index = kNone;
    };
    static void Register(StateOrder order, const char* name, void* (*make)(), void (*destroy)(void*),
                         std::size_t& index);
    static void* Missing(std::size_t slot, const char* name);
    void* Make(std::size_t slot);

    std::array<std::atomic<void*>, kSlots> mSlots{};
    std::vector<std::size_t> mMade;  // slots in the order their states were made
    std::vector<std::function<void()>> mTeardown;
    bool mCreating = false;
    bool mShuttingDown = false;

    static std::atomic<Context*> sCurrent;
};

}  // namespace Engine

#define ATELIER_CONTEXT_CONCAT_(a, b) a##b
#define ATELIER_CONTEXT_CONCAT(a, b) ATELIER_CONTEXT_CONCAT_(a, b)
// Registers Type as a state of the context at its place in StateOrder; at namespace or class
// scope, in a source or a header (a registration seen twice counts once).
#define ATELIER_CONTEXT_STATE(Type, Place)                                                                           \
    [[maybe_unused]] static inline const ::Engine::Context::Registration<Type> ATELIER_CONTEXT_CONCAT(kContextState, \
                                                                                                      __LINE__) {    \
        ::Engine::StateOrder::Place                                                                                  \
    }
