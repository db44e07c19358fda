// The binding half of the deferred libraries (cmake/DeferredLibraries.cmake):
// the first call of a stub lands here with the stub's index, the library that
// exports it is loaded if it is not yet, and the function's address replaces
// the stub's slot, so every later call jumps to the function directly.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" {
extern void* rg_deferred_slots[];
extern const char* const rg_deferred_names[];
extern const char* const rg_deferred_sonames[];
extern const unsigned char rg_deferred_owner[];
void* rg_deferred_bind(unsigned index);
}

namespace {
// One handle per library; two threads that bind at once may both load it,
// which only counts the library's references twice.
std::atomic<void*> g_handles[256];
}  // namespace

// Called only from the stubs' assembly, which link-time optimisation does not
// see: kept whether or not any C++ code calls it.
extern "C" [[gnu::used]] void* rg_deferred_bind(unsigned index) {
  const unsigned library = rg_deferred_owner[index];
  void* handle = g_handles[library].load(std::memory_order_acquire);
  if (!handle) {
    handle = dlopen(rg_deferred_sonames[library], RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
      std::fprintf(stderr, "ragdoll_game: cannot load %s, which %s is in: %s\n", rg_deferred_sonames[library],
                   rg_deferred_names[index], dlerror());
      std::abort();
    }
    g_handles[library].store(handle, std::memory_order_release);
  }
  void* function = dlsym(handle, rg_deferred_names[index]);
  if (!function) {
    std::fprintf(stderr, "ragdoll_game: %s has no function %s\n", rg_deferred_sonames[library],
                 rg_deferred_names[index]);
    std::abort();
  }
  __atomic_store_n(&rg_deferred_slots[index], function, __ATOMIC_RELEASE);
  return function;
}
