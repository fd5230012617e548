// The BMP forms and refusals beyond the table every backend passes: palette
// depths, both run-length encodings, bit fields, the old OS/2 header,
// pixels at an offset of their own, and files cut or damaged where only a
// decoder of the whole format notices.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap_file.h"
#include "platform/formats/bmp_header.h"
#include "platform/formats/bmp_plain.h"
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

// What gdk-pixbuf's BMP loader makes of a whole file (any gap before the
// pixels left out, as the loader reads the pixels right after the palette):
// its pixels as 0x00RRGGBB, or nothing when it refuses the file.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
Decoded DecodeWithPixbuf(std::string bytes, const BmpHeader& header) {
  if (header.pixelsAt != header.prefix) {
    bytes = bytes.substr(0, header.prefix) + bytes.substr(header.pixelsAt);
    PutLittleEndian(bytes, 10, static_cast<uint32_t>(header.prefix), 4);
  }
  Decoded out;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
  if (loader == nullptr) return out;
  const bool written = gdk_pixbuf_loader_write(
      loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* picture = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (picture != nullptr && gdk_pixbuf_get_n_channels(picture) >= 3) {
    out.ok = true;
    out.width = gdk_pixbuf_get_width(picture);
    out.height = gdk_pixbuf_get_height(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guint8* rows = gdk_pixbuf_read_pixels(picture);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        const guint8* p = rows + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
        out.pixels.push_back(uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]);
      }
    }
  }
  g_object_unref(loader);
  return out;
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the file is one the direct reader takes; its headers in `header`.
bool PlainForm(const std::string& bytes, BmpHeader& header) {
  const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t got = std::min(bytes.size(), kMaxBmpPrefix);
  return ReadBmpHeader(head, got, bytes.size(), header) == BitmapError::kNone &&
         IsPlainBmp(header, head, got);
}

// The direct reader gives exactly the picture gdk-pixbuf gives, on every
// plain form (each header version, both row orders, padded rows, bit
// fields, pixels after a gap, bytes in the unused fourth byte) and on every
// plain file of the fuzz corpus and of the shipped pictures.
TEST_F(PixbufBitmapTest, ReadsThePlainFormsAsGdkPixbufDoes) {
  std::mt19937 random(32);
  const auto noise = [&random](size_t size) {
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
  };
  const std::string standardMasks = Le(0x00FF0000, 4) + Le(0x0000FF00, 4) + Le(0x000000FF, 4);
  std::vector<std::pair<std::string, std::string>> files;
  for (int info : {12, 40, 52, 56, 108, 124}) {
    for (int bits : {24, 32}) {
      for (uint32_t compression : {kBmpRgb, kBmpBitFields}) {
        // Bit fields are plain at 32 bits only.
        if ((info == 12 || bits == 24) && compression != kBmpRgb) continue;
        for (int width : {1, 2, 3, 5, 67}) {
          for (int height : {1, 4, -4, -1}) {
            if (info == 12 && height < 0) continue;
            for (bool gap : {false, true}) {
              const size_t rowBytes = static_cast<size_t>((width * bits + 31) / 32 * 4);
              Bmp bmp = Bmp().Info(info).Size(width, height).Bits(bits, compression);
              if (compression == kBmpBitFields) bmp.Masks(standardMasks + Le(0xFF000000, 4));
              if (gap) bmp.Gap(noise(7));
              bmp.Pixels(noise(rowBytes * static_cast<size_t>(std::abs(height))));
              files.emplace_back("info " + std::to_string(info) + ", " + std::to_string(bits) +
                                     " bits, compression " + std::to_string(compression) + ", " +
                                     std::to_string(width) + "x" + std::to_string(height) +
                                     (gap ? ", gap" : ""),
                                 bmp.Bytes());
            }
          }
        }
      }
    }
  }
  const size_t generated = files.size();
  std::vector<std::filesystem::path> folders = {VEXLAR_BITMAP_CORPUS, VEXLAR_TEST_DATA_DIR};
  for (const std::filesystem::path& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.emplace_back(entry.path().string(), ReadWhole(entry.path()));
    }
  }
  int plain = 0, shipped = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& [name, bytes] = files[i];
    SCOPED_TRACE(name);
    BmpHeader header;
    if (!PlainForm(bytes, header)) {
      EXPECT_GE(i, generated) << "a generated form is not plain";
      continue;
    }
    ++plain;
    if (name.find(VEXLAR_TEST_DATA_DIR) == 0) ++shipped;
    const Decoded reference = DecodeWithPixbuf(bytes, header);
    ASSERT_TRUE(reference.ok) << "gdk-pixbuf refuses a plain form";
    const BitmapLoad loaded = LoadBitmapFile(Write("plain.bmp", bytes));
    ASSERT_EQ(loaded.error, BitmapError::kNone);
    EXPECT_EQ(loaded.surface.Width(), reference.width);
    EXPECT_EQ(loaded.surface.Height(), reference.height);
    EXPECT_TRUE(Pixels(loaded.surface) == reference.pixels);
  }
  // The corpus holds plain files of its own, and the pictures we ship are
  // plain too.
  EXPECT_GT(static_cast<size_t>(plain), generated);
  EXPECT_GE(shipped, 5);
}

// Bit fields in any other layout, and the other depths, stay gdk-pixbuf's:
// the direct reader takes none of them.
TEST_F(PixbufBitmapTest, LeavesEveryOtherFormToGdkPixbuf) {
  struct Case {
    const char* name;
    Bmp bmp;
  } cases[] = {
      {"32-bit fields in another order",
       Bmp().Bits(32, 3).Masks(Le(0x000000FF, 4) + Le(0x0000FF00, 4) + Le(0x00FF0000, 4))},
      {"32-bit fields of ten bits",
       Bmp().Bits(32, 3).Masks(Le(0x3FF00000, 4) + Le(0x000FFC00, 4) + Le(0x000003FF, 4))},
      {"24-bit fields", Bmp().Bits(24, 3).Masks(Le(0x00FF0000, 4) + Le(0x0000FF00, 4) + Le(0x000000FF, 4))},
      {"16-bit", Bmp().Bits(16)},
      {"8-bit", Bmp().Bits(8).Palette({kWhite})},
      {"8-bit run-length", Bmp().Bits(8, 1).Palette({kWhite})},
      {"24-bit with a count of palette colours", Bmp().Palette({kWhite}, 1)},
      {"32-bit with an absurd count of palette colours", Bmp().Bits(32).Palette({}, 0x010000FF)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpHeader header;
    EXPECT_FALSE(PlainForm(c.bmp.Pixels(std::string(8, '\0')).Bytes(), header));
  }
}

}  // namespace
}  // namespace vx::platform
