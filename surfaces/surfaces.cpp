#include "surfaces/surfaces.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "state/sprite.h"

namespace vx {

namespace {

using namespace platform;

constexpr const char* kLoadError = "Error Loading Pics Into Memory DC";

// Releases each surface, so nothing draws with it afterwards.
void Release(std::initializer_list<Surface*> surfaces) {
  for (Surface* surface : surfaces) FreeDC(*surface);
}

// A new surface holding the buffer picture, at least screen-sized: a
// picture smaller than the screen would leave part of a large screen
// undrawn, so it stands at the top-left and the rest is black.
// The scene's buffer is made where the platform can show it without a copy.
Surface FromBufferPicture(const Surface& picture, int32_t screenWidth, int32_t screenHeight,
                          Platform* platform = nullptr) {
  if (picture.Empty()) return Surface();
  const int width = std::max(picture.Width(), screenWidth);
  const int height = std::max(picture.Height(), screenHeight);
  Surface made = platform != nullptr ? platform->NewSurface(width, height)
                                     : Surface::Blank(width, height);
  BitBlt(made, 0, 0, picture.Width(), picture.Height(), picture, 0, 0, SRCCOPY);
  return made;
}

// The same for a surface loaded from the buffer file, which keeps its own
// pixels when it is large enough already.
void CoverScreen(int32_t screenWidth, int32_t screenHeight, Surface& surface) {
  if (surface.Empty()) return;
  if (surface.Width() >= screenWidth && surface.Height() >= screenHeight) return;
  Surface larger = FromBufferPicture(surface, screenWidth, screenHeight);
  if (!larger.Empty()) surface = std::move(larger);
}

// Keeps the picture of the first buffer surface that loaded as the run's
// shared sheet, and gives that surface a copy of its own to draw into.
void KeepBufferPicture(Platform& platform, int32_t screenWidth, int32_t screenHeight,
                       Surface& loaded, SceneSurfaces& d) {
  if (loaded.Empty()) return;
  if (!d.bufferPic.Empty()) {
    CoverScreen(screenWidth, screenHeight, loaded);
    return;
  }
  d.bufferPic = std::move(loaded);
  loaded = FromBufferPicture(d.bufferPic, screenWidth, screenHeight, &platform);
}

struct Composer {
  const Settings& s;
  int32_t screenWidth;
  int32_t screenHeight;
  SceneSurfaces& d;

  void TileBackground() {
    const int16_t w = s.backWidth, h = s.backHeight;
    if (w <= 0 || h <= 0) return;
    for (int16_t r = 0; RoundToInt16(static_cast<double>(r) * h) <= screenHeight; ++r) {
      for (int16_t c = 0; RoundToInt16(static_cast<double>(c) * w) <= screenWidth; ++c) {
        BitBlt(d.backDC, c * w, r * h, w, h, d.backPicDC, 0, 0, SRCCOPY);
      }
    }
  }

