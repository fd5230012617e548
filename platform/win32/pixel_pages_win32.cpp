#include <cstdlib>
#include <new>

#include "platform/drawing/pixel_buffer.h"

namespace vx::platform {

// Windows' heap hands large blocks straight from fresh, zeroed pages.
void* MapPixelPages(size_t bytes) {
  void* memory = std::calloc(bytes, 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void UnmapPixelPages(void* memory, size_t) { std::free(memory); }

// The heap's blocks keep their pages.
void ReleasePixelPages(void*, size_t) {}

}  // namespace vx::platform
