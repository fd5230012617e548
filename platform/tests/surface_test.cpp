/*
 * Checks the in-memory pixel surfaces behind a set of GDI-like calls: block copies, handles,
 * loading of BMP files, and the damage lists that let a whole copy touch just what changed.
 * Expected results come from fixed tables or from a simpler model, such as a pixel-by-pixel rule,
 * a copy held aside, the plain loops, or the source itself. The choice between fast and plain
 * loops and the handle table are shared by the whole process, so tests reset the one and release
 * what they put in the other. Random runs use fixed seeds.
 */
#include "platform/surface.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vx::platform {
namespace {

// Copies the pixels out, so the result outlives the surface; a handle that names no surface gives
// an empty vector. Asking for the bits together with their size does not count as a write: the
// damage tests do so after their copies and still expect partial ones to follow.
std::vector<uint32_t> Pixels(HDC surface) {
  int width = 0, height = 0;
  const uint32_t* bits = SurfaceBits(surface, &width, &height);
  if (bits == nullptr) return {};
  return std::vector<uint32_t>(bits, bits + static_cast<size_t>(width) * height);
}

// Nothing is checked here: the size must be one that CreateSurface accepts, and there must be no
// more pixels than width times height, or the copy runs past the surface.
HDC SurfaceWith(int width, int height, const std::vector<uint32_t>& pixels) {
  HDC surface = CreateSurface(width, height);
  std::copy(pixels.begin(), pixels.end(), SurfaceBits(surface));
  return surface;
}

std::vector<uint32_t> RandomPixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels(count);
  // The top byte is cleared because surfaces store it as zero; with it set, a comparison with what
  // was written would fail.
  for (uint32_t& p : pixels) p = random() & 0x00FFFFFF;
  return pixels;
}

// What one raster operation makes of one source and one destination pixel.
uint32_t Combine(uint32_t rop, uint32_t s, uint32_t d) {
  switch (rop) {
    case SRCCOPY:
      return s;
    case SRCAND:
      return s & d;
    case SRCPAINT:
      return s | d;
    // BLACKNESS ends up here: its result is zero whatever the two pixels hold.
    default:
      return 0;
  }
}

// BLACKNESS is the one operation here that reads no source. The random tests pick from this array
// by an index from 0 to 3, so a new entry needs their ranges widened.
constexpr uint32_t kRops[] = {SRCCOPY, SRCAND, SRCPAINT, BLACKNESS};

// Releases the surfaces a test made; the handle table lives for the process.
class Owned {
 public:
  // Runs when the test's scope ends, also when a failed ASSERT leaves it early. Surfaces that a
  // test deletes itself are kept out of here.
  ~Owned() {
    for (HDC s : surfaces_) DeleteDC(s);
  }
  // Hands the handle straight back, so a creating call can be wrapped where it stands.
  HDC operator()(HDC s) {
    surfaces_.push_back(s);
    return s;
  }

 private:
  std::vector<HDC> surfaces_;
};

// Runs a test once with the fast copy loops and once with the plain ones.
class BlitTest : public ::testing::TestWithParam<bool> {
 protected:
  // The switch holds for the whole process, so TearDown puts the fast loops back for the tests
  // that follow.
  void SetUp() override { UsePlainBlit(GetParam()); }
  void TearDown() override { UsePlainBlit(false); }
  Owned own;
};