  void CentreBackground() {
    int32_t left = RoundToInt32(screenWidth / 2.0 - s.backWidth / 2.0);
    int32_t top = RoundToInt32(screenHeight / 2.0 - s.backHeight / 2.0);
    BitBlt(d.backDC, left, top, s.backWidth, s.backHeight, d.backPicDC, 0, 0, SRCCOPY);
  }
};

void LoadFullScreenSet(Platform& platform, const Settings& s, int32_t screenWidth,
                       int32_t screenHeight, SceneSurfaces& d) {
  const std::filesystem::path dir = GetWinDir(platform);
  // The two sheets are most of what a start reads: the second is read on
  // another core while the first is.
  platform.PrefetchBitmap(dir / "potsprite.bmp");
  d.maskDC = LoadPicDC(platform, dir / "potmask.bmp");
  if (d.maskDC.Empty()) {
    PlainBox(platform, "Failure In Creating Mask DC");
    return;
  }
  d.spriteDC = LoadPicDC(platform, dir / "potsprite.bmp");
  if (d.spriteDC.Empty()) {
    PlainBox(platform, "Failure in creating sprite dc");
    Release({&d.maskDC});
  }
  // A run draws from one strip of the sheets unless it shows every type:
  // the memory of the other rows goes back before the screen's surfaces
  // are made.
  if (const std::optional<SheetRows> rows = SheetRowsShown(s.picchoice, s.centered)) {
    d.maskDC.KeepRowsOnly(rows->top, rows->bottom);
    d.spriteDC.KeepRowsOnly(rows->top, rows->bottom);
  }
  d.bufferDC = LoadPicDC(platform, dir / "buffer.bmp");
  if (d.bufferDC.Empty()) {
    PlainBox(platform, "Failure In Creating Buffer DC");
    Release({&d.maskDC, &d.spriteDC});
  }
  d.backDC = LoadPicDC(platform, dir / "buffer.bmp");
  if (d.backDC.Empty()) {
    PlainBox(platform, "Failure In Creating Background DC");
    Release({&d.maskDC, &d.spriteDC, &d.bufferDC});
  }
  KeepBufferPicture(platform, screenWidth, screenHeight, d.bufferDC, d);
  KeepBufferPicture(platform, screenWidth, screenHeight, d.backDC, d);
  if (s.backLayout != 1 && s.backLayout != 2) return;
  d.backPicDC = LoadPicDC(platform, dir / ("potback" + std::to_string(s.background) + ".bmp"));
  if (d.backPicDC.Empty()) {
    PlainBox(platform, s.backLayout == 1 ? "Failure In Creating Tiled Background DC"
                                       : "Failure In Creating Centered Background DC");
    Release({&d.maskDC, &d.spriteDC, &d.backDC});
  }
  Composer composer{s, screenWidth, screenHeight, d};
  if (s.backLayout == 1) {
    composer.TileBackground();
  } else {
    composer.CentreBackground();
  }
}

}  // namespace

Surface LoadPicDC(Platform& platform, const std::filesystem::path& fileName) {
  Surface surface;
  Guard(platform, "Error Generating Memory DC.", [&] {
    BitmapLoad loaded = platform.LoadBitmap(fileName);
    if (loaded.error != BitmapError::kNone) {
      // The box names no file; whoever runs the saver from a terminal or
      // reads the session log learns which one and why.
      std::fprintf(stderr, "vexlar: cannot load %s: %s\n", fileName.string().c_str(),
                   Describe(loaded).c_str());
      return;
    }
    surface = std::move(loaded.surface);
  });
  return surface;
}

void LoadPicsLike(Platform& platform, const SceneSurfaces& first, const Settings& settings,
                  int32_t screenWidth, int32_t screenHeight, SceneSurfaces& d) {
  d.maskDC = first.maskDC.Share();
  d.spriteDC = first.spriteDC.Share();
  d.backPicDC = first.backPicDC.Share();
  d.bufferPic = first.bufferPic.Share();
  // The first scene's buffer and background tell which of the two loads
  // stood; their pixels are its own (sprites, trails, the message) and are
  // never copied.
  if (!first.bufferDC.Empty()) {
    d.bufferDC = FromBufferPicture(d.bufferPic, screenWidth, screenHeight, &platform);
  }
  if (!first.backDC.Empty()) d.backDC = FromBufferPicture(d.bufferPic, screenWidth, screenHeight);
  if (d.backDC.Empty() || d.backPicDC.Empty()) return;
  Composer composer{settings, screenWidth, screenHeight, d};
  if (settings.backLayout == 1) {
    composer.TileBackground();
  } else if (settings.backLayout == 2) {
    composer.CentreBackground();
  }
}

int32_t FreeDC(Surface& surface) {
  if (surface.Empty()) return 0;
  surface = Surface();
  return 1;
}

void LoadPics(Platform& platform, const Settings& settings, SurfaceSet set, int32_t screenWidth,
              int32_t screenHeight, SceneSurfaces& surfaces) {
  Guard(platform, kLoadError, [&] {
    if (set == SurfaceSet::kFullScreen) {
      LoadFullScreenSet(platform, settings, screenWidth, screenHeight, surfaces);
    } else {
      surfaces.spriteDC = LoadPicDC(platform, GetWinDir(platform) / "potpreview.bmp");
      if (surfaces.spriteDC.Empty()) PlainBox(platform, "Failure In Creating Preview Sprite DC");
    }
  });
}

}  // namespace vx
