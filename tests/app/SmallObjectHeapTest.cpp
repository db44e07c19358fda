// The program's operator new and delete (app/SmallObjectHeap.cpp), linked into
// this test alone: every form of the operators, alignment, failures, reuse of
// freed blocks, blocks crossing threads, and Bullet's blocks taken from the heap
// (app/PhysicsAllocations.cpp).
#include "app/SmallObjectHeap.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using app::heap::BlockSize;
using app::heap::CarvedBytes;
using app::heap::Owns;

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Fills a block with bytes derived from a tag and its size, and checks them.
void Fill(void* p, std::size_t n, std::uint32_t tag) {
  auto* b = static_cast<unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(tag * 131u + i * 7u);
}
bool Holds(const void* p, std::size_t n, std::uint32_t tag) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != static_cast<unsigned char>(tag * 131u + i * 7u)) return false;
  return true;
}

// What a small block must be: from the heap, at least as large as asked, and
// aligned to the request's alignment.
void ExpectSmallBlock(const void* p, std::size_t n, std::size_t align) {
  EXPECT_TRUE(Owns(p)) << n << " bytes at alignment " << align;
  EXPECT_GE(BlockSize(p), n);
  EXPECT_EQ(Address(p) % align, 0u) << n << " bytes at alignment " << align;
}

TEST(SmallObjectHeap, ServesTheProgramsAllocations) {
  // Under a memory checker or with RG_SYSTEM_ALLOCATOR=1 everything goes to
  // malloc and the cases below that look at the heap's blocks do not apply.
  delete new int(1);
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  auto small = std::make_unique<char[]>(100);
  ExpectSmallBlock(small.get(), 100, 16);
  auto large = std::make_unique<char[]>(5000);
  EXPECT_FALSE(Owns(large.get()));
  EXPECT_EQ(BlockSize(large.get()), 0u);
}

// Each operator form, allocated and freed through its matching delete, at sizes
// around the class boundaries and beyond the largest class.
TEST(SmallObjectHeap, EveryOperatorFormAllocatesAndFrees) {
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  const std::size_t sizes[] = {1, 15, 16, 17, 255, 256, 257, 1000, 4095, 4096, 4097, 70000};
  struct Form {
    const char* name;
    void* (*allocate)(std::size_t);
    void (*release)(void*, std::size_t);
    std::size_t align;
  };
  constexpr auto kA64 = std::align_val_t(64);
  const Form forms[] = {
      {"new / delete", [](std::size_t n) { return ::operator new(n); },
       [](void* p, std::size_t) { ::operator delete(p); }, 16},
      {"new / sized delete", [](std::size_t n) { return ::operator new(n); },
       [](void* p, std::size_t n) { ::operator delete(p, n); }, 16},
      {"new[] / delete[]", [](std::size_t n) { return ::operator new[](n); },
       [](void* p, std::size_t) { ::operator delete[](p); }, 16},
      {"new[] / sized delete[]", [](std::size_t n) { return ::operator new[](n); },
       [](void* p, std::size_t n) { ::operator delete[](p, n); }, 16},
      {"nothrow new / nothrow delete", [](std::size_t n) { return ::operator new(n, std::nothrow); },
       [](void* p, std::size_t) { ::operator delete(p, std::nothrow); }, 16},
      {"nothrow new[] / nothrow delete[]", [](std::size_t n) { return ::operator new[](n, std::nothrow); },
       [](void* p, std::size_t) { ::operator delete[](p, std::nothrow); }, 16},
      {"aligned new / aligned delete", [](std::size_t n) { return ::operator new(n, kA64); },
       [](void* p, std::size_t) { ::operator delete(p, kA64); }, 64},
      {"aligned new / sized aligned delete", [](std::size_t n) { return ::operator new(n, kA64); },
       [](void* p, std::size_t n) { ::operator delete(p, n, kA64); }, 64},
      {"aligned new[] / aligned delete[]", [](std::size_t n) { return ::operator new[](n, kA64); },
       [](void* p, std::size_t) { ::operator delete[](p, kA64); }, 64},
      {"aligned new[] / sized aligned delete[]", [](std::size_t n) { return ::operator new[](n, kA64); },
       [](void* p, std::size_t n) { ::operator delete[](p, n, kA64); }, 64},
      {"aligned nothrow new / delete", [](std::size_t n) { return ::operator new(n, kA64, std::nothrow); },
       [](void* p, std::size_t) { ::operator delete(p, kA64, std::nothrow); }, 64},
      {"aligned nothrow new[] / delete[]", [](std::size_t n) { return ::operator new[](n, kA64, std::nothrow); },
       [](void* p, std::size_t) { ::operator delete[](p, kA64, std::nothrow); }, 64},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    // All sizes live at once, then freed, twice over: the second round reuses
    // the first one's blocks and must find them intact and apart.
    for (int round = 0; round < 2; ++round) {
      std::vector<void*> blocks;
      for (std::size_t n : sizes) {
        void* p = f.allocate(n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Address(p) % f.align, 0u) << n;
        EXPECT_EQ(Owns(p), n <= 4096) << n;
        if (n <= 4096) {
          EXPECT_GE(BlockSize(p), n);
        }
        Fill(p, n, static_cast<std::uint32_t>(n));
        blocks.push_back(p);
      }
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_TRUE(Holds(blocks[i], sizes[i], static_cast<std::uint32_t>(sizes[i]))) << sizes[i];
        f.release(blocks[i], sizes[i]);
      }
    }
  }
}