INSTANTIATE_TEST_SUITE_P(Loops, BlitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Plain" : "Fast"; });

TEST_P(BlitTest, EachRasterOpCombinesOnlyTheRectangle) {
  constexpr uint32_t kBack = 0x00F0F00F;
  const std::vector<uint32_t> source = {0x00FFFFFF, 0x0000FFFF, 0x00123456, 0x00000000};
  struct Case {
    const char* name;
    uint32_t rop;
    // The results for the 2x2 rectangle row by row. For the third pixel, 0x00123456 and the
    // background 0x00F0F00F give 0x00103006 under SRCAND and 0x00F2F45F under SRCPAINT.
    uint32_t inside[4];
  } cases[] = {
      {"SRCCOPY", SRCCOPY, {0x00FFFFFF, 0x0000FFFF, 0x00123456, 0x00000000}},
      {"SRCAND", SRCAND, {0x00F0F00F, 0x0000F00F, 0x00103006, 0x00000000}},
      {"SRCPAINT", SRCPAINT, {0x00FFFFFF, 0x00F0FFFF, 0x00F2F45F, 0x00F0F00F}},
      {"BLACKNESS", BLACKNESS, {0, 0, 0, 0}},
  };
  HDC src = own(SurfaceWith(2, 2, source));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dest = own(SurfaceWith(4, 4, std::vector<uint32_t>(16, kBack)));
    ASSERT_TRUE(BitBlt(dest, 1, 1, 2, 2, src, 0, 0, c.rop));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
        // The rectangle starts at 1,1, so the pixel at x 2, y 1 takes entry 1 and the one at x 1,
        // y 2 takes entry 2.
        uint32_t expected = inside ? c.inside[(y - 1) * 2 + (x - 1)] : kBack;
        EXPECT_EQ(GetPixel(dest, x, y), expected) << "at " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(Pixels(src), source);
}

// Each case is checked against a pixel-by-pixel model: a destination pixel
// changes exactly when it lies in the requested rectangle and, for the
// operations that read one, its source pixel lies inside the source.
TEST_P(BlitTest, ClipsAgainstBothSurfacesAtEveryEdge) {
  // All four sides differ between width and height and between the surfaces, so mixing up two of
  // them changes the result.
  constexpr int kDestW = 5, kDestH = 4, kSrcW = 4, kSrcH = 3;
  struct Case {
    const char* name;
    // The destination rectangle, then the source's top-left corner; both may lie outside their
    // surfaces.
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
  // Each pixel gets a value of its own, and the two surfaces use separate ranges, so a copy from
  // the wrong place cannot go unnoticed.
  for (int i = 0; i < kDestW * kDestH; ++i) dest_pixels.push_back(0x00D00000 + i);
  for (int i = 0; i < kSrcW * kSrcH; ++i) src_pixels.push_back(0x005000A0 + i);
  HDC src = own(SurfaceWith(kSrcW, kSrcH, src_pixels));
  for (const Case& c : cases) {
    for (uint32_t rop : kRops) {
      SCOPED_TRACE(std::string(c.name) + ", rop " + std::to_string(rop));
      HDC dest = own(SurfaceWith(kDestW, kDestH, dest_pixels));
      // BLACKNESS gets no source at all, so only the destination can clip it.
      const bool reads = rop != BLACKNESS;
      // Success is expected even where clipping leaves nothing to draw, as with a zero width or a
      // rectangle wholly outside.
      ASSERT_TRUE(BitBlt(dest, c.x, c.y, c.w, c.h, reads ? src : 0, c.sx, c.sy, rop));
      for (int y = 0; y < kDestH; ++y) {
        for (int x = 0; x < kDestW; ++x) {
          // The source pixel that belongs to x,y, in 64 bits because origins near INT_MAX would
          // overflow an int. With a destination x of -2, a width of 4 and a source x of 0, column
          // 0 reads source column 2, column 1 reads column 3, and column 2 is no longer in the
          // rectangle.
          const int64_t u = int64_t{c.sx} + x - c.x, v = int64_t{c.sy} + y - c.y;
          const bool requested =
              x >= c.x && x - int64_t{c.x} < c.w && y >= c.y && y - int64_t{c.y} < c.h;
          const bool in_source = u >= 0 && u < kSrcW && v >= 0 && v < kSrcH;
          uint32_t expected = dest_pixels[y * kDestW + x];
          if (requested && (!reads || in_source)) {
            expected = Combine(rop, reads ? src_pixels[v * kSrcW + u] : 0, expected);
          }
          ASSERT_EQ(GetPixel(dest, x, y), expected) << "at " << x << "," << y;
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
  // Shifts in both directions on each axis, and by less than, exactly and more than a group of
  // four pixels, since the direction decides which end must be copied first.
  const int shifts[][2] = {{1, 0}, {-1, 0}, {3, 0}, {-3, 0},  {4, 0},  {-5, 0},
                           {0, 1}, {0, -1}, {2, 2}, {-2, -2}, {3, -1}, {-1, 3}};
  for (uint32_t rop : {SRCCOPY, SRCAND, SRCPAINT}) {
    for (const auto& shift : shifts) {
      SCOPED_TRACE("rop " + std::to_string(rop) + ", shift " + std::to_string(shift[0]) + "," +
                   std::to_string(shift[1]));
      HDC surface = own(SurfaceWith(kW, kH, start));
      HDC model = own(SurfaceWith(kW, kH, start));
      HDC aside = own(SurfaceWith(kW, kH, start));
      // Some shifts also push the source over the edge: 4 to the right puts it at x 9, where just
      // 6 of its 9 columns are inside the 15. Both calls are clipped alike, so the model still
      // holds.
      const int sx = 5 + shift[0], sy = 4 + shift[1];
      ASSERT_TRUE(BitBlt(surface, 5, 4, 9, 5, surface, sx, sy, rop));
      // The copy held aside is never drawn on, so this call has no overlap to get wrong.
      ASSERT_TRUE(BitBlt(model, 5, 4, 9, 5, aside, sx, sy, rop));
      ASSERT_EQ(Pixels(surface), Pixels(model));
    }
  }
}

TEST(Blit, FastLoopsMatchThePlainOnesOnRandomRectangles) {
  constexpr int kW = 37, kH = 23, kSheetW = 41, kSheetH = 19;
  std::mt19937 random(20240611);
  const std::vector<uint32_t> dest_start = RandomPixels(random, kW * kH);
  const std::vector<uint32_t> sheet_pixels = RandomPixels(random, kSheetW * kSheetH);
  Owned own;
  // Two identical worlds, one drawn by each kind of loop.
  HDC dest[2] = {own(SurfaceWith(kW, kH, dest_start)), own(SurfaceWith(kW, kH, dest_start))};
  HDC sheet[2] = {own(SurfaceWith(kSheetW, kSheetH, sheet_pixels)),
                  own(SurfaceWith(kSheetW, kSheetH, sheet_pixels))};
  // The generator's sequence is the same everywhere, but the distribution's mapping is left to the
  // standard library, so a failing step number is sure to repeat just with the same library.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  for (int step = 0; step < 3000; ++step) {
    const uint32_t rop = kRops[pick(0, 3)];
    // One step in four draws a surface onto itself.
    const bool itself = pick(0, 3) == 0;
    // The ranges reach past each edge and include negative sizes, so clipping and empty rectangles
    // are covered as well.
    const int x = pick(-12, 45), y = pick(-12, 30), w = pick(-2, 45), h = pick(-2, 30);
    // Copies within one surface mostly move by a few pixels, where the order
    // of reads and writes matters most.
    const bool near = itself && pick(0, 1) == 0;
    const int sx = near ? x + pick(-5, 5) : pick(-12, 45);
    const int sy = near ? y + pick(-3, 3) : pick(-12, 25);
    bool results[2];
    for (int world = 0; world < 2; ++world) {
      // World 0 is drawn by the fast loops and world 1 by the plain ones, with the same arguments.
      UsePlainBlit(world == 1);
      HDC src = itself ? dest[world] : sheet[world];
      results[world] = BitBlt(dest[world], x, y, w, h, src, sx, sy, rop);
    }
    // Put back before the assertions, because a failed one returns from the test and would leave
    // the plain loops on.
    UsePlainBlit(false);
    ASSERT_TRUE(results[0] && results[1]) << "step " << step;
    // Surfaces carry over from step to step, so comparing after each one names the first step at
    // which the two differ.
    ASSERT_EQ(Pixels(dest[0]), Pixels(dest[1]))
        << "step " << step << ": rop " << rop << " " << x << "," << y << " " << w << "x" << h
        << " from " << (itself ? "itself" : "sheet") << " at " << sx << "," << sy;
  }
}

TEST(Surface, HandlesThatNameNothingDrawNothing) {
  Owned own;
  HDC dest = own(SurfaceWith(2, 2, {1, 2, 3, 4}));
  HDC src = own(SurfaceWith(2, 2, {5, 6, 7, 8}));
  HDC released = CreateSurface(2, 2);
  // Gives a handle that was once valid but names nothing any more.
  ASSERT_TRUE(DeleteDC(released));
  // Bitmaps are numbered together with surfaces, so this handle is valid but of the wrong kind.
  HBITMAP bitmap = CreateBitmapFromPixels(2, 2, {9, 9, 9, 9});
  struct Case {
    const char* name;
    HDC dest, src;
    uint32_t rop;
  } cases[] = {
      {"no destination", 0, src, SRCCOPY},
      {"negative destination", -1, src, SRCCOPY},
      {"released destination", released, src, BLACKNESS},
      {"bitmap as destination", bitmap, src, SRCCOPY},
      {"no source for SRCCOPY", dest, 0, SRCCOPY},
      {"no source for SRCAND", dest, 0, SRCAND},
      {"no source for SRCPAINT", dest, -7, SRCPAINT},
      {"released source", dest, released, SRCCOPY},
      {"bitmap as source", dest, bitmap, SRCPAINT},
      {"unknown raster op", dest, src, 0x00330008},
      {"no raster op", dest, src, 0},
  };
  // A refused call must report failure and leave the destination untouched. The released
  // destination is paired with BLACKNESS to show that a needless source does not excuse a bad
  // destination.
  for (const Case& c : cases) {
    EXPECT_FALSE(BitBlt(c.dest, 0, 0, 2, 2, c.src, 0, 0, c.rop)) << c.name;
    EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{1, 2, 3, 4})) << c.name;
  }
  // BLACKNESS accepts a source of 0. It clears the right-hand column, which is entries 1 and 3.
  EXPECT_TRUE(BitBlt(dest, 1, 0, 1, 2, 0, 0, 0, BLACKNESS));
  EXPECT_EQ(Pixels(dest), (std::vector<uint32_t>{1, 0, 3, 0}));

  for (HDC bad : {0, -3, released, bitmap, INT_MAX}) {
    EXPECT_EQ(SurfaceRect(bad), Rect{}) << bad;
    // No stored pixel can have this value, since the top byte is kept clear, so it can stand for
    // "no such pixel".
    EXPECT_EQ(GetPixel(bad, 0, 0), 0xFFFFFFFFu) << bad;
    EXPECT_EQ(SurfaceBits(bad), nullptr) << bad;
    // These calls return nothing to check; the point is that they come back without harm.
    SetPixel(bad, 0, 0, 1);
    TrackDamage(bad, true);
    EXPECT_TRUE(TakeDamage(bad).empty()) << bad;
  }
  // One position just beyond each of the four edges of a 2x2 surface.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
    SetPixel(src, x, y, 0);
    EXPECT_EQ(GetPixel(src, x, y), 0xFFFFFFFFu) << x << "," << y;
  }
  EXPECT_EQ(Pixels(src), (std::vector<uint32_t>{5, 6, 7, 8}));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(Surface, SizesAndHandles) {
  // Sides from 1 to 16384 are accepted; these lie just outside that range, or far below it.
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-1, -1}, {16385, 1}, {1, 16385}, {INT_MIN, 2}}) {
    EXPECT_EQ(CreateSurface(w, h), 0) << w << "x" << h;
  }
  Owned own;
  HDC tall = own(CreateSurface(1, 16384));
  ASSERT_GT(tall, 0);
  EXPECT_EQ(SurfaceRect(tall), (Rect{0, 0, 1, 16384}));
  // A new surface starts out black.
  EXPECT_EQ(Pixels(tall), std::vector<uint32_t>(16384, 0));

  // Starts as a single black pixel and gets its real size when a bitmap is selected into it.
  HDC compatible = own(CreateCompatibleDC(0));
  EXPECT_EQ(SurfaceRect(compatible), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(GetPixel(compatible, 0, 0), 0u);

  // Handles keep counting up; a released one is never handed out again.
  HDC first = CreateSurface(1, 1);
  ASSERT_TRUE(DeleteDC(first));
  HBITMAP bitmap = CreateBitmapFromPixels(1, 1, {0});
  HDC second = own(CreateSurface(1, 1));
  // One counter serves both kinds, so the bitmap made in between takes the next higher number. A
  // stale handle can therefore never come to name a newer object.
  EXPECT_GT(bitmap, first);
  EXPECT_GT(second, bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));

  SetPixel(second, 0, 0, 0xFFFFFFFF);
  // The top byte of a written colour is dropped.
  EXPECT_EQ(GetPixel(second, 0, 0), 0x00FFFFFFu);
}

