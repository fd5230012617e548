// Bitmap loading and the rectangle copies on hostile files. The input is a
// BMP file; a file that loads, read a second time, also chooses a run of
// operations on the loaded surface and two plain ones: copies with every
// raster operation at any origin and size (overlapping ones within one
// surface, whole copies between surfaces), single pixels, and damage
// tracking switched on and off and taken. A plain pixel-by-pixel model runs
// beside them; every surface must end equal to its model, and every pixel
// that changed since a tracked surface's damage was last taken must lie in a
// rectangle taken.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scratch.h"
#include "platform/drawing/surface.h"
#include "platform/bitmap_file.h"
#include "platform/formats/bmp_header.h"

namespace {

using namespace vx::platform;

// Models of large pictures cost more than they find.
constexpr int64_t kMaxModelPixels = 1 << 20;

struct Model {
  Surface* surface = nullptr;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool tracking = false;
  // The pixels at the last take of the damage, while the next take must
  // account for every change since; empty when the next take must be whole.
  std::vector<uint32_t> taken;

  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint32_t& At(int64_t x, int64_t y) { return pixels[static_cast<size_t>(y * width + x)]; }
};

Model ModelOf(Surface& surface) {
  VX_FUZZ_CHECK(!surface.Empty() && surface.Width() > 0 && surface.Height() > 0);
  Model m;
  m.surface = &surface;
  m.width = surface.Width();
  m.height = surface.Height();
  m.pixels.assign(surface.Bits(), surface.Bits() + static_cast<size_t>(m.width) * m.height);
  return m;
}

void CheckEqual(const Model& m) {
  VX_FUZZ_CHECK(m.surface->Width() == m.width && m.surface->Height() == m.height);
  VX_FUZZ_CHECK(std::equal(m.pixels.begin(), m.pixels.end(), m.surface->Bits()));
}

// The copy one pixel at a time: every pixel of the request that lies inside
// the destination and, when one is read, inside the source. The source is
// read whole before anything is written, as the copies promise for
// overlapping rectangles within one surface.
void ModelBlt(Model& dest, int64_t x, int64_t y, int64_t width, int64_t height, const Model* src,
              int64_t sx, int64_t sy, RasterOp rop) {
  int64_t i0 = std::max<int64_t>({0, -x, src ? -sx : 0});
  int64_t j0 = std::max<int64_t>({0, -y, src ? -sy : 0});
  int64_t i1 = std::min<int64_t>(width, dest.width - x);
  int64_t j1 = std::min<int64_t>(height, dest.height - y);
  if (src) {
    i1 = std::min<int64_t>(i1, src->width - sx);
    j1 = std::min<int64_t>(j1, src->height - sy);
  }
  if (i1 <= i0 || j1 <= j0) return;
  const std::vector<uint32_t> source = src ? src->pixels : std::vector<uint32_t>();
  for (int64_t j = j0; j < j1; ++j) {
    for (int64_t i = i0; i < i1; ++i) {
      uint32_t& d = dest.At(x + i, y + j);
      const uint32_t s = src ? source[static_cast<size_t>((sy + j) * src->width + sx + i)] : 0;
      switch (rop) {
        case SRCCOPY:
          d = s;
          break;
        case SRCAND:
          d &= s;
          break;
        case SRCPAINT:
          d |= s;
          break;
        default:
          d = 0;
          break;
      }
    }
  }
}

int PickCoordinate(FuzzedDataProvider& in, int span) {
  static constexpr int kEdges[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX, 1 << 30};
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.PickValueInArray(kEdges);
  return in.ConsumeIntegralInRange(-span, 2 * span);
}

void CheckDamageTake(Model& m) {
  const std::vector<Rect> rects = m.surface->TakeDamage();
  if (!m.tracking) {
    VX_FUZZ_CHECK(rects.empty());
    return;
  }
  for (const Rect& r : rects) {
    VX_FUZZ_CHECK(r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 &&
                  int64_t{r.x} + r.width <= m.width && int64_t{r.y} + r.height <= m.height);
  }
  const auto covered = [&](int x, int y) {
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
      return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    });
  };
  if (m.taken.empty()) {
    // Nobody has seen this surface's pixels yet: all of it is damaged.
    VX_FUZZ_CHECK(rects.size() == 1 && rects[0] == (Rect{0, 0, m.width, m.height}));
  } else {
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (m.pixels[static_cast<size_t>(y) * m.width + x] !=
            m.taken[static_cast<size_t>(y) * m.width + x]) {
          VX_FUZZ_CHECK(covered(x, y));
        }
      }
    }
  }
  m.taken = m.pixels;
}