TEST(SmallObjectHeap, AlignedRequestsAreAlignedFromTheClassesOrFromMalloc) {
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  const std::size_t aligns[] = {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 65536};
  const std::size_t sizes[] = {0, 1, 24, 100, 300, 1000, 3000, 4096, 5000};
  for (std::size_t a : aligns)
    for (std::size_t n : sizes) {
      std::vector<void*> blocks;
      for (int i = 0; i < 3; ++i) {
        void* p = ::operator new(n, std::align_val_t(a));
        EXPECT_EQ(Address(p) % a, 0u) << n << " bytes at " << a;
        // The classes serve what fits in 4 KB once rounded up to the alignment.
        const std::size_t rounded = n == 0 ? a : (n + a - 1) / a * a;
        EXPECT_EQ(Owns(p), rounded <= 4096) << n << " bytes at " << a;
        if (Owns(p)) ExpectSmallBlock(p, n, a);
        Fill(p, n, static_cast<std::uint32_t>(a + n));
        blocks.push_back(p);
      }
      for (void* p : blocks) {
        EXPECT_TRUE(Holds(p, n, static_cast<std::uint32_t>(a + n)));
        ::operator delete(p, std::align_val_t(a));
      }
    }
  // Over-aligned types through new expressions.
  struct alignas(128) Wide {
    char bytes[200];
  };
  auto wide = std::make_unique<Wide[]>(3);
  EXPECT_EQ(Address(wide.get()) % 128, 0u);
  EXPECT_TRUE(Owns(wide.get()));
}

TEST(SmallObjectHeap, ZeroSizeGivesDistinctBlocks) {
  std::set<void*> seen;
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) {
    void* p = ::operator new(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(seen.insert(p).second) << "block handed out twice";
    blocks.push_back(p);
  }
  for (void* p : blocks) ::operator delete(p);
  void* a = ::operator new[](0);
  void* b = ::operator new[](0);
  EXPECT_NE(a, b);
  ::operator delete[](a);
  ::operator delete[](b);
  ::operator delete(nullptr);
  ::operator delete[](nullptr, std::align_val_t(64));
}

