// The global operator new and delete of the game program and the benchmarks.
//
// Most of what the game allocates is small and short-lived (strings, component
// records, lists of a frame, a mission's objects), and the general-purpose
// allocator spends many instructions per block on it at a low rate of
// instructions per cycle. Here a block of up to 4 KB is served from one of 48
// size classes:
// - One address range is reserved at the first allocation and cut into 64 KB
//   chunks, each given to one class; a side table names the class of every
//   chunk, so a block needs no header and delete tells the heap's blocks from
//   malloc's by the address alone.
// - Each thread keeps a free list per class and allocates and frees without a
//   lock. An empty list takes a batch of blocks from the class's shared pool
//   (under the class's lock); a list grown past two batches gives one back. A
//   block may be freed by any thread: it joins that thread's list, and batches
//   carry it back to the others through the pool.
// - A thread's lists go back to the pool when it exits; what it frees after
//   that goes straight to the pool.
// Larger blocks, alignments the classes cannot serve, and everything when the
// range is spent go to malloc (and to free, by the address check). Memory of
// the classes is reused, never returned to the system: the game's small-object
// working set stays about the same from mission to mission.
//
// Under a memory checker that tracks malloc (valgrind's memcheck and the other
// tools that preload a malloc of their own) and with RG_SYSTEM_ALLOCATOR=1 in
// the environment, every block goes to malloc, so the checker sees each one.
#include "app/SmallObjectHeap.h"

#include <pthread.h>
#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr std::size_t kMinAlign = 16;
constexpr std::size_t kMaxSmall = app::heap::kLargestClass;
constexpr unsigned kClasses = 48;
constexpr unsigned kChunkShift = 16;
constexpr std::size_t kChunk = std::size_t(1) << kChunkShift;
constexpr std::size_t kRange = std::size_t(4) << 30;
constexpr std::size_t kChunks = kRange / kChunk;
// The range is made usable (read and write) in steps of this much.
constexpr std::size_t kCommitStep = std::size_t(2) << 20;

// Block sizes: 16-byte steps up to 256, then eight steps per doubling up to 4 KB.
constexpr std::array<std::uint32_t, kClasses> kClassSize = [] {
  std::array<std::uint32_t, kClasses> size{};
  unsigned i = 0;
  for (std::uint32_t n = 16; n <= 256; n += 16) size[i++] = n;
  for (std::uint32_t top = 512; top <= kMaxSmall; top *= 2)
    for (std::uint32_t n = top / 2 + top / 16; n <= top; n += top / 16) size[i++] = n;
  return size;
}();

// The class of a request of n bytes, indexed by (n + 15) / 16.
constexpr std::array<std::uint8_t, kMaxSmall / 16 + 1> kClassOf = [] {
  std::array<std::uint8_t, kMaxSmall / 16 + 1> of{};
  unsigned c = 0;
  for (std::uint32_t i = 0; i < of.size(); ++i) {
    while (kClassSize[c] < i * 16) ++c;
    of[i] = std::uint8_t(c);
  }
  return of;
}();

// Blocks moved between a thread and the pool at a time: about 8 KB, 4 to 64 blocks.
constexpr std::array<std::uint32_t, kClasses> kBatch = [] {
  std::array<std::uint32_t, kClasses> batch{};
  for (unsigned c = 0; c < kClasses; ++c) {
    const std::uint32_t n = 8192 / kClassSize[c];
    batch[c] = n < 4 ? 4 : n > 64 ? 64 : n;
  }
  return batch;
}();

// A free block's first word links the next block of its list; the first block
// of a batch in the pool links the next batch with its second word.
void*& Next(void* block) { return *static_cast<void**>(block); }
void*& NextBatch(void* block) { return static_cast<void**>(block)[1]; }

struct Bin {
  void* head;
  std::uint32_t count;
  // Blocks the list may hold before it gives a batch back; 0 sends every free
  // to the slow path (a thread not yet registered, or one that has exited).
  std::uint32_t limit;
};

enum ThreadState : int { kFresh = 0, kCaching, kGone };

