// The pixel loops behind BitBlt. They see only rectangles that BitBlt has
// already clipped against both surfaces, so they never check bounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/drawing/surface.h"

namespace vx::platform::blit {

enum class Op { kCopy, kAnd, kOr, kBlack };

// A clipped rectangle: rows of the destination and of the source, each given
// by its first pixel and by the distance in pixels from one row to the next.
// The source is null for kBlack. When the source and the destination lie in
// the same buffer they may overlap; every routine then behaves as if the
// whole source rectangle had been read before anything was written.
struct Area {
  uint32_t* dest = nullptr;
  ptrdiff_t dest_stride = 0;
  const uint32_t* src = nullptr;
  ptrdiff_t src_stride = 0;
  int width = 0;
  int height = 0;
  bool same_buffer = false;
};

// Whole rows at a time: memcpy/memmove/memset and SSE2 for AND and OR.
void RunFast(Op op, const Area& area);

// One pixel at a time, the reference the fast routines are checked against.
void RunPlain(Op op, const Area& area);

// BitBltWith(loops, ...), declared with Surface, is BitBlt with the given
// loops: BitBlt itself runs the fast ones; tests and benchmarks run both to
// compare them.

}  // namespace vx::platform::blit