TEST(Surface, SelectedPictureBelongsToTheSurface) {
  HBITMAP bitmap = CreateBitmapFromPixels(2, 1, {0xFF123456, 0x80FFFFFF});
  ASSERT_GT(bitmap, 0);
  HDC surface = CreateCompatibleDC(0);
  // Returns the bitmap's own handle on success and 0 on failure. The surface takes over the
  // picture and its size.
  EXPECT_EQ(SelectObject(surface, bitmap), bitmap);
  EXPECT_EQ(SurfaceRect(surface), (Rect{0, 0, 2, 1}));
  // The handle stays valid after its picture has moved and can be deleted once; the pixels live on
  // in the surface.
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
  EXPECT_EQ(Pixels(surface), (std::vector<uint32_t>{0x00123456, 0x00FFFFFF}));
  EXPECT_EQ(SelectObject(surface, bitmap), 0);

  // A picture is given away once; the second surface keeps its own.
  HBITMAP other = CreateBitmapFromPixels(1, 1, {7});
  HDC second = CreateCompatibleDC(surface);
  EXPECT_EQ(SelectObject(surface, other), other);
  EXPECT_EQ(SelectObject(second, other), 0);
  EXPECT_EQ(Pixels(surface), std::vector<uint32_t>{7});
  // The second surface was made compatible with a 2x1 one and is still a single black pixel: the
  // size is not taken from the argument.
  EXPECT_EQ(Pixels(second), std::vector<uint32_t>{0});

  // Surfaces and bitmaps are not interchangeable.
  EXPECT_FALSE(DeleteDC(other));
  EXPECT_FALSE(DeleteObject(second));
  EXPECT_EQ(SelectObject(other, other), 0);
  EXPECT_EQ(SelectObject(surface, second), 0);
  // The number of pixels must match the size; three do not fill 2x2.
  EXPECT_EQ(CreateBitmapFromPixels(2, 2, {1, 2, 3}), 0);

  // A bitmap whose picture has been given away still has to be deleted.
  EXPECT_TRUE(DeleteObject(other));
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_TRUE(DeleteDC(surface));
  EXPECT_FALSE(DeleteDC(surface));
  EXPECT_EQ(GetPixel(surface, 0, 0), 0xFFFFFFFFu);
}