// Requests no memory can hold: each form fails as the standard says, after the
// new handler has had its chance.
TEST(SmallObjectHeap, HugeRequestsFailThroughTheNewHandler) {
  constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max() / 2;
  static int calls;
  calls = 0;
  // A handler that gives up on its first call: the next failure throws.
  std::new_handler old = std::set_new_handler([] {
    ++calls;
    std::set_new_handler(nullptr);
  });
  EXPECT_THROW((void)::operator new(kHuge), std::bad_alloc);
  EXPECT_EQ(calls, 1);
  std::set_new_handler(nullptr);
  EXPECT_THROW((void)::operator new[](kHuge), std::bad_alloc);
  EXPECT_THROW((void)::operator new(kHuge, std::align_val_t(64)), std::bad_alloc);
  EXPECT_THROW((void)::operator new[](kHuge, std::align_val_t(8192)), std::bad_alloc);
  EXPECT_EQ(::operator new(kHuge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](kHuge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new(kHuge, std::align_val_t(64), std::nothrow), nullptr);
  // A throwing handler under a nothrow form gives nullptr too.
  calls = 0;
  std::set_new_handler([] {
    ++calls;
    throw std::bad_alloc();
  });
  EXPECT_EQ(::operator new[](kHuge, std::align_val_t(256), std::nothrow), nullptr);
  EXPECT_EQ(calls, 1);
  std::set_new_handler(old);
}

// A steady pattern of allocating and freeing reuses freed blocks instead of
// carving more of the range.
TEST(SmallObjectHeap, FreedBlocksAreReused) {
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  // The same sequence each time: no class needs more blocks at once than in
  // the first round.
  auto churn = [] {
    std::mt19937 random(7);
    std::vector<std::pair<void*, std::size_t>> live;
    for (int i = 0; i < 20000; ++i) {
      const std::size_t n = random() % 4097;
      live.emplace_back(::operator new(n), n);
      if (live.size() > 300) {
        const std::size_t k = random() % live.size();
        ::operator delete(live[k].first, live[k].second);
        live[k] = live.back();
        live.pop_back();
      }
    }
    for (auto& [p, n] : live) ::operator delete(p, n);
  };
  churn();
  const std::size_t carved = CarvedBytes();
  for (int i = 0; i < 5; ++i) churn();
  EXPECT_EQ(CarvedBytes(), carved);
}

// Blocks made in one thread and freed in another, with random sizes, while
// every thread also keeps blocks of its own alive: no block is handed out
// twice or written while it is live. Producer threads end and new ones start,
// so caches of exited threads are given back and reused too.
TEST(SmallObjectHeap, BlocksCrossThreadsIntact) {
  struct Parcel {
    void* block;
    std::size_t size;
    std::uint32_t tag;
  };
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Parcel> queue;
  bool producing = true;
  std::atomic<int> faults{0};

  auto exercise = [&](std::uint32_t seed, int parcels) {
    std::mt19937 random(seed);
    std::vector<Parcel> own;
    for (int i = 0; i < parcels; ++i) {
      // Mostly small blocks, some of the coarser classes, a few for malloc.
      const unsigned kind = random() % 16;
      const std::size_t n = kind < 12 ? random() % 257 : kind < 15 ? random() % 4097 : 4097 + random() % 8192;
      const std::uint32_t tag = seed * 1000003u + static_cast<std::uint32_t>(i);
      void* p = ::operator new(n);
      Fill(p, n, tag);
      if (random() % 3 == 0) {
        own.push_back({p, n, tag});
      } else {
        std::lock_guard<std::mutex> hold(lock);
        queue.push_back({p, n, tag});
        ready.notify_one();
      }
      if (own.size() > 64) {
        const std::size_t k = random() % own.size();
        if (!Holds(own[k].block, own[k].size, own[k].tag)) ++faults;
        ::operator delete(own[k].block, own[k].size);
        own[k] = own.back();
        own.pop_back();
      }
    }
    for (const Parcel& p : own) {
      if (!Holds(p.block, p.size, p.tag)) ++faults;
      ::operator delete(p.block, p.size);
    }
  };
  auto consume = [&](std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Parcel> held;
    for (;;) {
      Parcel p{};
      {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait(hold, [&] { return !queue.empty() || !producing; });
        if (queue.empty()) break;
        p = queue.front();
        queue.pop_front();
      }
      // Holds some parcels a while, so blocks from several threads mix in its lists.
      held.push_back(p);
      while (held.size() > 32) {
        const std::size_t k = random() % held.size();
        if (!Holds(held[k].block, held[k].size, held[k].tag)) ++faults;
        ::operator delete(held[k].block);
        held[k] = held.back();
        held.pop_back();
      }
      // Allocates blocks of its own among them too.
      const std::size_t n = random() % 200;
      void* mine = ::operator new(n);
      Fill(mine, n, seed + p.tag);
      held.push_back({mine, n, seed + p.tag});
    }
    for (const Parcel& p : held) {
      if (!Holds(p.block, p.size, p.tag)) ++faults;
      ::operator delete(p.block);
    }
  };

  std::vector<std::thread> consumers;
  for (std::uint32_t c = 0; c < 2; ++c) consumers.emplace_back(consume, 100 + c);
  for (std::uint32_t generation = 0; generation < 4; ++generation) {
    std::vector<std::thread> producers;
    for (std::uint32_t t = 0; t < 3; ++t) producers.emplace_back(exercise, generation * 10 + t + 1, 20000);
    // The main thread takes part as a producer too.
    exercise(generation * 10 + 9, 5000);
    for (std::thread& t : producers) t.join();
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    producing = false;
  }
  ready.notify_all();
  for (std::thread& t : consumers) t.join();
  EXPECT_EQ(faults.load(), 0);
}

// Threads that allocate and free and exit, one after another, leave their
// blocks to the next: the carved part of the range stops growing.
TEST(SmallObjectHeap, ExitedThreadsGiveTheirBlocksBack) {
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  auto work = [] {
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i) blocks.push_back(::operator new(48));
    for (void* p : blocks) ::operator delete(p);
  };
  std::thread(work).join();
  const std::size_t carved = CarvedBytes();
  for (int i = 0; i < 50; ++i) std::thread(work).join();
  EXPECT_EQ(CarvedBytes(), carved);
}

