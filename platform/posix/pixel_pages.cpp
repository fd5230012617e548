/*
 * Maps pixel memory straight from the kernel, and can give its pages back while the addresses stay
 * mapped.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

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

void ReleasePixelPages(void* memory, size_t bytes) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounds inward to whole pages: with 4096-byte pages, 5000 bytes from address 100 hold none, so
  // nothing is released.
  const auto from = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
  const auto to = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
  // Released pages read as zeros when next touched.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace vx::platform