// --- Loading pictures --------------------------------------------------------

void Put(std::string& bytes, size_t at, uint32_t value, int size) {
  // Lowest byte first, as BMP fields are stored. The range from at to at + size must lie within
  // the string.
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The file and info headers of an uncompressed BMP.
std::string BmpHeader(int width, int height, int bits, uint32_t data_bytes) {
  // 14 bytes of file header and 40 of info header. Fields not set below stay zero, among them the
  // compression, which marks the pixels as uncompressed.
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 2, 54 + data_bytes, 4);
  Put(bytes, 10, 54, 4);
  Put(bytes, 14, 40, 4);
  Put(bytes, 18, static_cast<uint32_t>(width), 4);
  // The cast keeps the bit pattern of a negative height, which is how a BMP says that its rows run
  // top-down.
  Put(bytes, 22, static_cast<uint32_t>(height), 4);
  Put(bytes, 26, 1, 2);
  Put(bytes, 28, bits, 2);
  // Written as given, not derived from the sides, so a test can claim a huge picture and supply
  // just a few bytes.
  Put(bytes, 34, data_bytes, 4);
  return bytes;
}

// A 24- or 32-bit BMP; rows go bottom-up unless the height is stored negative.
// The fourth byte of 32-bit pixels holds 0x80, which must not reach the bitmap.
std::string Bmp(int width, int height, int bits, const std::vector<uint32_t>& pixels,
                bool top_down = false) {
  // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, which makes 12
  // bytes, 9 of pixels and 3 of padding.
  const int row_bytes = (width * bits + 31) / 32 * 4;
  std::string rows(static_cast<size_t>(row_bytes) * height, '\0');
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file the top row is stored last: with a height of 2, row 0 goes to place 1.
    const int stored = top_down ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[y * width + x] | (bits == 32 ? 0x80000000 : 0);
      // With the lowest byte first, 0x00RRGGBB comes out as blue, green, red; the fourth byte is
      // written just for 32-bit pixels.
      Put(rows, static_cast<size_t>(stored) * row_bytes + x * bits / 8, p, bits / 8);
    }
  }
  // The height passed in is positive; just the header gets the minus sign.
  return BmpHeader(width, top_down ? -height : height, bits, rows.size()) + rows;
}