void RunOperations(FuzzedDataProvider& in, std::array<Model, 3>& models) {
  static constexpr RasterOp kUnknown = static_cast<RasterOp>(0x00550009);
  static constexpr RasterOp kRops[] = {SRCCOPY, SRCAND, SRCPAINT, BLACKNESS, kUnknown};
  const int count = in.ConsumeIntegralInRange(0, 24);
  for (int step = 0; step < count && in.remaining_bytes() > 0; ++step) {
    Model& dest = models[in.ConsumeIntegralInRange<size_t>(0, 2)];
    Model& src = models[in.ConsumeIntegralInRange<size_t>(0, 2)];
    const int span = std::max(dest.width, dest.height);
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0:
      case 1: {
        const RasterOp rop = in.PickValueInArray(kRops);
        const int x = PickCoordinate(in, span), y = PickCoordinate(in, span);
        const int w = PickCoordinate(in, span), h = PickCoordinate(in, span);
        const int sx = PickCoordinate(in, span), sy = PickCoordinate(in, span);
        const bool known = rop != kUnknown;
        VX_FUZZ_CHECK(BitBlt(*dest.surface, x, y, w, h, *src.surface, sx, sy, rop) == known);
        if (known) ModelBlt(dest, x, y, w, h, rop == BLACKNESS ? nullptr : &src, sx, sy, rop);
        break;
      }
      case 2:  // a whole copy, which the fast loops make as one block
        VX_FUZZ_CHECK(
            BitBlt(*dest.surface, 0, 0, dest.width, dest.height, *src.surface, 0, 0, SRCCOPY));
        ModelBlt(dest, 0, 0, dest.width, dest.height, &src, 0, 0, SRCCOPY);
        break;
      case 3: {
        const int x = PickCoordinate(in, span), y = PickCoordinate(in, span);
        const uint32_t colour = in.ConsumeIntegral<uint32_t>();
        dest.surface->SetPixel(x, y, colour);
        if (dest.Inside(x, y)) dest.At(x, y) = colour & 0x00FFFFFF;
        VX_FUZZ_CHECK(dest.surface->Pixel(x, y) ==
                      (dest.Inside(x, y) ? dest.At(x, y) : 0xFFFFFFFF));
        break;
      }
      case 4: {
        const bool on = in.ConsumeBool();
        dest.surface->TrackDamage(on);
        if (on && !dest.tracking) dest.taken.clear();
        dest.tracking = on;
        break;
      }
      default:
        CheckDamageTake(dest);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = vx::fuzz::ScratchDir() + "/picture.bmp";
  vx::fuzz::WriteFile(path, data, size);
  BitmapLoad loaded = LoadBitmapFile(path);
  VX_FUZZ_CHECK(loaded.surface.Empty() == (loaded.error != BitmapError::kNone));
  if (loaded.error != BitmapError::kNone) return 0;

  // The picture moves out whole and leaves nothing behind to draw with.
  Surface picture = std::move(loaded.surface);
  VX_FUZZ_CHECK(loaded.surface.Empty() && loaded.surface.Pixel(0, 0) == 0xFFFFFFFF);
  VX_FUZZ_CHECK(!BitBlt(loaded.surface, 0, 0, 1, 1, picture, 0, 0, SRCCOPY));
  VX_FUZZ_CHECK(!BitBlt(picture, 0, 0, 1, 1, loaded.surface, 0, 0, SRCCOPY));
  VX_FUZZ_CHECK(picture.Width() > 0 && picture.Height() > 0 &&
                picture.Width() <= Surface::kMaxSide && picture.Height() <= Surface::kMaxSide);
  VX_FUZZ_CHECK(static_cast<uint64_t>(picture.Width()) * picture.Height() <= kMaxPicturePixels);
  if (int64_t{picture.Width()} * picture.Height() > kMaxModelPixels) return 0;

  FuzzedDataProvider in(data, size);
  const int width = in.ConsumeIntegralInRange(1, 96), height = in.ConsumeIntegralInRange(1, 96);
  Surface blank[2] = {Surface::Blank(width, height), Surface::Blank(width, height)};
  std::array<Model, 3> models = {ModelOf(picture), ModelOf(blank[0]), ModelOf(blank[1])};
  for (uint32_t pixel : models[0].pixels) VX_FUZZ_CHECK((pixel & 0xFF000000) == 0);
  RunOperations(in, models);
  for (const Model& m : models) CheckEqual(m);
  return 0;
}
