// The plain BMP forms read directly: 24 and 32 bits a pixel, uncompressed
// or with the bit fields that say the same (eight bits each of red, green
// and blue where an uncompressed file keeps them), rows stored bottom first
// or top first. They are what our own pictures are, and reading them takes
// little more than the reads of the file; a backend's reader hands every
// other form to the system's decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/formats/bmp_header.h"
#include "platform/drawing/surface.h"

namespace vx::platform {

// Whether headers that ReadBmpHeader accepted describe a plain form; head
// is the same prefix of the file (got bytes) it judged.
bool IsPlainBmp(const BmpHeader& header, const unsigned char* head, size_t got);

// Reads up to size bytes of the file from offset into `into`; how many it
// read (fewer only where the file ends or cannot be read).
using ReadFileAt = std::function<size_t(uint64_t offset, unsigned char* into, size_t size)>;

// The picture of a plain BMP whose headers ReadBmpHeader accepted: every
// row is read once, in pieces, and bounds are those of the headers, which
// the file was found to hold. A file that has shrunk since ends early:
// kTruncated. The backends' LoadBitmap for these forms.
BitmapLoad ReadPlainBmp(const BmpHeader& header, const ReadFileAt& read);

}  // namespace vx::platform