// A picture's size and pixels, row by row from the top, whatever order the file stored them in.
struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
};

// What LoadImageA made of a path, or nothing when it gave 0.
std::optional<Picture> Load(const std::string& path, uint32_t type = IMAGE_BITMAP,
                            uint32_t flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION) {
  HBITMAP bitmap = LoadImageA(0, path, type, 0, 0, flags);
  if (bitmap == 0) return std::nullopt;
  // A bitmap's pixels are read by way of a surface. Once selected they belong to it, so the bitmap
  // can go before they are read.
  HDC surface = CreateCompatibleDC(0);
  SelectObject(surface, bitmap);
  DeleteObject(bitmap);
  Rect size = SurfaceRect(surface);
  // Pixels makes a copy, so the picture survives the deletion of the surface on the next line.
  Picture picture{size.width, size.height, Pixels(surface)};
  DeleteDC(surface);
  return picture;
}

class LoadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexlar-bmp-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why the pattern is a string that can be written
    // to. An existing name is not reused.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(LoadImageTest, ReadsWholeBmpFilesAndRefusesEverythingElse) {
  // Pure red, green and blue expose swapped channels, and a width of 3 makes the 24-bit rows need
  // padding.
  const std::vector<uint32_t> six = {0x00FF0000, 0x0000FF00, 0x000000FF,
                                     0x00FFFFFF, 0x00000000, 0x00123456};
  const std::string rgb24 = Bmp(3, 2, 24, six);
  // Rows of 120 bytes, 3654 bytes with the headers, so cutting 10 bytes off the end hits the last
  // row alone.
  const std::string big = Bmp(40, 30, 24, std::vector<uint32_t>(1200, 0x00ABCDEF));
  std::filesystem::create_directory(dir_ / "folder.bmp");
  const std::string backslashed = [&] {
    std::string path = Write("back.bmp", rgb24);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }();
  struct Case {
    const char* name;
    std::string path;
    // An empty value means the load must be refused. The huge pictures claim far more than the 64
    // bytes that follow; the one of 16000x16000 keeps each side under 16384 but would need
    // 1,024,000,000 bytes.
    std::optional<Picture> expected;
  } cases[] = {
      {"24-bit", Write("rgb24.bmp", rgb24), Picture{3, 2, six}},
      {"32-bit with alpha bytes", Write("rgb32.bmp", Bmp(3, 2, 32, six)), Picture{3, 2, six}},
      {"rows stored top-down", Write("down.bmp", Bmp(3, 2, 24, six, true)), Picture{3, 2, six}},
      {"1x1", Write("one.bmp", Bmp(1, 1, 24, {0x00FEDCBA})), Picture{1, 1, {0x00FEDCBA}}},
      {"backslashes as separators", backslashed, Picture{3, 2, six}},
      {"empty file", Write("empty.bmp", ""), std::nullopt},
      {"last row cut short", Write("cut.bmp", big.substr(0, big.size() - 10)), std::nullopt},
      {"half the rows missing", Write("half.bmp", big.substr(0, big.size() / 2)), std::nullopt},
      {"header cut short", Write("head.bmp", big.substr(0, 20)), std::nullopt},
      {"text", Write("text.bmp", "This is not a picture.\n"), std::nullopt},
      {"directory", (dir_ / "folder.bmp").string(), std::nullopt},
      {"missing file", (dir_ / "missing.bmp").string(), std::nullopt},
      {"empty path", "", std::nullopt},
      {"huge sides", Write("huge.bmp", BmpHeader(100000, 100000, 24, 64) + std::string(64, 'x')),
       std::nullopt},
      {"huge top-down",
       Write("hugedown.bmp", BmpHeader(30000, -30000, 24, 64) + std::string(64, 'x')),
       std::nullopt},
      {"sides allowed, memory not",
       Write("gig.bmp", BmpHeader(16000, 16000, 32, 64) + std::string(64, 'x')), std::nullopt},
      {"zero width", Write("zero.bmp", BmpHeader(0, 5, 24, 0)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Picture> loaded = Load(c.path);
    // Stops here on a mismatch, so the code below never reads a picture that is not there.
    ASSERT_EQ(loaded.has_value(), c.expected.has_value());
    if (!loaded) continue;
    EXPECT_EQ(loaded->width, c.expected->width);
    EXPECT_EQ(loaded->height, c.expected->height);
    EXPECT_EQ(loaded->pixels, c.expected->pixels);
  }
}

TEST_F(LoadImageTest, LoadsOnlyBitmapsFromFiles) {
  const std::string path = Write("rgb24.bmp", Bmp(1, 1, 24, {0x00102030}));
  EXPECT_TRUE(Load(path).has_value());
  EXPECT_FALSE(Load(path, /*type=*/1).has_value());
  // Without LR_LOADFROMFILE the string is not taken as a path, even though the file exists.
  EXPECT_FALSE(Load(path, IMAGE_BITMAP, LR_DEFAULTSIZE).has_value());
}

// --- Damage tracking ---------------------------------------------------------

TEST(Damage, RecordsClippedRectanglesOnlyWhileTracking) {
  Owned own;
  HDC surface = own(CreateSurface(16, 8));
  HDC sheet = own(CreateSurface(4, 4));
  // Drawn before tracking starts, so it leaves no entry.
  BitBlt(surface, 0, 0, 2, 2, sheet, 0, 0, SRCCOPY);
  EXPECT_TRUE(TakeDamage(surface).empty());

  TrackDamage(surface, true);
  // Tracking starts with the whole surface as damage, since nobody has seen its contents yet.
  // Taking the list also empties it.
  EXPECT_EQ(TakeDamage(surface), (std::vector<Rect>{{0, 0, 16, 8}}));
  EXPECT_TRUE(TakeDamage(surface).empty());

  // Columns 0 to 2 would read source columns 2 to 4, of which 4 does not exist; rows 5 to 14 end
  // at the surface's height of 8.
  BitBlt(surface, -2, 5, 5, 10, sheet, 0, 0, SRCCOPY);   // clipped by both to 2x3
  BitBlt(surface, -2, 5, 5, 10, sheet, 0, 0, SRCPAINT);  // the same again
  BitBlt(surface, 6, 1, 1, 1, 0, 0, 0, BLACKNESS);
  BitBlt(surface, 6, 0, 2, 2, sheet, 0, 0, SRCAND);  // swallows the one above
  BitBlt(surface, 7, 1, 1, 1, sheet, 0, 0, SRCAND);  // inside the one above
  SetPixel(surface, 3, 3, 1);
  BitBlt(surface, 16, 0, 2, 2, sheet, 0, 0, SRCCOPY);  // wholly outside
  BitBlt(surface, 0, 0, 2, 2, 0, 0, 0, SRCCOPY);       // no source
  // The two SRCCOPY and SRCPAINT calls give one entry, the calls that drew nothing give none, and
  // the rest keep their order.
  EXPECT_EQ(TakeDamage(surface), (std::vector<Rect>{{0, 5, 2, 3}, {6, 0, 2, 2}, {3, 3, 1, 1}}));

  // Many small separate rectangles become the whole surface.
  for (int i = 0; i < 64; ++i) SetPixel(surface, i % 16, i / 16, 0);
  // Neighbouring pixels are not merged, and 64 entries still fit; the 65th turns the list into one
  // rectangle for the whole surface.
  EXPECT_EQ(TakeDamage(surface).size(), 64u);
  for (int i = 0; i < 65; ++i) SetPixel(surface, i % 16, i / 16, 0);
  EXPECT_EQ(TakeDamage(surface), (std::vector<Rect>{{0, 0, 16, 8}}));

  SetPixel(surface, 1, 1, 1);
  TrackDamage(surface, false);
  SetPixel(surface, 2, 2, 1);
  // Switching off drops what was recorded before, and the later write is not recorded.
  EXPECT_TRUE(TakeDamage(surface).empty());
}

TEST(Damage, WholeCopyCopiesOnlyWhatTheSourceChanged) {
  Owned own;
  std::mt19937 random(3);
  HDC src = own(SurfaceWith(16, 16, RandomPixels(random, 256)));
  HDC dest = own(CreateSurface(16, 16));
  HDC sheet = own(SurfaceWith(4, 4, RandomPixels(random, 16)));
  // Both surfaces must be tracked: the source to know what changed, the destination to notice
  // writes of others.
  TrackDamage(src, true);
  TrackDamage(dest, true);
  const Rect all{0, 0, 16, 16};

  ASSERT_TRUE(BitBlt(dest, 0, 0, 16, 16, src, 0, 0, SRCCOPY));
  // The first copy is a full one, as the destination has not held this source's picture before.
  EXPECT_EQ(TakeDamage(dest), std::vector<Rect>{all});
  BitBlt(src, 3, 4, 2, 2, sheet, 1, 1, SRCPAINT);
  ASSERT_TRUE(BitBlt(dest, 0, 0, 16, 16, src, 0, 0, SRCCOPY));
  // The destination's own damage shows how much the copy touched: just the 2x2 that changed in the
  // source.
  EXPECT_EQ(TakeDamage(dest), (std::vector<Rect>{{3, 4, 2, 2}}));
  EXPECT_EQ(Pixels(dest), Pixels(src));

  // A write into the destination means the next copy must cover everything.
  SetPixel(dest, 10, 10, 0);
  BitBlt(src, 0, 0, 1, 1, sheet, 0, 0, SRCCOPY);
  ASSERT_TRUE(BitBlt(dest, 0, 0, 16, 16, src, 0, 0, SRCCOPY));
  // The source changed in one corner pixel, but copying that alone would leave the foreign pixel
  // at 10,10 in place.
  EXPECT_EQ(TakeDamage(dest), std::vector<Rect>{all});
  EXPECT_EQ(Pixels(dest), Pixels(src));

  // Copied whole onto itself, a surface still reports what it holds unseen.
  SetPixel(dest, 1, 1, 0);
  ASSERT_TRUE(BitBlt(dest, 0, 0, 16, 16, dest, 0, 0, SRCCOPY));
  // No pixel changes in such a copy, yet the whole surface is reported, not just the pixel set
  // before it.
  EXPECT_EQ(TakeDamage(dest), std::vector<Rect>{all});
}

TEST(Damage, ALargerSourceFillsTheWholeDestinationFromItsTopLeft) {
  Owned own;
  std::mt19937 random(5);
  HDC src = own(SurfaceWith(20, 12, RandomPixels(random, 240)));
  HDC dest = own(CreateSurface(16, 8));
  HDC sheet = own(SurfaceWith(4, 4, RandomPixels(random, 16)));
  TrackDamage(src, true);
  TrackDamage(dest, true);
  // The model: the source's top-left 16x8, read pixel by pixel at the time of the call.
  auto topLeftOfSource = [&] {
    std::vector<uint32_t> expected;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) expected.push_back(GetPixel(src, x, y));
    }
    return expected;
  };
  // Asks for more rows than either surface has; after clipping it still fills the destination and
  // counts as a whole copy.
  ASSERT_TRUE(BitBlt(dest, 0, 0, 16, 16, src, 0, 0, SRCCOPY));
  TakeDamage(dest);
  BitBlt(src, 14, 6, 4, 4, sheet, 0, 0, SRCCOPY);  // straddles the destination's corner
  BitBlt(src, 17, 9, 3, 3, sheet, 0, 0, SRCCOPY);  // wholly outside it
  ASSERT_TRUE(BitBlt(dest, 0, 0, 16, 8, src, 0, 0, SRCCOPY));
  // The change at 14,6 is 4x4, but just 2 columns and 2 rows of it lie within 16x8. The change at
  // 17,9 adds nothing.
  EXPECT_EQ(TakeDamage(dest), (std::vector<Rect>{{14, 6, 2, 2}}));
  EXPECT_EQ(Pixels(dest), topLeftOfSource());
}

