#include "engine/core/context.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/world.h"

namespace Engine {

constinit Context Context::sInstance;

namespace {
thread_local int tMaking = 0;  // depth of Make on this thread, which then holds the lock
}

std::size_t Context::NextSlot() {
    static std::atomic<std::size_t> next{0};
    const std::size_t slot = next++;
    if (slot >= kSlots) {
        std::fprintf(stderr, "engine context: more than %zu kinds of state\n", kSlots);
        std::abort();
    }
    return slot;
}

void* Context::Make(std::size_t slot, void* (*create)(), void (*destroy)(void*)) {
    std::unique_lock<std::mutex> lock(mMutex, std::defer_lock);
    if (tMaking == 0) lock.lock();
    if (void* p = mSlots[slot].load(std::memory_order_acquire)) return p;
    ++tMaking;
    void* p = nullptr;
    try {
        p = create();
    } catch (...) {
        --tMaking;
        throw;
    }
    --tMaking;
    mSlots[slot].store(p, std::memory_order_release);
    PushTeardown([this, slot, p, destroy] {
        mSlots[slot].store(nullptr, std::memory_order_release);
        destroy(p);
    });
    return p;
}

void Context::PushTeardown(std::function<void()> step) { mTeardown = new TeardownStep{std::move(step), mTeardown}; }

void Context::AtTeardown(std::function<void()> step) {
    std::unique_lock<std::mutex> lock(sInstance.mMutex, std::defer_lock);
    if (tMaking == 0) lock.lock();
    sInstance.PushTeardown(std::move(step));
}

void Context::Shutdown() {
    auto& c = sInstance;
    if (c.mShuttingDown) return;
    c.mShuttingDown = true;
    if (World* world = Find<World>()) world->Reset();
    // A step may add steps (a destructor that asks for a state again): they run too.
    while (TeardownStep* newest = c.mTeardown) {
        c.mTeardown = newest->next;
        const std::unique_ptr<TeardownStep> step(newest);
        step->run();
    }
    c.mShuttingDown = false;
}

}  // namespace Engine
