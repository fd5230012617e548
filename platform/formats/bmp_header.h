// The headers of a BMP file as every backend's reader judges them before
// its decoder sees the file: the reasons a file is refused (no picture, cut
// short, too large) are the same on every system, and no header can make a
// decoder reserve gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/drawing/surface.h"

namespace vx::platform {

// The most pixels a picture may have. Each scene covers one monitor, and
// the largest monitor the saver is made for is an 8K one (7680 x 4320): of
// a larger background or buffer picture no more than that ever shows, and
// the largest sheet the program ships (its sprites, about 2,000 x 460) is
// far smaller. A header that claims more is refused before anything is
// decoded: a run-length file of a few hundred bytes claiming 8000 x 8000
// would otherwise cost seconds of black screen and most of a gigabyte.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{7680} * 4320;
// The same picture as surface pixels, four bytes each (about 127 MB).
inline constexpr uint64_t kMaxPixelBytes = kMaxPicturePixels * 4;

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
