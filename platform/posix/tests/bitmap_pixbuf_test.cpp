// The BMP forms and refusals beyond the table every backend passes: palette
// depths, both run-length encodings, bit fields, the old OS/2 header,
// pixels at an offset of their own, and files cut or damaged where only a
// decoder of the whole format notices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap_file.h"
#include "platform/testing/bmp.h"
#include "platform/testing/temp_folders.h"

namespace vx::platform {
namespace {

using testing::PutLittleEndian;

constexpr uint32_t kBlack = 0x00000000, kWhite = 0x00FFFFFF, kRed = 0x00FF0000, kGreen = 0x0000FF00,
                   kBlue = 0x000000FF, kGrey = 0x00848484;

std::string Le(uint32_t value, int size) {
  std::string bytes(static_cast<size_t>(size), '\0');
  PutLittleEndian(bytes, 0, value, size);
  return bytes;
}

// A BMP file put together from its parts, each stored as given, so that a
// case can write any header the format allows (or does not).
struct Bmp {
  int infoSize = 40;
  int width = 1, height = 1;  // height as stored: negative for top-down rows
  int bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::string masks;              // in the header from 52 bytes on, else after it
  std::string gap;                // between the palette and the pixels
  std::string pixels;
  bool noOffset = false;  // an offset of 0, as some writers leave it

  Bmp& Info(int size) { return infoSize = size, *this; }
  Bmp& Size(int w, int h) { return width = w, height = h, *this; }
  Bmp& Bits(int b, uint32_t c = 0) { return bits = b, compression = c, *this; }
  Bmp& Palette(std::vector<uint32_t> colours, uint32_t used = 0) {
    return palette = std::move(colours), coloursUsed = used, *this;
  }
  Bmp& Masks(std::string m) { return masks = std::move(m), *this; }
  Bmp& Gap(std::string g) { return gap = std::move(g), *this; }
  Bmp& NoOffset() { return noOffset = true, *this; }
  Bmp& Pixels(std::string p) { return pixels = std::move(p), *this; }

  std::string Bytes() const {
    std::string info;
    if (infoSize == 12) {
      info = Le(12, 4) + Le(width, 2) + Le(height, 2) + Le(1, 2) + Le(bits, 2);
    } else {
      info = Le(infoSize, 4) + Le(width, 4) + Le(height, 4) + Le(1, 2) + Le(bits, 2) +
             Le(compression, 4) + Le(static_cast<uint32_t>(pixels.size()), 4) + Le(2835, 4) +
             Le(2835, 4) + Le(coloursUsed, 4) + Le(0, 4);
      if (infoSize > 40) info += masks;
      info.resize(static_cast<size_t>(infoSize), '\0');
      if (infoSize == 40) info += masks;
    }
    std::string table;
    for (uint32_t colour : palette) table += Le(colour, infoSize == 12 ? 3 : 4);
    const size_t offset = 14 + info.size() + table.size() + gap.size();
    const std::string file = "BM" + Le(static_cast<uint32_t>(offset + pixels.size()), 4) +
                             Le(0, 4) + Le(noOffset ? 0 : static_cast<uint32_t>(offset), 4);
    return file + info + table + gap + pixels;
  }
};

std::string Rows(std::initializer_list<std::string> rows) {
  std::string all;
  for (const std::string& row : rows) all += row;
  return all;
}

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

std::vector<uint32_t> Pixels(const Surface& surface) {
  if (surface.Empty()) return {};
  return {surface.Bits(), surface.Bits() + static_cast<size_t>(surface.Width()) * surface.Height()};
}

class PixbufBitmapTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    testing::WriteBytes(dir_ / name, bytes);
    return dir_ / name;
  }
  const std::filesystem::path dir_ = testing::MakeTempFolder();
};

