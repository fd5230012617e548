#include "platform/drawing/surface.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/bmp.h"
#include "platform/testing/temp_folders.h"
#include "platform/bitmap_file.h"
#include "platform/drawing/blit.h"

namespace vx::platform {
namespace {

std::vector<uint32_t> Pixels(const Surface& surface) {
  if (surface.Empty()) return {};
  const uint32_t* bits = surface.Bits();
  return std::vector<uint32_t>(bits,
                               bits + static_cast<size_t>(surface.Width()) * surface.Height());
}

Surface SurfaceWith(int width, int height, const std::vector<uint32_t>& pixels) {
  return Surface::FromPixels(width, height, PixelBuffer(pixels.begin(), pixels.end()));
}

std::vector<uint32_t> RandomPixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels(count);
  for (uint32_t& p : pixels) p = random() & 0x00FFFFFF;
  return pixels;
}

// What one raster operation makes of one source and one destination pixel.
uint32_t Combine(RasterOp rop, uint32_t s, uint32_t d) {
  switch (rop) {
    case SRCCOPY:
      return s;
    case SRCAND:
      return s & d;
    case SRCPAINT:
      return s | d;
    case BLACKNESS:
      return 0;
  }
  return d;
}

constexpr RasterOp kRops[] = {SRCCOPY, SRCAND, SRCPAINT, BLACKNESS};

// Runs a test once with the fast copy loops and once with the plain ones.
class BlitTest : public ::testing::TestWithParam<bool> {
 protected:
  bool Blit(Surface& dest, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            RasterOp rop) {
    return blit::BitBltWith(GetParam() ? blit::RunPlain : blit::RunFast, dest, x, y, w, h, src,
                            sx, sy, rop);
  }
};

INSTANTIATE_TEST_SUITE_P(Loops, BlitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Plain" : "Fast"; });

TEST_P(BlitTest, EachRasterOpCombinesOnlyTheRectangle) {
  constexpr uint32_t kBack = 0x00F0F00F;
  const std::vector<uint32_t> source = {0x00FFFFFF, 0x0000FFFF, 0x00123456, 0x00000000};
  struct Case {
    const char* name;
    RasterOp rop;
    uint32_t inside[4];
  } cases[] = {
      {"SRCCOPY", SRCCOPY, {0x00FFFFFF, 0x0000FFFF, 0x00123456, 0x00000000}},
      {"SRCAND", SRCAND, {0x00F0F00F, 0x0000F00F, 0x00103006, 0x00000000}},
      {"SRCPAINT", SRCPAINT, {0x00FFFFFF, 0x00F0FFFF, 0x00F2F45F, 0x00F0F00F}},
      // Given a source all the same, BLACKNESS must not read it.
      {"BLACKNESS", BLACKNESS, {0, 0, 0, 0}},
  };
  const Surface src = SurfaceWith(2, 2, source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface dest = SurfaceWith(4, 4, std::vector<uint32_t>(16, kBack));
    ASSERT_TRUE(Blit(dest, 1, 1, 2, 2, src, 0, 0, c.rop));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
        const uint32_t expected = inside ? c.inside[(y - 1) * 2 + (x - 1)] : kBack;
        EXPECT_EQ(dest.Pixel(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(Pixels(src), source);
}

// Each case is checked against a pixel-by-pixel model: a destination pixel
// changes exactly when it lies in the requested rectangle and, for the
// operations that read one, its source pixel lies inside the source.
TEST_P(BlitTest, ClipsAgainstBothSurfacesAtEveryEdge) {
  constexpr int kDestW = 5, kDestH = 4, kSrcW = 4, kSrcH = 3;
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy;
  } cases[] = {
      {"inside both", 1, 1, 2, 2, 1, 0},
      {"past the destination's right edge", 3, 0, 4, 2, 0, 0},
      {"past the destination's bottom edge", 0, 2, 3, 5, 0, 0},
      {"negative destination x", -2, 0, 4, 2, 0, 0},
      {"negative destination y", 0, -1, 2, 3, 0, 0},
      {"negative source x", 0, 0, 3, 2, -1, 0},
      {"negative source y", 1, 1, 2, 3, 0, -2},
      {"past the source's right edge", 0, 0, 5, 1, 2, 0},
      {"past the source's bottom edge", 0, 0, 2, 4, 0, 1},
      {"negative origins everywhere", -1, -1, 3, 3, -1, -2},
      {"wholly left of the destination", -5, 0, 3, 3, 0, 0},
      {"wholly below the destination", 0, 4, 3, 3, 0, 0},
      {"wholly right of the source", 0, 0, 2, 2, 4, 0},
      {"zero width", 0, 0, 0, 2, 0, 0},
      {"negative height", 0, 0, 2, -2, 0, 0},
      {"largest size", 0, 0, INT_MAX, INT_MAX, 0, 0},
      {"extreme origin", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
      {"extreme source origin", -3, 0, INT_MAX, 2, INT_MIN, 0},
      {"source origin past the end", 0, 0, 2, 2, INT_MAX, INT_MAX},
  };
  std::vector<uint32_t> dest_pixels, src_pixels;
  for (int i = 0; i < kDestW * kDestH; ++i) dest_pixels.push_back(0x00D00000 + i);
  for (int i = 0; i < kSrcW * kSrcH; ++i) src_pixels.push_back(0x005000A0 + i);
  const Surface src = SurfaceWith(kSrcW, kSrcH, src_pixels);
  for (const Case& c : cases) {
    for (RasterOp rop : kRops) {
      SCOPED_TRACE(std::string(c.name) + ", rop " + std::to_string(rop));
      Surface dest = SurfaceWith(kDestW, kDestH, dest_pixels);
      // BLACKNESS gets no source at all, so only the destination can clip it.
      const bool reads = rop != BLACKNESS;
      ASSERT_TRUE(Blit(dest, c.x, c.y, c.w, c.h, reads ? src : NoSurface(), c.sx, c.sy, rop));
      for (int y = 0; y < kDestH; ++y) {
        for (int x = 0; x < kDestW; ++x) {
          const int64_t u = int64_t{c.sx} + x - c.x, v = int64_t{c.sy} + y - c.y;
          const bool requested =
              x >= c.x && x - int64_t{c.x} < c.w && y >= c.y && y - int64_t{c.y} < c.h;
          const bool in_source = u >= 0 && u < kSrcW && v >= 0 && v < kSrcH;
          uint32_t expected = dest_pixels[y * kDestW + x];
          if (requested && (!reads || in_source)) {
            expected = Combine(rop, reads ? src_pixels[v * kSrcW + u] : 0, expected);
          }
          ASSERT_EQ(dest.Pixel(x, y), expected) << "at " << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(Pixels(src), src_pixels);
}

// Within one surface the result must be as if the source rectangle had been
// copied aside first; a second surface holding that copy is the model. The
// width of 9 covers two groups of four pixels and a single one.
TEST_P(BlitTest, OverlappingWithinOneSurfaceReadsTheSourceFirst) {
  constexpr int kW = 15, kH = 11;
  std::mt19937 random(7);
  const std::vector<uint32_t> start = RandomPixels(random, kW * kH);
  const int shifts[][2] = {{1, 0}, {-1, 0}, {3, 0}, {-3, 0},  {4, 0},  {-5, 0},
                           {0, 1}, {0, -1}, {2, 2}, {-2, -2}, {3, -1}, {-1, 3}};
  for (RasterOp rop : {SRCCOPY, SRCAND, SRCPAINT}) {
    for (const auto& shift : shifts) {
      SCOPED_TRACE("rop " + std::to_string(rop) + ", shift " + std::to_string(shift[0]) + "," +
                   std::to_string(shift[1]));
      Surface surface = SurfaceWith(kW, kH, start);
      Surface model = SurfaceWith(kW, kH, start);
      const Surface aside = SurfaceWith(kW, kH, start);
      const int sx = 5 + shift[0], sy = 4 + shift[1];
      ASSERT_TRUE(Blit(surface, 5, 4, 9, 5, surface, sx, sy, rop));
      ASSERT_TRUE(Blit(model, 5, 4, 9, 5, aside, sx, sy, rop));
      ASSERT_EQ(Pixels(surface), Pixels(model));
    }
  }
}

TEST(Blit, FastLoopsMatchThePlainOnesOnRandomRectangles) {
  constexpr int kW = 37, kH = 23, kSheetW = 41, kSheetH = 19;
  std::mt19937 random(20240611);
  const std::vector<uint32_t> dest_start = RandomPixels(random, kW * kH);
  const std::vector<uint32_t> sheet_pixels = RandomPixels(random, kSheetW * kSheetH);
  // Two identical worlds, one drawn by each kind of loop.
  Surface dest[2] = {SurfaceWith(kW, kH, dest_start), SurfaceWith(kW, kH, dest_start)};
  const Surface sheet[2] = {SurfaceWith(kSheetW, kSheetH, sheet_pixels),
                            SurfaceWith(kSheetW, kSheetH, sheet_pixels)};
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  for (int step = 0; step < 3000; ++step) {
    const RasterOp rop = kRops[pick(0, 3)];
    const bool itself = pick(0, 3) == 0;
    const int x = pick(-12, 45), y = pick(-12, 30), w = pick(-2, 45), h = pick(-2, 30);
    // Copies within one surface mostly move by a few pixels, where the order
    // of reads and writes matters most.
    const bool near = itself && pick(0, 1) == 0;
    const int sx = near ? x + pick(-5, 5) : pick(-12, 45);
    const int sy = near ? y + pick(-3, 3) : pick(-12, 25);
    bool results[2];
    for (int world = 0; world < 2; ++world) {
      const Surface& src = itself ? dest[world] : sheet[world];
      results[world] = blit::BitBltWith(world == 1 ? blit::RunPlain : blit::RunFast, dest[world],
                                        x, y, w, h, src, sx, sy, rop);
    }
    ASSERT_TRUE(results[0] && results[1]) << "step " << step;
    ASSERT_EQ(Pixels(dest[0]), Pixels(dest[1]))
        << "step " << step << ": rop " << rop << " " << x << "," << y << " " << w << "x" << h
        << " from " << (itself ? "itself" : "sheet") << " at " << sx << "," << sy;
  }
}

TEST(Surface, EmptySurfacesDrawNothing) {
  Surface dest = SurfaceWith(2, 2, {1, 2, 3, 4});
  Surface src = SurfaceWith(2, 2, {5, 6, 7, 8});
  Surface never_made;
  Surface moved_from = SurfaceWith(2, 2, {9, 9, 9, 9});
  const Surface taker = std::move(moved_from);
  struct Case {
    const char* name;
    Surface* dest;
    const Surface* src;
    RasterOp rop;
  } cases[] = {
      {"empty destination", &never_made, &src, SRCCOPY},
      {"moved-from destination", &moved_from, &src, SRCCOPY},
      {"empty destination for BLACKNESS", &never_made, &NoSurface(), BLACKNESS},
      {"no source for SRCCOPY", &dest, &NoSurface(), SRCCOPY},
      {"no source for SRCAND", &dest, &never_made, SRCAND},
      {"no source for SRCPAINT", &dest, &never_made, SRCPAINT},
      {"moved-from source", &dest, &moved_from, SRCCOPY},
      {"unknown raster op", &dest, &src, static_cast<RasterOp>(0x00330008)},
      {"no raster op", &dest, &src, static_cast<RasterOp>(0)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(BitBlt(*c.dest, 0, 0, 2, 2, *c.src, 0, 0, c.rop)) << c.name;
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{1, 2, 3, 4})) << c.name;
  }
  EXPECT_TRUE(BitBlt(dest, 1, 0, 1, 2, NoSurface(), 0, 0, BLACKNESS));
  EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{1, 0, 3, 0}));

  for (Surface* empty : {&never_made, &moved_from}) {
    EXPECT_FALSE(*empty);
    EXPECT_EQ(empty->Bounds(), Rect{});
    EXPECT_EQ(empty->Pixel(0, 0), 0xFFFFFFFFu);
    empty->SetPixel(0, 0, 1);
    empty->TrackDamage(true);
    EXPECT_TRUE(empty->TakeDamage().empty());
    EXPECT_TRUE(empty->Empty());
  }
  EXPECT_TRUE(NoSurface().Empty());
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
    src.SetPixel(x, y, 0);
    EXPECT_EQ(src.Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
  }
  EXPECT_EQ(Pixels(src), (std::vector<uint32_t>{5, 6, 7, 8}));
}

TEST(Surface, SizesAndPixelValues) {
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-1, -1}, {16385, 1}, {1, 16385}, {INT_MIN, 2}}) {
    EXPECT_TRUE(Surface::Blank(w, h).Empty()) << w << "x" << h;
  }
  const Surface tall = Surface::Blank(1, 16384);
  EXPECT_EQ(tall.Bounds(), (Rect{0, 0, 1, 16384}));
  EXPECT_EQ(Pixels(tall), std::vector<uint32_t>(16384, 0));

  struct Case {
    const char* name;
    int width, height;
    std::vector<uint32_t> pixels;
  } refused[] = {
      {"one pixel short", 2, 2, {1, 2, 3}},
      {"one pixel over", 1, 2, {1, 2, 3}},
      {"zero width", 0, 3, {}},
      {"too wide", 16385, 1, std::vector<uint32_t>(16385, 0)},
  };
  for (const Case& c : refused) {
    EXPECT_TRUE(SurfaceWith(c.width, c.height, c.pixels).Empty()) << c.name;
  }

  // The top byte is no part of a colour, whichever way a pixel arrives.
  Surface surface = SurfaceWith(2, 1, {0xFF123456, 0x80FFFFFF});
  EXPECT_EQ(Pixels(surface), (std::vector<uint32_t>{0x00123456, 0x00FFFFFF}));
  surface.SetPixel(0, 0, 0xFFFFFFFF);
  EXPECT_EQ(surface.Pixel(0, 0), 0x00FFFFFFu);
}

// A surface owns its picture: moving it hands the picture, its size and its
// damage on and leaves the source empty, and nothing is ever shared.
TEST(Surface, MovingHandsThePictureOn) {
  Surface first = SurfaceWith(2, 1, {1, 2});
  first.TrackDamage(true);
  first.TakeDamage();
  first.SetPixel(1, 0, 7);

  Surface second = std::move(first);
  EXPECT_TRUE(first.Empty());
  EXPECT_EQ(first.Bounds(), Rect{});
  EXPECT_FALSE(first.Tracking());
  EXPECT_EQ(Pixels(second), (std::vector<uint32_t>{1, 7}));
  EXPECT_TRUE(second.Tracking());
  EXPECT_EQ(second.TakeDamage(), (std::vector<Rect>{{1, 0, 1, 1}}));

  // Assigned over, a surface gives up its own picture for the new one.
  Surface third = SurfaceWith(1, 1, {3});
  third = std::move(second);
  EXPECT_TRUE(second.Empty());
  EXPECT_EQ(Pixels(third), (std::vector<uint32_t>{1, 7}));
  second = SurfaceWith(1, 1, {4});
  EXPECT_EQ(Pixels(second), std::vector<uint32_t>{4});
  EXPECT_EQ(Pixels(third), (std::vector<uint32_t>{1, 7}));

  Surface& alias = third;
  third = std::move(alias);
  EXPECT_EQ(Pixels(third), (std::vector<uint32_t>{1, 7}));
}

// --- Loading pictures --------------------------------------------------------

using testing::BmpBytes;
using testing::BmpHeader;

// An 8-bit BMP with a palette. Qt decodes such files into a picture of its
// own, which the loader converts and copies.
std::string PaletteBmp(int width, int height, const std::vector<uint32_t>& palette,
                       const std::vector<uint8_t>& indices) {
  const int row_bytes = (width + 3) / 4 * 4;
  std::string table(palette.size() * 4, '\0');
  for (size_t i = 0; i < palette.size(); ++i) {
    testing::PutLittleEndian(table, i * 4, palette[i], 4);
  }
  std::string rows(static_cast<size_t>(row_bytes) * height, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rows[static_cast<size_t>(height - 1 - y) * row_bytes + x] =
          static_cast<char>(indices[static_cast<size_t>(y) * width + x]);
    }
  }
  std::string header = BmpHeader(width, height, 8, static_cast<uint32_t>(rows.size()));
  const uint32_t offset = static_cast<uint32_t>(header.size() + table.size());
  testing::PutLittleEndian(header, 2, static_cast<uint32_t>(offset + rows.size()), 4);
  testing::PutLittleEndian(header, 10, offset, 4);
  testing::PutLittleEndian(header, 46, static_cast<uint32_t>(palette.size()), 4);
  return header + table + rows;
}

class LoadBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::MakeTempFolder();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    testing::WriteBytes(path, bytes);
    return path;
  }

