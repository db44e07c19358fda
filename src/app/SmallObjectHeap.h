#pragma once
// The game program's and the benchmarks' own operator new and delete
// (SmallObjectHeap.cpp, linked into those executables only): blocks of up to
// 4 KB come from size classes carved out of one reserved address range and
// kept on per-thread free lists; larger blocks and over-aligned ones the
// classes cannot serve go to malloc. These functions let a test see which
// heap served a block.
#include <cstddef>

namespace app::heap {

// Whether small blocks are served from the heap's own range in this process:
// false under a memory checker that tracks malloc (memcheck and its kin),
// where every block goes to malloc, or when the range could not be reserved.
// Becomes true with the first allocation.
bool Serving();

// The largest block the size classes serve (at the default alignment);
// larger ones go to malloc.
inline constexpr std::size_t kLargestClass = 4096;

// Whether `p` lies in the heap's own range (a block it carved, live or free).
bool Owns(const void* p);

// The size of the heap's block holding `p`, or 0 for a block it does not own.
std::size_t BlockSize(const void* p);

// Bytes of the range handed to size classes so far (whole chunks). It grows
// only when no freed block of a class is left to reuse.
std::size_t CarvedBytes();

}  // namespace app::heap
