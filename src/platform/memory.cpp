#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace zantor::platform {

void PrepareHeap() {
  // Large blocks from the heap as well, and nothing trimmed from it.
  constexpr int Keep = 1 << 30;
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, Keep);
  // The heap grown once by a block that is freed at once: the space stays
  // reserved (untouched pages take no memory), marked for large pages.
  constexpr size_t Reserve = size_t{160} << 20, Large = size_t{2} << 20;
  void* block = std::malloc(Reserve);
  if (!block) return;
  const auto start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t from = (start + Large - 1) & ~(Large - 1), to = (start + Reserve) & ~(Large - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  std::free(block);
}

}  // namespace zantor::platform
