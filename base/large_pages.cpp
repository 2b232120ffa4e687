#include "base/large_pages.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>

#include <cstdint>

// The bounds of the zero-initialised data, from the linker.
extern "C" char __bss_start;
extern "C" char _end;

void AskForLargePages() {
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  const uintptr_t first =
      (reinterpret_cast<uintptr_t>(&__bss_start) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = reinterpret_cast<uintptr_t>(&_end) & ~(kLargePage - 1);
  // A refusal leaves the pages as they were; there is nothing to do about it.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
#else
void AskForLargePages() {}
#endif
