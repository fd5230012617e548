#include <sys/mman.h>

#include <new>

#include "platform/drawing/pixel_buffer.h"

namespace vx::platform {

void* MapPixelPages(size_t bytes) {
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  ::madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

void UnmapPixelPages(void* memory, size_t bytes) { ::munmap(memory, bytes); }

}  // namespace vx::platform