// A long random run of writes into a tracked source, copied whole into a
// tracked destination now and then, must leave the destination exactly like
// the source after every copy, as unconditional whole copies would.
struct Scenario {
  const char* name;
  bool write_into_dest;   // other writes into the destination in between
  bool copy_into_second;  // the source also copied whole elsewhere in between
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class DamageEquivalenceTest : public ::testing::TestWithParam<Scenario> {};

INSTANTIATE_TEST_SUITE_P(Scenarios, DamageEquivalenceTest,
                         ::testing::Values(Scenario{"SourceWritesOnly", false, false},
                                           Scenario{"DestinationWrittenToo", true, false},
                                           Scenario{"SourceAlsoCopiedElsewhere", false, true},
                                           Scenario{"Everything", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamageEquivalenceTest, DestinationMatchesAFullCopy) {
  constexpr int kW = 48, kH = 32;
  const Scenario& scenario = GetParam();
  std::mt19937 random(1234);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  Owned own;
  HDC sheet = own(SurfaceWith(60, 40, RandomPixels(random, 60 * 40)));
  HDC src = own(SurfaceWith(kW, kH, RandomPixels(random, kW * kH)));
  HDC dest = own(CreateSurface(kW, kH));
  // Kept out of own because the run deletes and replaces it; the last one is deleted at the end.
  HDC second = CreateSurface(kW, kH);
  // The source is itself sometimes copied whole from an upstream surface.
  HDC upstream = own(SurfaceWith(kW, kH, RandomPixels(random, kW * kH)));
  for (HDC s : {src, dest, second, upstream}) TrackDamage(s, true);

  auto scribble = [&](HDC target) {
    const uint32_t rop = kRops[pick(0, 3)];
    // One call in five draws the target onto itself.
    const HDC from = pick(0, 4) == 0 ? target : sheet;
    BitBlt(target, pick(-8, kW), pick(-8, kH), pick(0, 30), pick(0, 20), from, pick(-8, 50),
           pick(-8, 30), rop);
  };
  int partial_copies = 0;
  for (int step = 0; step < 4000; ++step) {
    // Five of the 60 outcomes disturb the tracking in a special way; the other 55 are ordinary
    // drawing, so that most copies can stay partial.
    switch (pick(0, 59)) {
      case 0:
        SetPixel(src, pick(0, kW - 1), pick(0, kH - 1), random());
        break;
      case 1:
        // Writes through the bare pointer, which bypasses the drawing calls, so the mask has to
        // clear the top byte here. The next copy must pick up this pixel too.
        SurfaceBits(src)[pick(0, kW * kH - 1)] = random() & 0x00FFFFFF;
        break;
      case 2:
        // Empties the source's list as another reader would; changes the destination has not
        // received yet must still reach it.
        TakeDamage(src);
        break;
      case 3:
        // The drawing in between goes unrecorded, so the next copy cannot rely on the list alone.
        TrackDamage(src, false);
        scribble(src);
        TrackDamage(src, true);
        break;
      case 4:
        scribble(upstream);
        // This copy may itself be partial, and what it changes in the source must still be passed
        // on to the destination.
        BitBlt(src, 0, 0, kW, kH, upstream, 0, 0, SRCCOPY);
        break;
      default:
        scribble(src);
    }
    // The flag is tested first, so scenarios without it draw no random numbers here.
    if (scenario.write_into_dest && pick(0, 9) == 0) {
      if (pick(0, 1)) {
        scribble(dest);
      } else {
        SetPixel(dest, pick(0, kW - 1), pick(0, kH - 1), random());
      }
    }
    if (scenario.copy_into_second && pick(0, 19) == 0) {
      // A copy to another surface must not use up the changes that dest is still waiting for.
      ASSERT_TRUE(BitBlt(second, 0, 0, kW, kH, src, 0, 0, SRCCOPY));
      ASSERT_EQ(Pixels(second), Pixels(src)) << "step " << step;
      if (pick(0, 9) == 0) {
        DeleteDC(second);
        // The new surface is black and has received nothing, so its next copy must be a full one
        // although the source was copied before.
        second = CreateSurface(kW, kH);
        TrackDamage(second, true);
      }
    }
    // A copy after each fifth step, 800 in the run, so several changes gather in between.
    if (step % 5 == 4) {
      ASSERT_TRUE(BitBlt(dest, 0, 0, kW, kH, src, 0, 0, SRCCOPY));
      ASSERT_EQ(Pixels(dest), Pixels(src)) << "step " << step;
      // Taken after each copy, so the list holds what was written since the previous one. Anything
      // but a single rectangle over the whole surface counts as partial, an empty list included.
      if (TakeDamage(dest) != std::vector<Rect>{{0, 0, kW, kH}}) ++partial_copies;
    }
  }
  DeleteDC(second);
  // The run must have gone through the partial copy often, or it proves little.
  EXPECT_GT(partial_copies, 200);
}

}  // namespace
}  // namespace vx::platform
