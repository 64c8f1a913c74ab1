/*
 * Allocates and recycles the slots behind object ids. Add takes the most recently freed slot, or
 * the next fresh one when none is free, and builds an id from the slot and its current generation.
 * Release advances that generation before it lists the slot as free, so copies of the old id fail
 * IsLive before the slot can be reused.
 */
#include "engine/core/object.h"

#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Engine {

constinit ObjectTable::Block* ObjectTable::sBlocks[kBlocks] = {};

namespace {
// The table's bookkeeping lives as long as its blocks: the whole process.
struct FreeSlots {
    std::vector<uint32_t> slots;
    uint32_t fresh = 0;  // slots below this have been handed out before
};
FreeSlots& Free() {
    static auto* free = new FreeSlots;
    return *free;
}
}  // namespace

void DeadHandle(const char* why) {
    std::fprintf(stderr, "handle dereferenced, but %s (test it, or take get(), first)\n", why);
    std::fflush(stderr);
    std::abort();
}

ObjectId ObjectTable::Add() {
    ATELIER_ASSERT(IsMainThread(), "scene objects are made on the main thread");
    auto& f = Free();
    uint32_t slot;
    if (!f.slots.empty()) {
        slot = f.slots.back();
        f.slots.pop_back();
    } else {
        slot = f.fresh++;
        if (slot / kBlockSlots >= kBlocks) {
            std::fprintf(stderr, "object table: more than %zu live objects\n", kBlocks * kBlockSlots);
            std::abort();
        }
        Block*& block = sBlocks[slot / kBlockSlots];
        if (!block) {
            block = new Block;
            // Starting at 1 keeps generation 0 unused, so id 0 fails IsLive even though slot 0
            // exists.
            for (auto& g : block->generation) g = 1;
        }
    }
    // Slot 5000 is index 904 of block 1; at generation 2 its id is 2 << 32 | 5000.
    return ObjectId(sBlocks[slot / kBlockSlots]->generation[slot % kBlockSlots]) << 32 | slot;
}

std::size_t ObjectTable::LiveCount() {
    const auto& f = Free();
    // A slot that was handed out is either live or on the free list.
    return f.fresh - f.slots.size();
}

void ObjectTable::Release(ObjectId id) {
    ATELIER_ASSERT(IsMainThread(), "scene objects are destroyed on the main thread");
    if (!IsLive(id)) return;  // released already (an object marked dead before its destructor)
    const auto slot = uint32_t(id);
    uint32_t& generation = sBlocks[slot / kBlockSlots]->generation[slot % kBlockSlots];
    if (++generation == 0) generation = 1;
    Free().slots.push_back(slot);
}

}  // namespace Engine