struct ThreadCache {
  Bin bins[kClasses];
  int state;
};

constinit thread_local ThreadCache t_cache{};

struct alignas(64) Pool {
  std::mutex lock;
  void* batches = nullptr;  // batches of exactly kBatch blocks
  void* loose = nullptr;    // single blocks (from exited threads)
  char* bump = nullptr;     // the rest of the class's newest chunk
  char* bumpEnd = nullptr;
};

Pool g_pools[kClasses];

enum Mode : int { kUndecided = 0, kServing, kPassing };
std::atomic<int> g_mode{kUndecided};
// The range: an address p is the heap's when p - g_base < g_size (g_size is 0
// until the heap serves, so every block then goes to free).
std::atomic<char*> g_base{nullptr};
std::atomic<std::uintptr_t> g_size{0};
std::atomic<std::size_t> g_carved{0};

// How far p lies into the range (g_size or more for an address outside it).
std::uintptr_t Offset(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(g_base.load(std::memory_order_relaxed));
}

// Guards the decision, the chunks handed out and the usable part of the range.
// Taken inside a pool's lock, never the other way round.
std::mutex g_chunkLock;
std::size_t g_nextChunk = 0;
std::size_t g_committed = 0;
std::uint8_t g_chunkClass[kChunks];
pthread_key_t g_threadKey;

void ReturnThreadCache(void* cache);

bool MallocIsTracked() {
  const char* system = std::getenv("RG_SYSTEM_ALLOCATOR");
  if (system && std::strcmp(system, "1") == 0) return true;
  const char* preload = std::getenv("LD_PRELOAD");
  if (!preload) return false;
  for (const char* tool :
       {"vgpreload_memcheck", "vgpreload_helgrind", "vgpreload_drd", "vgpreload_massif", "vgpreload_dhat"})
    if (std::strstr(preload, tool)) return true;
  return false;
}

// Holds every lock across fork, so the child starts with none held.
void LockAll() {
  for (Pool& p : g_pools) p.lock.lock();
  g_chunkLock.lock();
}
void UnlockAll() {
  g_chunkLock.unlock();
  for (Pool& p : g_pools) p.lock.unlock();
}

