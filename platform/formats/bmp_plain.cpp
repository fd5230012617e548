#include "platform/formats/bmp_plain.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "platform/drawing/pixel_buffer.h"

namespace vx::platform {

namespace {

// Rows are read in pieces of about this size: small enough to stay in the
// cache while they are converted, large enough that a sheet takes a few
// dozen reads.
constexpr uint64_t kPiece = uint64_t{128} << 10;

// Where the bit masks stand: right after the common info header, inside the
// later ones and after the older.
constexpr size_t kMasksAt = 14 + 40;

// A word read from little-endian bytes, on either kind of machine.
uint32_t LittleEndianWord(uint32_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    return (word & 0xFF) << 24 | (word & 0xFF00) << 8 | (word >> 8 & 0xFF00) | word >> 24;
  }
  return word;
}

// Rows of 32-bit pixels: blue, green, red and a byte nobody shows.
void ConvertRow32(const unsigned char* in, uint32_t* out, int width) {
  for (int x = 0; x < width; ++x, in += 4) {
    out[x] = uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
  }
}

// Rows of 24-bit pixels: blue, green, red. Four bytes read at once hold a
// pixel in their low three (the byte orders agree); the last pixel of a row
// is read bytewise, as its fourth byte may lie beyond the rows read.
void ConvertRow24(const unsigned char* in, uint32_t* out, int width) {
  int x = 0;
  for (; x < width - 1; ++x, in += 3) {
    uint32_t word;
    std::memcpy(&word, in, 4);
    out[x] = LittleEndianWord(word) & 0x00FFFFFF;
  }
  out[x] = uint32_t{in[2]} << 16 | uint32_t{in[1]} << 8 | in[0];
}

}  // namespace

bool IsPlainBmp(const BmpHeader& header, const unsigned char* head, size_t got) {
  if (header.bits != 24 && header.bits != 32) return false;
  // A count of palette colours has no place at these depths; the decoder
  // judges a file that gives one (it refuses most).
  const bool os2 = got >= 18 && LittleEndian(head + 14, 4) == 12;
  if (!os2 && (got < 50 || LittleEndian(head + 46, 4) != 0)) return false;
  if (header.compression == kBmpRgb) return true;
  // Bit fields are plain when they name the bytes an uncompressed 32-bit
  // pixel keeps its colours in; any other layout is the decoder's to scale.
  if (header.compression != kBmpBitFields || header.bits != 32 || got < kMasksAt + 12) {
    return false;
  }
  return LittleEndian(head + kMasksAt, 4) == 0x00FF0000 &&
         LittleEndian(head + kMasksAt + 4, 4) == 0x0000FF00 &&
         LittleEndian(head + kMasksAt + 8, 4) == 0x000000FF;
}

BitmapLoad ReadPlainBmp(const BmpHeader& header, const ReadFileAt& read) {
  const int width = header.width, rows = header.rows;
  const uint64_t rowBytes = header.rowBytes;
  if (width <= 0 || rows <= 0 || rowBytes < static_cast<uint64_t>(width) * (header.bits / 8)) {
    return {Surface(), BitmapError::kNotABitmap};
  }
  const auto convert = header.bits == 32 ? ConvertRow32 : ConvertRow24;
  // Whole rows a piece, at least one.
  const uint64_t piecesRows = std::max<uint64_t>(1, kPiece / rowBytes);
  PixelBuffer pixels(static_cast<size_t>(width) * static_cast<size_t>(rows));
  std::unique_ptr<unsigned char[]> piece(new unsigned char[piecesRows * rowBytes]);
  for (int first = 0; first < rows;) {
    const int count = static_cast<int>(std::min<uint64_t>(piecesRows, rows - first));
    const size_t bytes = static_cast<size_t>(rowBytes * count);
    if (read(header.pixelsAt + rowBytes * static_cast<uint64_t>(first), piece.get(), bytes) != bytes) {
      return {Surface(), BitmapError::kTruncated};
    }
    for (int i = 0; i < count; ++i) {
      const int fileRow = first + i;
      const int y = header.topDown ? fileRow : rows - 1 - fileRow;
      convert(piece.get() + rowBytes * static_cast<uint64_t>(i),
              pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width);
    }
    first += count;
  }
  return {Surface::FromPixels(width, rows, std::move(pixels)), BitmapError::kNone};
}

}  // namespace vx::platform
