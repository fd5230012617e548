#include "platform/drawing/blit.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

namespace vx::platform::blit {
namespace {

// What each operation does to one pixel, for the plain loops, and for the
// two combining ones also to four pixels at a time, so that one loop body
// serves both AND and OR.
struct And {
  static constexpr bool kReadsSource = true;
  static __m128i Vector(__m128i s, __m128i d) { return _mm_and_si128(s, d); }
  static uint32_t Pixel(uint32_t s, uint32_t d) { return s & d; }
};
struct Or {
  static constexpr bool kReadsSource = true;
  static __m128i Vector(__m128i s, __m128i d) { return _mm_or_si128(s, d); }
  static uint32_t Pixel(uint32_t s, uint32_t d) { return s | d; }
};
struct Copy {
  static constexpr bool kReadsSource = true;
  static uint32_t Pixel(uint32_t s, uint32_t) { return s; }
};
struct Black {
  static constexpr bool kReadsSource = false;
  static uint32_t Pixel(uint32_t, uint32_t) { return 0; }
};

// Within one buffer, a destination that lies after its source must be
// written from the far end backwards, or the early writes would overwrite
// source pixels that are still to be read.
bool Backwards(const Area& a) { return a.same_buffer && a.dest > a.src; }

// Calls row(dest row, source row) for every row, bottom row first when the
// rectangle is walked backwards.
template <typename RowFn>
void ForEachRow(const Area& a, bool backwards, RowFn row) {
  if (backwards) {
    for (int y = a.height - 1; y >= 0; --y)
      row(a.dest + y * a.dest_stride, a.src + y * a.src_stride);
  } else {
    for (int y = 0; y < a.height; ++y) row(a.dest + y * a.dest_stride, a.src + y * a.src_stride);
  }
}

// g++ -O2 leaves the plain loop scalar, so the combining rows spell out the
// vector operations. Unaligned loads cost nothing extra on current processors,
// and sprite rectangles start at any pixel.
template <typename Combine>
void CombineRowForwards(uint32_t* d, const uint32_t* s, int width) {
  int i = 0;
  for (; i + 4 <= width; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Combine::Vector(sv, dv));
  }
  for (; i < width; ++i) d[i] = Combine::Pixel(s[i], d[i]);
}

// The mirror image for a destination overlapping its source from the right:
// each group of four is loaded before it is stored, and every source pixel
// it reads lies left of everything already written.
template <typename Combine>
void CombineRowBackwards(uint32_t* d, const uint32_t* s, int width) {
  int i = width;
  for (; i >= 4; i -= 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 4));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i - 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i - 4), Combine::Vector(sv, dv));
  }
  while (i > 0) {
    --i;
    d[i] = Combine::Pixel(s[i], d[i]);
  }
}

template <typename Combine>
void CombineFast(const Area& a) {
  const bool backwards = Backwards(a);
  ForEachRow(a, backwards, [&](uint32_t* d, const uint32_t* s) {
    if (backwards) {
      CombineRowBackwards<Combine>(d, s, a.width);
    } else {
      CombineRowForwards<Combine>(d, s, a.width);
    }
  });
}

// Rectangles as wide as both buffers are one block of memory; the full-screen
// copy of every frame is such a block.
bool Contiguous(const Area& a) {
  return a.width == a.dest_stride && (a.src == nullptr || a.width == a.src_stride);
}

void CopyFast(const Area& a) {
  const size_t row_bytes = static_cast<size_t>(a.width) * sizeof(uint32_t);
  if (a.same_buffer) {
    ForEachRow(a, Backwards(a), [&](uint32_t* d, const uint32_t* s) { memmove(d, s, row_bytes); });
  } else if (Contiguous(a)) {
    memcpy(a.dest, a.src, row_bytes * a.height);
  } else {
    ForEachRow(a, false, [&](uint32_t* d, const uint32_t* s) { memcpy(d, s, row_bytes); });
  }
}

// Clearing the rows of a small rectangle is dominated by the cost of each
// library call, and by stores that straddle cache lines, since a rectangle
// may start at any pixel. With AVX2 the rows are cleared inline: the first
// and last 32 bytes with unaligned stores, everything between with aligned
// ones.
__attribute__((target("avx2"))) void ZeroRowsAvx2(const Area& a) {
  const __m256i zero = _mm256_setzero_si256();
  for (int y = 0; y < a.height; ++y) {
    uint32_t* row = a.dest + y * a.dest_stride;
    if (a.width < 8) {
      for (int x = 0; x < a.width; ++x) row[x] = 0;
      continue;
    }
    char* const begin = reinterpret_cast<char*>(row);
    char* const end = begin + static_cast<size_t>(a.width) * sizeof(uint32_t);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(begin), zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), zero);
    char* p = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + 32) & ~uintptr_t{31});
    for (; p + 128 <= end; p += 128) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(p), zero);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 32), zero);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 64), zero);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 96), zero);
    }
    // Up to three blocks remain. Written out rather than looped, since g++
    // would turn such a loop back into a call to memset.
    if (p + 32 <= end) _mm256_store_si256(reinterpret_cast<__m256i*>(p), zero);
    if (p + 64 <= end) _mm256_store_si256(reinterpret_cast<__m256i*>(p + 32), zero);
    if (p + 96 <= end) _mm256_store_si256(reinterpret_cast<__m256i*>(p + 64), zero);
  }
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

void BlackFast(const Area& a) {
  const size_t row_bytes = static_cast<size_t>(a.width) * sizeof(uint32_t);
  // One block as large as a whole surface is the library's strength.
  if (Contiguous(a)) {
    memset(a.dest, 0, row_bytes * a.height);
  } else if (HasAvx2()) {
    ZeroRowsAvx2(a);
  } else {
    for (int y = 0; y < a.height; ++y) memset(a.dest + y * a.dest_stride, 0, row_bytes);
  }
}

template <typename Combine>
void PlainRect(const Area& a) {
  auto one = [&](int x, int y) {
    uint32_t& d = a.dest[y * a.dest_stride + x];
    uint32_t s = 0;
    if constexpr (Combine::kReadsSource) s = a.src[y * a.src_stride + x];
    d = Combine::Pixel(s, d);
  };
  if (Backwards(a)) {
    for (int y = a.height - 1; y >= 0; --y) {
      for (int x = a.width - 1; x >= 0; --x) one(x, y);
    }
  } else {
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) one(x, y);
    }
  }
}

// Hands the area to a routine made for the operation's pixel rule: the one
// switch between the operations, for the fast and the plain paths alike.
template <typename Routine>
void ForOp(Op op, const Area& area, Routine routine) {
  switch (op) {
    case Op::kCopy:
      return routine(Copy{}, area);
    case Op::kAnd:
      return routine(And{}, area);
    case Op::kOr:
      return routine(Or{}, area);
    case Op::kBlack:
      return routine(Black{}, area);
  }
}

// The fast routine of each rule.
void Fast(Copy, const Area& a) { CopyFast(a); }
void Fast(Black, const Area& a) { BlackFast(a); }
template <typename Combine>
void Fast(Combine, const Area& a) {
  CombineFast<Combine>(a);
}

}  // namespace

void RunFast(Op op, const Area& area) {
  ForOp(op, area, [](auto rule, const Area& a) { Fast(rule, a); });
}

void RunPlain(Op op, const Area& area) {
  ForOp(op, area, [](auto rule, const Area& a) { PlainRect<decltype(rule)>(a); });
}

}  // namespace vx::platform::blit
