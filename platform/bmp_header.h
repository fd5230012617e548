// The headers of a BMP file as every backend's reader judges them before
// its decoder sees the file: the reasons a file is refused (no picture, cut
// short, too large) are the same on every system, and no header can make a
// decoder reserve gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

namespace vx::platform {

// Large enough for a sprite sheet many screens wide, small enough that a
// damaged header cannot make a decoder reserve gigabytes.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{256} << 20;

// The file header, the largest info header, the bit masks after the
// smallest one that has them, and the largest palette: all a reader needs
// to have read to judge the headers.
inline constexpr size_t kMaxBmpPrefix = 14 + 124 + 12 + 256 * 4;

inline constexpr uint32_t kBmpRgb = 0, kBmpBitFields = 3;

// What the headers declare.
struct BmpHeader {
  int width = 0, rows = 0;
  int bits = 0;
  bool topDown = false;  // rows stored top first
  uint32_t compression = kBmpRgb;
  uint64_t rowBytes = 0;  // of an uncompressed row, padded to four bytes
  size_t prefix = 0;      // headers, bit masks and palette
  uint64_t pixelsAt = 0;  // where the pixel data starts in the file
};

// Judges the first `got` bytes of a file of fileSize bytes (at most
// kMaxBmpPrefix are looked at). Compressions and depths that do not go
// together are the decoder's to refuse.
BitmapError ReadBmpHeader(const unsigned char* head, size_t got, uint64_t fileSize,
                          BmpHeader& header);

// A little-endian number of `size` bytes.
uint32_t LittleEndian(const unsigned char* bytes, int size);

}  // namespace vx::platform
