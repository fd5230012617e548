// Pixel storage for surfaces. Pictures of a few megabytes are mapped with a
// request for huge pages: a full-screen picture then costs a handful of page
// faults instead of thousands, which is most of the time a start-up takes to
// load its pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <new>
#include <vector>

namespace vx::platform {

// Zeroed memory for a large picture straight from the system, in huge pages
// where it has them, and its return: each system's own (posix/, win32/).
// Throws std::bad_alloc when there is none.
void* MapPixelPages(size_t bytes);
void UnmapPixelPages(void* memory, size_t bytes);
// Hands the whole pages within these bytes back to the system where it
// takes them back; they then read as zero. Nothing else changes.
void ReleasePixelPages(void* memory, size_t bytes);

template <typename T>
struct LargePageAllocator {
  using value_type = T;
  static constexpr size_t kMapFrom = size_t{2} << 20;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  // Fresh memory is always zero: small blocks are cleared here, and large
  // ones come zeroed from the kernel, page by page as they are first
  // touched. So a buffer made with only a size is black without a pass
  // that writes every pixel (and faults in every page) before its first use.
  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < kMapFrom) return static_cast<T*>(std::memset(::operator new(bytes), 0, bytes));
    return static_cast<T*>(MapPixelPages(bytes));
  }
  void deallocate(T* memory, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < kMapFrom) {
      ::operator delete(memory);
    } else {
      UnmapPixelPages(memory, bytes);
    }
  }
  // An element made without a value keeps the zero the memory came with.
  // Only sizes are given at construction here; growing a buffer that once
  // shrank would show old pixels, and nothing does that.
  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
};

// 0x00RRGGBB pixels, row after row.
using PixelBuffer = std::vector<uint32_t, LargePageAllocator<uint32_t>>;

}  // namespace vx::platform
