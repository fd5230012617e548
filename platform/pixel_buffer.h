// Pixel storage for surfaces. Pictures of a few megabytes are mapped with a
// request for huge pages: a full-screen picture then costs a handful of page
// faults instead of thousands, which is most of the time a start-up takes to
// load its pictures.
#pragma once

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <utility>
#include <new>
#include <vector>

namespace vx::platform {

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
#ifdef _WIN32
    // Windows' heap hands large blocks straight from fresh, zeroed pages.
    void* memory = std::calloc(bytes, 1);
    if (memory == nullptr) throw std::bad_alloc();
#else
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < kMapFrom) {
      ::operator delete(memory);
    } else {
#ifdef _WIN32
      std::free(memory);
#else
      ::munmap(memory, bytes);
#endif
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
