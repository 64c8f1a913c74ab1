#include "engine/core/context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Engine {

std::atomic<Context*> Context::sCurrent{nullptr};

namespace {

struct Kind {
    StateOrder order;
    const char* name;
    void* (*make)();
    void (*destroy)(void*);
};
// Filled while the program starts, read-only afterwards.
std::vector<Kind>& Kinds() {
    static std::vector<Kind> kinds;
    return kinds;
}

[[noreturn]] void Stop(const char* what, const char* name) {
    std::fprintf(stderr, "engine context: %s: %s\n", what, name);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void Context::Register(StateOrder order, const char* name, void* (*make)(), void (*destroy)(void*),
                       std::size_t& index) {
    if (index != kNone) return;  // seen from another source already
    auto& kinds = Kinds();
    if (kinds.size() >= kSlots) Stop("more kinds of state than slots", name);
    if (sCurrent.load()) Stop("a state registered after the context was made", name);
    index = kinds.size();
    kinds.push_back({order, name, make, destroy});
}

void* Context::Make(std::size_t slot) {
    void* p = Kinds()[slot].make();
    mSlots[slot].store(p, std::memory_order_release);
    mMade.push_back(slot);
    return p;
}

void* Context::Missing(std::size_t slot, const char* name) {
    if (slot == kNone) Stop("a state that was never registered (ATELIER_CONTEXT_STATE)", name);
    Context* c = sCurrent.load(std::memory_order_acquire);
    if (!c) {
        // A program that never made the context (a tool, a benchmark) gets it at its first use,
        // made whole, on the main thread only.
        if (!IsMainThread()) Stop("a state asked for from a worker before the context was made", name);
        Create();
        c = sCurrent.load(std::memory_order_acquire);
        if (void* p = c->mSlots[slot].load(std::memory_order_acquire)) return p;
    }
    // Made ahead of its turn for a state that needs it, or again for a destructor at teardown.
    if (!c->mCreating && !c->mShuttingDown) Stop("a state missing from a live context", name);
    ATELIER_ASSERT(IsMainThread(), "states are made on the main thread");
    return c->Make(slot);
}

void Context::Create() {
    ATELIER_ASSERT(IsMainThread(), "the context is made on the main thread");
    if (sCurrent.load()) return;
    auto* c = new Context;
    sCurrent.store(c, std::memory_order_release);
    const auto& kinds = Kinds();
    std::vector<std::size_t> order(kinds.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return kinds[a].order < kinds[b].order; });
    c->mCreating = true;
    for (std::size_t slot : order)
        if (!c->mSlots[slot].load()) c->Make(slot);
    c->mCreating = false;
}

void Context::AtTeardown(std::function<void()> step) {
    ATELIER_ASSERT(IsMainThread(), "teardown steps are added on the main thread");
    Context* c = sCurrent.load(std::memory_order_acquire);
    if (!c) {
        Create();
        c = sCurrent.load(std::memory_order_acquire);
    }
    c->mTeardown.push_back(std::move(step));
}

void Context::Shutdown() {
    Context* c = sCurrent.load(std::memory_order_acquire);
    if (!c || c->mShuttingDown) return;
    ATELIER_ASSERT(IsMainThread(), "the context is shut down on the main thread");
    c->mShuttingDown = true;
    if (World* world = Find<World>()) world->Reset();
    // A step or a destructor may add steps or make a state again: those go too.
    while (!c->mTeardown.empty() || !c->mMade.empty()) {
        if (!c->mTeardown.empty()) {
            auto step = std::move(c->mTeardown.back());
            c->mTeardown.pop_back();
            step();
            continue;
        }
        const std::size_t slot = c->mMade.back();
        c->mMade.pop_back();
        void* p = c->mSlots[slot].exchange(nullptr, std::memory_order_acq_rel);
        if (p) Kinds()[slot].destroy(p);
    }
#ifndef NDEBUG
    // As a leak report: every scene object belongs to the world, which is empty now.
    if (const std::size_t alive = ObjectTable::LiveCount())
        Log::Warning("engine context shut down with " + std::to_string(alive) +
                     " scene objects still alive (made outside the world, or kept from it)");
#endif
    sCurrent.store(nullptr, std::memory_order_release);
    delete c;
}

}  // namespace Engine