void Decide() {
  {
    std::lock_guard<std::mutex> hold(g_chunkLock);
    if (g_mode.load(std::memory_order_relaxed) != kUndecided) return;
    int mode = kPassing;
    if (!MallocIsTracked()) {
      // Reserved without access: a chunk's pages are made usable as chunks
      // are handed out, and only touched pages take memory.
      void* r = mmap(nullptr, kRange + kCommitStep, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (r != MAP_FAILED) {
        if (pthread_key_create(&g_threadKey, ReturnThreadCache) == 0) {
          const std::size_t misalign = reinterpret_cast<std::uintptr_t>(r) % kCommitStep;
          g_base.store(static_cast<char*>(r) + (misalign ? kCommitStep - misalign : 0), std::memory_order_relaxed);
          g_size.store(kRange, std::memory_order_relaxed);
          mode = kServing;
        } else {
          munmap(r, kRange + kCommitStep);
        }
      }
    }
    g_mode.store(mode, std::memory_order_release);
    if (mode != kServing) return;
  }
  pthread_atfork(LockAll, UnlockAll, UnlockAll);
}

// A fresh chunk for class c, or nullptr when the range is spent. Called under
// the class's lock.
char* NewChunk(unsigned c) {
  std::lock_guard<std::mutex> hold(g_chunkLock);
  if (g_nextChunk == kChunks) return nullptr;
  char* base = g_base.load(std::memory_order_relaxed);
  const std::size_t start = g_nextChunk * kChunk;
  if (start + kChunk > g_committed) {
    if (mprotect(base + g_committed, kCommitStep, PROT_READ | PROT_WRITE) != 0) return nullptr;
    g_committed += kCommitStep;
  }
  g_chunkClass[g_nextChunk++] = std::uint8_t(c);
  g_carved.fetch_add(kChunk, std::memory_order_relaxed);
  return base + start;
}

// Up to `want` blocks of class c from its pool, linked from `head` and ended by
// nullptr; returns how many (0 when the range is spent). Called under the lock.
std::uint32_t Take(Pool& pool, unsigned c, std::uint32_t want, void*& head) {
  if (want == kBatch[c] && pool.batches) {
    head = pool.batches;
    pool.batches = NextBatch(head);
    return want;
  }
  if (!pool.loose && pool.batches) {
    // A single block for an exited thread: the rest of the batch stays loose.
    pool.loose = pool.batches;
    pool.batches = NextBatch(pool.loose);
  }
  if (pool.loose) {
    head = pool.loose;
    void* tail = head;
    std::uint32_t n = 1;
    for (; n < want && Next(tail); ++n) tail = Next(tail);
    pool.loose = Next(tail);
    Next(tail) = nullptr;
    return n;
  }
  const std::size_t size = kClassSize[c];
  if (std::size_t(pool.bumpEnd - pool.bump) < size) {
    char* chunk = NewChunk(c);
    if (!chunk) return 0;
    pool.bump = chunk;
    pool.bumpEnd = chunk + kChunk / size * size;
  }
  std::size_t n = std::size_t(pool.bumpEnd - pool.bump) / size;
  if (n > want) n = want;
  char* first = pool.bump;
  for (std::size_t i = 0; i + 1 < n; ++i) Next(first + i * size) = first + (i + 1) * size;
  Next(first + (n - 1) * size) = nullptr;
  pool.bump += n * size;
  head = first;
  return std::uint32_t(n);
}

void Register(ThreadCache& t) {
  // The key's value only makes the thread's exit call ReturnThreadCache; a
  // thread that cannot register works without lists, through the pools.
  if (pthread_setspecific(g_threadKey, &t) != 0) {
    t.state = kGone;
    return;
  }
  for (unsigned c = 0; c < kClasses; ++c) t.bins[c].limit = 2 * kBatch[c];
  t.state = kCaching;
}

void ReturnThreadCache(void* cache) {
  ThreadCache& t = *static_cast<ThreadCache*>(cache);
  t.state = kGone;
  for (unsigned c = 0; c < kClasses; ++c) {
    Bin& b = t.bins[c];
    b.limit = 0;
    if (!b.head) continue;
    void* tail = b.head;
    while (Next(tail)) tail = Next(tail);
    Pool& pool = g_pools[c];
    std::lock_guard<std::mutex> hold(pool.lock);
    Next(tail) = pool.loose;
    pool.loose = b.head;
    b.head = nullptr;
    b.count = 0;
  }
}

void* FromMalloc(std::size_t n, std::size_t align) noexcept {
  if (align <= kMinAlign) return std::malloc(n);
  void* p = nullptr;
  return posix_memalign(&p, align, n) == 0 ? p : nullptr;
}

// The slow half of a small allocation: the thread's list of class c is empty.
[[gnu::noinline]] void* Refill(unsigned c, std::size_t n, std::size_t align) noexcept {
  int mode = g_mode.load(std::memory_order_acquire);
  if (mode == kUndecided) {
    Decide();
    mode = g_mode.load(std::memory_order_acquire);
  }
  if (mode != kServing) return FromMalloc(n, align);
  ThreadCache& t = t_cache;
  if (t.state == kFresh) Register(t);
  Bin& b = t.bins[c];
  void* head = nullptr;
  std::uint32_t got = 0;
  {
    Pool& pool = g_pools[c];
    std::lock_guard<std::mutex> hold(pool.lock);
    got = Take(pool, c, t.state == kCaching ? kBatch[c] : 1, head);
  }
  if (!got) return FromMalloc(n, align);
  b.head = Next(head);
  b.count = got - 1;
  return head;
}

// The slow half of a small free: the thread's list of class c is full, or the
// thread has no lists (not yet registered, or exited).
[[gnu::noinline]] void Flush(void* p, unsigned c) noexcept {
  ThreadCache& t = t_cache;
  if (t.state == kFresh) Register(t);
  Pool& pool = g_pools[c];
  if (t.state != kCaching) {
    std::lock_guard<std::mutex> hold(pool.lock);
    Next(p) = pool.loose;
    pool.loose = p;
    return;
  }
  Bin& b = t.bins[c];
  Next(p) = b.head;
  b.head = p;
  if (++b.count <= b.limit) return;
  void* batch = b.head;
  void* tail = batch;
  for (std::uint32_t i = 1; i < kBatch[c]; ++i) tail = Next(tail);
  b.head = Next(tail);
  b.count -= kBatch[c];
  Next(tail) = nullptr;
  std::lock_guard<std::mutex> hold(pool.lock);
  NextBatch(batch) = pool.batches;
  pool.batches = batch;
}

inline void* AllocateSmall(unsigned c, std::size_t n, std::size_t align) noexcept {
  Bin& b = t_cache.bins[c];
  if (void* p = b.head) [[likely]] {
    b.head = Next(p);
    --b.count;
    return p;
  }
  return Refill(c, n, align);
}

inline void* Allocate(std::size_t n) noexcept {
  if (n <= kMaxSmall) [[likely]]
    return AllocateSmall(kClassOf[(n + 15) >> 4], n, 0);
  return std::malloc(n);
}

// Every block of a class is aligned to the largest power of two dividing its
// size (chunks are 64 KB aligned), so an alignment a is served by the class of
// the size rounded up to a multiple of a: that class's size is a multiple of a.
inline void* AllocateAligned(std::size_t n, std::size_t align) noexcept {
  if (align <= kMinAlign) return Allocate(n);
  if (align <= kMaxSmall && n <= kMaxSmall) {
    const std::size_t rounded = n == 0 ? align : (n + align - 1) & ~(align - 1);
    if (rounded <= kMaxSmall) return AllocateSmall(kClassOf[rounded >> 4], n, align);
  }
  return FromMalloc(n, align);
}

inline void Release(void* p) noexcept {
  const std::uintptr_t offset = Offset(p);
  if (offset < g_size.load(std::memory_order_relaxed)) [[likely]] {
    const unsigned c = g_chunkClass[offset >> kChunkShift];
    Bin& b = t_cache.bins[c];
    if (b.count < b.limit) [[likely]] {
      Next(p) = b.head;
      b.head = p;
      ++b.count;
      return;
    }
    Flush(p, c);
    return;
  }
  std::free(p);
}

// A failed allocation calls the new handler and tries again while there is
// one; without one it throws std::bad_alloc.
[[gnu::noinline]] void* RetryOrThrow(std::size_t n, std::size_t align) {
  for (;;) {
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
    if (void* p = AllocateAligned(n, align)) return p;
  }
}

void* RetryOrNull(std::size_t n, std::size_t align) noexcept {
  try {
    return RetryOrThrow(n, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace app::heap {

bool Serving() { return g_mode.load(std::memory_order_acquire) == kServing; }

bool Owns(const void* p) { return Offset(p) < g_size.load(std::memory_order_relaxed); }

std::size_t BlockSize(const void* p) {
  const std::uintptr_t offset = Offset(p);
  if (offset >= g_carved.load(std::memory_order_acquire)) return 0;
  return kClassSize[g_chunkClass[offset >> kChunkShift]];
}

std::size_t CarvedBytes() { return g_carved.load(std::memory_order_relaxed); }

}  // namespace app::heap

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) [[likely]]
    return p;
  return RetryOrThrow(n, 0);
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) [[likely]]
    return p;
  return RetryOrThrow(n, 0);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (void* p = Allocate(n)) [[likely]]
    return p;
  return RetryOrNull(n, 0);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (void* p = Allocate(n)) [[likely]]
    return p;
  return RetryOrNull(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, std::size_t(a))) return p;
  return RetryOrThrow(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, std::size_t(a))) return p;
  return RetryOrThrow(n, std::size_t(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  if (void* p = AllocateAligned(n, std::size_t(a))) return p;
  return RetryOrNull(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  if (void* p = AllocateAligned(n, std::size_t(a))) return p;
  return RetryOrNull(n, std::size_t(a));
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
