#include "platform/formats/bmp_header.h"

namespace vx::platform {

uint32_t LittleEndian(const unsigned char* bytes, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

namespace {

// The info header sizes there are: the old OS/2 one, the common one,
// the ones with bit masks inside, OS/2's second and the two later ones.
bool KnownInfoSize(uint32_t size) {
  for (uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    if (size == known) return true;
  }
  return false;
}

}  // namespace

BitmapError ReadBmpHeader(const unsigned char* head, size_t got, uint64_t fileSize, BmpHeader& h) {
  if (got < 2 || head[0] != 'B' || head[1] != 'M') return BitmapError::kNotABitmap;
  if (got < 18) return BitmapError::kTruncated;
  const uint32_t infoSize = LittleEndian(head + 14, 4);
  const bool os2 = infoSize == 12;
  // A file that ends within the first info header the format had is cut
  // short, whatever size the header claims; a claim of a size no version
  // has is no picture.
  if (!os2 && infoSize < 40) return BitmapError::kNotABitmap;
  if (got < (os2 ? 26u : 54u)) return BitmapError::kTruncated;
  if (!KnownInfoSize(infoSize)) return BitmapError::kNotABitmap;
  if (got < 14 + infoSize) return BitmapError::kTruncated;
  // OS/2's sides are 16 bits without a sign; every later header's are 32
  // bits, the height signed (negative for rows stored top first).
  const int64_t width =
      os2 ? LittleEndian(head + 18, 2) : int64_t{static_cast<int32_t>(LittleEndian(head + 18, 4))};
  const int64_t height =
      os2 ? LittleEndian(head + 20, 2) : int64_t{static_cast<int32_t>(LittleEndian(head + 22, 4))};
  const int bits = static_cast<int>(LittleEndian(head + (os2 ? 24 : 28), 2));
  h.compression = os2 ? kBmpRgb : LittleEndian(head + 30, 4);
  const int64_t rows = height < 0 ? -height : height;
  if (width > Surface::kMaxSide || rows > Surface::kMaxSide) return BitmapError::kTooLarge;
  if (width <= 0 || rows == 0) return BitmapError::kNotABitmap;
  if (static_cast<uint64_t>(width * rows) > kMaxPicturePixels) return BitmapError::kTooLarge;
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return BitmapError::kNotABitmap;
  }
  h.width = static_cast<int>(width);
  h.rows = static_cast<int>(rows);
  h.bits = bits;
  h.topDown = height < 0;
  h.rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;

  // Bit masks stand inside the later headers and after the others.
  const bool masksAfter = h.compression == kBmpBitFields && (infoSize == 40 || infoSize == 64);
  uint64_t colours = 0;
  if (bits <= 8) {
    colours = os2 ? 0 : LittleEndian(head + 46, 4);
    if (colours == 0) colours = uint64_t{1} << bits;
    // A palette longer than the depth can index: the loader refuses it.
    if (colours > uint64_t{1} << bits) return BitmapError::kNotABitmap;
  }
  h.prefix = 14 + infoSize + (masksAfter ? 12 : 0) + colours * (os2 ? 3 : 4);
  if (fileSize < h.prefix) return BitmapError::kTruncated;
  // Some writers leave the offset of the pixels empty: they follow the
  // palette then.
  h.pixelsAt = LittleEndian(head + 10, 4);
  if (h.pixelsAt == 0) h.pixelsAt = h.prefix;
  // Uncompressed rows have a size the file must hold; compressed ones end
  // where their own end mark says.
  if ((h.compression == kBmpRgb || h.compression == kBmpBitFields) &&
      fileSize < h.pixelsAt + h.rowBytes * static_cast<uint64_t>(h.rows)) {
    return BitmapError::kTruncated;
  }
  return BitmapError::kNone;
}

}  // namespace vx::platform
