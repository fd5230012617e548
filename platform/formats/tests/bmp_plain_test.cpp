// The direct reader of the plain BMP forms over a file held in memory: it
// reads only the rows the headers declare, and a file that shrank after
// its headers were judged ends the read as cut short, never as a picture
// with rows of nothing.
#include "platform/formats/bmp_plain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/bmp.h"

namespace vx::platform {
namespace {

struct MemoryFile {
  std::string bytes;
  uint64_t furthest = 0;  // the end of the furthest read asked for

  ReadFileAt Reader() {
    return [this](uint64_t offset, unsigned char* into, size_t size) -> size_t {
      furthest = std::max(furthest, offset + size);
      if (offset >= bytes.size()) return 0;
      const size_t n = std::min<uint64_t>(size, bytes.size() - offset);
      std::memcpy(into, bytes.data() + offset, n);
      return n;
    };
  }
};

BmpHeader Judge(const std::string& bytes) {
  BmpHeader header;
  const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(ReadBmpHeader(head, std::min(bytes.size(), kMaxBmpPrefix), bytes.size(), header),
            BitmapError::kNone);
  EXPECT_TRUE(IsPlainBmp(header, head, std::min(bytes.size(), kMaxBmpPrefix)));
  return header;
}

TEST(PlainBmpTest, ReadsTheDeclaredRowsOnlyAndRefusesAFileThatShrank) {
  // Wide enough that the rows come in several pieces.
  const int width = 3001, height = 40;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  for (int bits : {24, 32}) {
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (topDown ? " bits, top-down" : " bits, bottom-up"));
      MemoryFile file{testing::BmpBytes(width, height, bits, pixels, topDown)};
      const BmpHeader header = Judge(file.bytes);
      const uint64_t end = header.pixelsAt + header.rowBytes * height;
      // Bytes after the last row are no part of the picture and are not read.
      file.bytes += std::string(1 << 20, '\x5A');
      const BitmapLoad whole = ReadPlainBmp(header, file.Reader());
      ASSERT_EQ(whole.error, BitmapError::kNone);
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), whole.surface.Bits()));
      EXPECT_EQ(file.furthest, end);
      // The same headers over a file now a row short anywhere.
      for (uint64_t cut : {end - 1, end - header.rowBytes * 7, uint64_t{header.pixelsAt}}) {
        file.bytes.resize(cut);
        const BitmapLoad shrunk = ReadPlainBmp(header, file.Reader());
        EXPECT_EQ(shrunk.error, BitmapError::kTruncated);
        EXPECT_TRUE(shrunk.surface.Empty());
      }
    }
  }
}

}  // namespace
}  // namespace vx::platform