// A thread that only frees (the main thread's blocks, as a worker that
// delivers them does) hands them back for the main thread to reuse.
TEST(SmallObjectHeap, BlocksFreedByAnotherThreadComeBack) {
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  auto round = [] {
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) blocks.push_back(::operator new(96));
    std::thread([&blocks] {
      for (void* p : blocks) ::operator delete(p);
    }).join();
  };
  round();
  const std::size_t carved = CarvedBytes();
  for (int i = 0; i < 20; ++i) round();
  EXPECT_EQ(CarvedBytes(), carved);
}

// Bullet's allocator gets its blocks from the heap (larger ones from malloc),
// and a reused block reaches Bullet cleared, as from its default allocator:
// its aligned allocator clears every block it hands out.
TEST(SmallObjectHeap, BulletsBlocksComeFromTheHeapCleared) {
  if (!app::heap::Serving()) GTEST_SKIP() << "blocks go to malloc in this process";
  // Bullet's aligned allocator asks for its own header and padding on top.
  constexpr std::size_t kOverhead = sizeof(void*) + 15;
  for (std::size_t n : {std::size_t(1), std::size_t(64), std::size_t(1000), std::size_t(4000), std::size_t(20000)}) {
    void* used = btAlignedAlloc(n, 16);
    std::memset(used, 0xab, n);
    btAlignedFree(used);
    auto* p = static_cast<unsigned char*>(btAlignedAlloc(n, 16));
    EXPECT_EQ(Address(p) % 16, 0u) << n;
    EXPECT_EQ(Owns(p), n + kOverhead <= app::heap::kLargestClass) << n;
    std::size_t dirty = 0;
    for (std::size_t i = 0; i < n; ++i) dirty += p[i] != 0;
    EXPECT_EQ(dirty, 0u) << n;
    btAlignedFree(p);
  }
}

}  // namespace