  std::filesystem::path dir_;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

TEST_F(LoadBitmapTest, ReadsWholeBmpFilesAndTellsWhyItRefusesTheRest) {
  using enum BitmapError;
  const std::vector<uint32_t> six = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                     0x00FFFFFF, 0x00000000, 0x00123456};
  const std::vector<uint32_t> wide(16384, 0x00010203);
  const std::string big = BmpBytes(40, 30, 24, std::vector<uint32_t>(1200, 0x00ABCDEF));
  // Only the header of a picture too large to write out, and a few bytes.
  auto header_only = [](int width, int height, int bits) {
    return BmpHeader(width, height, bits, 64) + std::string(64, 'x');
  };
  std::filesystem::create_directory(dir_ / "folder.bmp");
#ifndef _WIN32
  ASSERT_EQ(mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_symlink("loop.bmp", dir_ / "loop.bmp");
#endif
  struct Case {
    const char* name;
    std::filesystem::path path;
    BitmapError error;
    Picture picture = {};
  } cases[] = {
      {"24-bit", Write("rgb24.bmp", BmpBytes(3, 2, 24, six)), kNone, {3, 2, six}},
      {"32-bit with alpha bytes", Write("rgb32.bmp", BmpBytes(3, 2, 32, six)), kNone, {3, 2, six}},
      {"top-down rows", Write("down.bmp", BmpBytes(3, 2, 24, six, true)), kNone, {3, 2, six}},
      {"1x1", Write("one.bmp", BmpBytes(1, 1, 24, {0x00FEDCBA})), kNone, {1, 1, {0x00FEDCBA}}},
      {"8-bit palette",
       Write("pal8.bmp", PaletteBmp(3, 2, {0x00102030, 0x00FFFFFF}, {0, 1, 1, 1, 0, 0})),
       kNone,
       {3, 2, {0x00102030, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00102030, 0x00102030}}},
      {"widest allowed", Write("wide.bmp", BmpBytes(16384, 1, 24, wide)), kNone, {16384, 1, wide}},
      {"missing file", dir_ / "missing.bmp", kMissing},
      {"empty path", "", kMissing},
      // Something else in the picture's place is told as such, not as a
      // missing file; a pipe nobody writes to is never waited on.
      {"directory", dir_ / "folder.bmp", kNotAFile},
#ifndef _WIN32
      {"named pipe", dir_ / "pipe.bmp", kNotAFile},
      {"a device", "/dev/null", kNotAFile},
      // There, but the system will not show it: not called missing.
      {"a loop of links", dir_ / "loop.bmp", kUnreadable},
#endif
      {"empty file", Write("empty.bmp", ""), kNotABitmap},
      {"one byte", Write("byte.bmp", "B"), kNotABitmap},
      {"text", Write("text.bmp", "This is not a picture.\n"), kNotABitmap},
      // A picture the reader would take if it guessed formats from contents.
      {"another format", Write("ppm.bmp", "P3\n1 1\n255\n255 0 0\n"), kNotABitmap},
      {"zero width", Write("zero.bmp", BmpHeader(0, 5, 24, 0)), kNotABitmap},
      {"unknown bit depth", Write("bpp7.bmp", header_only(2, 2, 7)), kNotABitmap},
      {"last row cut short", Write("cut.bmp", big.substr(0, big.size() - 10)), kTruncated},
      {"half the rows missing", Write("half.bmp", big.substr(0, big.size() / 2)), kTruncated},
      {"header cut short", Write("head.bmp", big.substr(0, 20)), kTruncated},
      {"one column too wide", Write("wider.bmp", header_only(16385, 1, 24)), kTooLarge},
      {"huge sides", Write("huge.bmp", header_only(100000, 100000, 24)), kTooLarge},
      {"huge top-down", Write("hugedown.bmp", header_only(30000, -30000, 24)), kTooLarge},
      {"height with no positive twin", Write("intmin.bmp", header_only(2, INT_MIN, 24)), kTooLarge},
      {"sides allowed, memory not", Write("gig.bmp", header_only(16000, 16000, 32)), kTooLarge},
      // An 8K monitor's worth is the most any scene can use: a header that
      // claims it is read on (and this one ends early); a column more is
      // refused before anything is decoded.
      {"an 8K monitor's picture", Write("8k.bmp", header_only(7680, 4320, 24)), kTruncated},
      {"a column more than an 8K monitor", Write("8k1.bmp", header_only(7681, 4320, 24)),
       kTooLarge},
      {"8000 x 8000", Write("8000.bmp", header_only(8000, -8000, 8)), kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BitmapLoad loaded = LoadBitmapFile(c.path);
    EXPECT_STREQ(Describe(loaded.error), Describe(c.error));
    // Only a refusal of the system's own comes with its words, and what
    // stands in the place of a file is named.
    EXPECT_EQ(loaded.systemReason.empty(), c.error != kUnreadable && c.error != kNotAFile)
        << loaded.systemReason;
    EXPECT_EQ(loaded.surface.Empty(), c.error != kNone);
    EXPECT_EQ(loaded.surface.Width(), c.picture.width);
    EXPECT_EQ(loaded.surface.Height(), c.picture.height);
    EXPECT_EQ(Pixels(loaded.surface), c.picture.pixels);
  }
  EXPECT_EQ(Describe(LoadBitmapFile(dir_ / "folder.bmp")), "a folder, not a file");
#ifndef _WIN32
  EXPECT_EQ(Describe(LoadBitmapFile(dir_ / "pipe.bmp")), "a named pipe, not a file");
  EXPECT_EQ(Describe(LoadBitmapFile("/dev/null")), "a device, not a file");
#endif
}

// --- Damage tracking ---------------------------------------------------------

TEST(Damage, RecordsClippedRectanglesOnlyWhileTracking) {
  Surface surface = Surface::Blank(16, 8);
  const Surface sheet = Surface::Blank(4, 4);
  BitBlt(surface, 0, 0, 2, 2, sheet, 0, 0, SRCCOPY);
  EXPECT_TRUE(surface.TakeDamage().empty());

  surface.TrackDamage(true);
  EXPECT_EQ(surface.TakeDamage(), (std::vector<Rect>{{0, 0, 16, 8}}));
  EXPECT_TRUE(surface.TakeDamage().empty());

  BitBlt(surface, -2, 5, 5, 10, sheet, 0, 0, SRCCOPY);   // clipped by both to 2x3
  BitBlt(surface, -2, 5, 5, 10, sheet, 0, 0, SRCPAINT);  // the same again
  BitBlt(surface, 6, 1, 1, 1, NoSurface(), 0, 0, BLACKNESS);
  BitBlt(surface, 6, 0, 2, 2, sheet, 0, 0, SRCAND);  // swallows the one above
  BitBlt(surface, 7, 1, 1, 1, sheet, 0, 0, SRCAND);  // inside the one above
  surface.SetPixel(3, 3, 1);
  BitBlt(surface, 16, 0, 2, 2, sheet, 0, 0, SRCCOPY);       // wholly outside
  BitBlt(surface, 0, 0, 2, 2, NoSurface(), 0, 0, SRCCOPY);  // no source
  EXPECT_EQ(surface.TakeDamage(), (std::vector<Rect>{{0, 5, 2, 3}, {6, 0, 2, 2}, {3, 3, 1, 1}}));

  // Many small separate rectangles become the whole surface.
  for (int i = 0; i < 64; ++i) surface.SetPixel(i % 16, i / 16, 0);
  EXPECT_EQ(surface.TakeDamage().size(), 64u);
  for (int i = 0; i < 65; ++i) surface.SetPixel(i % 16, i / 16, 0);
  EXPECT_EQ(surface.TakeDamage(), (std::vector<Rect>{{0, 0, 16, 8}}));

  // A window presents straight from its surface, so a whole copy into it is
  // whole damage, however little of the source changed in between.
  Surface source = Surface::Blank(16, 8);
  source.TrackDamage(true);
  source.TakeDamage();
  ASSERT_TRUE(BitBlt(surface, 0, 0, 16, 8, source, 0, 0, SRCCOPY));
  EXPECT_EQ(surface.TakeDamage(), (std::vector<Rect>{{0, 0, 16, 8}}));
  source.SetPixel(5, 5, 1);
  ASSERT_TRUE(BitBlt(surface, 0, 0, 16, 8, source, 0, 0, SRCCOPY));
  EXPECT_EQ(surface.TakeDamage(), (std::vector<Rect>{{0, 0, 16, 8}}));
  EXPECT_EQ(source.TakeDamage(), (std::vector<Rect>{{5, 5, 1, 1}}));

  surface.SetPixel(1, 1, 1);
  surface.TrackDamage(false);
  surface.SetPixel(2, 2, 1);
  EXPECT_TRUE(surface.TakeDamage().empty());
}

}  // namespace
}  // namespace vx::platform
