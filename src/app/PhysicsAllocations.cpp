// Bullet's own allocations (shapes, broadphase nodes, the contact and pair
// arrays it grows and drops within a step) taken from the program's heap
// (SmallObjectHeap.cpp) instead of calloc, from before main on. Bullet's
// aligned allocator, which every one of them goes through, clears each block
// it hands out itself, so the simulation reads exactly what it read before. A
// block Bullet took before the switch goes back to free through the heap's
// address check.
#include <LinearMath/btAlignedAllocator.h>

#include <new>

namespace {

void* Allocate(std::size_t n) { return ::operator new(n, std::nothrow); }

void Release(void* p) { ::operator delete(p); }

[[maybe_unused]] const bool kInstalled = [] {
  btAlignedAllocSetCustom(Allocate, Release);
  return true;
}();

}  // namespace