// Pixels are given top row first; files store them bottom row first unless
// the height is negative.
TEST_F(PixbufBitmapTest, ReadsEveryFormAndItsColoursExactly) {
  const std::vector<uint32_t> five = {kBlack, kRed, kGreen, kBlue, kWhite};
  struct Case {
    const char* name;
    Bmp bmp;
    int width, height;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"1-bit, rows padded to four bytes",
       Bmp()
           .Size(9, 2)
           .Bits(1)
           .Palette({kBlack, kWhite})
           .Pixels(Rows({B({0x00, 0x80, 0, 0}), B({0xAA, 0x80, 0, 0})})),
       9,
       2,
       {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kBlack,
        kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
      {"4-bit with a short palette",
       Bmp().Size(3, 1).Bits(4).Palette({kRed, kGreen, kBlue}, 3).Pixels(B({0x21, 0x00, 0, 0})),
       3,
       1,
       {kBlue, kGreen, kRed}},
      {"8-bit, pixels after a gap",
       Bmp()
           .Size(3, 2)
           .Bits(8)
           .Palette(five, 5)
           .Gap(std::string(10, '\xAA'))
           .Pixels(Rows({B({4, 3, 2, 0}), B({1, 0, 4, 0})})),
       3,
       2,
       {kRed, kBlack, kWhite, kWhite, kBlue, kGreen}},
      {"8-bit with no offset of the pixels",
       Bmp().Size(2, 1).Bits(8).Palette(five, 5).NoOffset().Pixels(B({4, 1, 0, 0})),
       2,
       1,
       {kWhite, kRed}},
      // Runs, an absolute run of odd length with its pad byte, a jump that
      // skips pixels (black), the end of the picture before its last row.
      {"8-bit run-length",
       Bmp().Size(4, 3).Bits(8, 1).Palette(five, 5).Pixels(
           Rows({B({4, 1, 0, 0}), B({0, 3, 2, 3, 4, 0, 1, 1, 0, 0}), B({0, 2, 2, 0, 2, 3, 0, 1})})),
       4,
       3,
       {kBlack, kBlack, kBlue, kBlue, kGreen, kBlue, kWhite, kRed, kRed, kRed, kRed, kRed}},
      {"4-bit run-length",
       Bmp()
           .Size(5, 2)
           .Bits(4, 2)
           .Palette({kBlack, kRed, kGreen}, 3)
           .Pixels(Rows({B({5, 0x12, 0, 0}), B({0, 5, 0x21, 0x02, 0x10, 0, 0, 1})})),
       5,
       2,
       {kGreen, kRed, kBlack, kGreen, kRed, kRed, kGreen, kRed, kGreen, kRed}},
      {"8-bit run-length ending on its last row's end",
       Bmp().Size(2, 2).Bits(8, 1).Palette(five, 5).Pixels(
           Rows({B({2, 4, 0, 0}), B({2, 3, 0, 0})})),
       2,
       2,
       {kBlue, kBlue, kWhite, kWhite}},
      // Five bits a channel spread over eight with their top bits repeated,
      // so that white stays white for the masks.
      {"16-bit, five bits a channel",
       Bmp().Size(4, 1).Bits(16).Pixels(Le(0x7FFF, 2) + Le(0x7C00, 2) + Le(0x4210, 2) + Le(0, 2)),
       4,
       1,
       {kWhite, kRed, kGrey, kBlack}},
      {"16-bit bit fields 5-6-5, masks after the header",
       Bmp()
           .Size(4, 1)
           .Bits(16, 3)
           .Masks(Le(0xF800, 4) + Le(0x07E0, 4) + Le(0x001F, 4))
           .Pixels(Le(0xF800, 2) + Le(0x07E0, 2) + Le(0x001F, 2) + Le(0xFFFF, 2)),
       4,
       1,
       {kRed, kGreen, kBlue, kWhite}},
      {"32-bit bit fields with alpha, newest header, top-down",
       Bmp()
           .Info(124)
           .Size(2, -2)
           .Bits(32, 3)
           .Masks(Le(0x00FF0000, 4) + Le(0x0000FF00, 4) + Le(0x000000FF, 4) + Le(0xFF000000, 4))
           .Pixels(Le(0x00123456, 4) + Le(0x80FFFFFF, 4) + Le(0xFF000000, 4) + Le(0x40ABCDEF, 4)),
       2,
       2,
       {0x00123456, kWhite, kBlack, 0x00ABCDEF}},
      {"OS/2 header, 8-bit with three-byte palette entries",
       Bmp()
           .Info(12)
           .Size(2, 1)
           .Bits(8)
           .Palette(std::vector<uint32_t>(256, 0x00102030))
           .Pixels(B({7, 7, 0, 0})),
       2,
       1,
       {0x00102030, 0x00102030}},
      {"OS/2 header, 24-bit",
       Bmp().Info(12).Size(1, 2).Pixels(Le(0x00FEDCBA, 3) + B({0}) + Le(0x00010203, 3) + B({0})),
       1,
       2,
       {0x00010203, 0x00FEDCBA}},
      {"24-bit followed by bytes that are no part of it",
       Bmp().Pixels(Le(kRed, 3) + B({0}) + std::string(300000, '\x5A')),
       1,
       1,
       {kRed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BitmapLoad loaded = LoadBitmapFile(Write("form.bmp", c.bmp.Bytes()));
    EXPECT_STREQ(Describe(loaded.error), Describe(BitmapError::kNone));
    EXPECT_EQ(loaded.surface.Width(), c.width);
    EXPECT_EQ(loaded.surface.Height(), c.height);
    EXPECT_EQ(Pixels(loaded.surface), c.expected);
  }
}

TEST_F(PixbufBitmapTest, TellsWhyItRefusesDamagedFilesAndPrintsNothing) {
  using enum BitmapError;
  const auto rle = [] {
    return Bmp()
        .Size(2, 3)
        .Bits(8, 1)
        .Palette({kBlack, kWhite}, 2)
        .Pixels(Rows({B({2, 1, 0, 0}), B({2, 0, 0, 0})}));
  };
  const std::string whole = Bmp().Size(2, 2).Pixels(std::string(16, '\0')).Bytes();
  const std::string palette8 = Bmp()
                                   .Bits(8)
                                   .Palette(std::vector<uint32_t>(256, kWhite))
                                   .Pixels(std::string(4, '\0'))
                                   .Bytes();
  struct Case {
    const char* name;
    std::string bytes;
    BitmapError error;
  } cases[] = {
      {"run-length data ending before the last row", rle().Bytes(), kTruncated},
      {"top-down run-length rows", rle().Size(2, -3).Bytes(), kNotABitmap},
      {"8-bit runs in a 4-bit picture", rle().Bits(4, 1).Bytes(), kNotABitmap},
      {"an embedded JPEG", Bmp().Size(2, 2).Bits(24, 4).Pixels(std::string(16, '\0')).Bytes(),
       kNotABitmap},
      {"an info header of no known size", Bmp().Info(41).Pixels(std::string(4, '\0')).Bytes(),
       kNotABitmap},
      {"a palette longer than the depth indexes",
       Bmp().Bits(1).Palette({kBlack, kWhite, kRed}, 3).Pixels(std::string(4, '\0')).Bytes(),
       kNotABitmap},
      {"cut inside the info header", whole.substr(0, 40), kTruncated},
      {"cut inside the palette", palette8.substr(0, 54 + 500), kTruncated},
      // A few runs claiming more pixels than any scene can use: refused by
      // its header, before the loader reserves or fills anything.
      {"a few bytes of runs claiming 8000 x 8000",
       rle().Size(8000, 8000).Pixels(Rows({B({255, 1, 0, 0}), B({0, 1})})).Bytes(), kTooLarge},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BitmapLoad loaded = LoadBitmapFile(Write("damaged.bmp", c.bytes));
    EXPECT_STREQ(Describe(loaded.error), Describe(c.error));
    EXPECT_TRUE(loaded.surface.Empty());
  }
  // A file larger than any picture allowed is not read to its end.
  const std::filesystem::path vast = Write("vast.bmp", rle().Bytes());
  std::filesystem::resize_file(vast, uintmax_t{300} << 20);
  EXPECT_EQ(LoadBitmapFile(vast).error, kTooLarge);
  // A file the user may not read is as good as missing. Root reads it all
  // the same, so the case only holds for others.
  const std::filesystem::path locked = Write("locked.bmp", whole);
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(LoadBitmapFile(locked).error, kMissing);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vx::platform
