#pragma once
// Components come from size-class pools, so the behaviours the frame loop walks sit densely in
// memory instead of scattered between scene objects. Sanitizer builds use the plain heap so
// use-after-free stays visible. Main thread only, as components are: the pools take no lock.
#include <cstddef>

namespace Engine::ComponentPool {

void* Allocate(std::size_t size);
void Free(void* pointer, std::size_t size) noexcept;

}  // namespace Engine::ComponentPool
