/*
 * Hands out component memory from free lists, one per size class, carved out of 64 KiB blocks.
 * Allocate pops a chunk and Free pushes it back, so the chunk freed last is reused first. Free
 * must get the size given to Allocate, because that alone selects the list, or the global heap for
 * sizes of 0 or above 512.
 */
#include "engine/core/component_pool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/assert.h"

#if defined(__SANITIZE_ADDRESS__)
#define ATELIER_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ATELIER_PLAIN_HEAP 1
#endif
#endif

namespace Engine::ComponentPool {

#ifndef ATELIER_PLAIN_HEAP
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kBlockBytes = 64 * 1024;

struct FreeChunk {
    FreeChunk* next;
};

struct Pools {
    std::array<FreeChunk*, kLargest / kGranule> free{};
    std::vector<std::unique_ptr<std::byte[]>> blocks;  // never returned: components come and go all game
};

Pools& P() {
    static Pools* pools = new Pools;  // outlives every static that might still free a component
    return *pools;
}

// Rounds up to 16-byte steps, counted from 0: 1 to 16 bytes give class 0, 17 gives 1 and 512 gives
// 31, the last list. A size of 0 would wrap around, so callers filter it out first.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* Allocate(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    auto& p = P();
    const std::size_t cls = ClassOf(size);
    ATELIER_ASSERT(IsMainThread(), "components are made on the main thread");
    if (!p.free[cls]) {
        const std::size_t chunk = (cls + 1) * kGranule;
        p.blocks.push_back(std::make_unique<std::byte[]>(kBlockBytes));
        std::byte* base = p.blocks.back().get();
        // Pushes the last chunk first, so the list runs in address order. For 48-byte chunks,
        // 65536 / 48 gives 1365 of them, and the first pop returns the start of the block.
        for (std::size_t at = kBlockBytes / chunk; at-- > 0;) {
            auto* c = reinterpret_cast<FreeChunk*>(base + at * chunk);
            c->next = p.free[cls];
            p.free[cls] = c;
        }
    }
    FreeChunk* c = p.free[cls];
    p.free[cls] = c->next;
    return c;
}

void Free(void* pointer, std::size_t size) noexcept {
    if (!pointer) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(pointer);
        return;
    }
    auto& p = P();
    ATELIER_ASSERT(IsMainThread(), "components are destroyed on the main thread");
    auto* c = static_cast<FreeChunk*>(pointer);
    const std::size_t cls = ClassOf(size);
    c->next = p.free[cls];
    p.free[cls] = c;
}
#else
void* Allocate(std::size_t size) { return ::operator new(size); }
void Free(void* pointer, std::size_t) noexcept { ::operator delete(pointer); }
#endif

}  // namespace Engine::ComponentPool
