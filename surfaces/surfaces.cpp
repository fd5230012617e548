#include "surfaces/surfaces.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/surface.h"

namespace vx {

namespace {

using namespace platform;

constexpr const char* kLoadError = "Error Loading Pics Into Memory DC";

// Releases each surface and forgets it, so nothing draws with it afterwards
// and the end of the run does not release it twice.
void Release(std::initializer_list<HDC*> surfaces) {
  for (HDC* surface : surfaces) {
    FreeDC(*surface);
    *surface = 0;
  }
}

// A buffer picture smaller than the screen would leave part of a large
// screen undrawn; such a surface becomes screen-sized, the picture at its
// top-left and black elsewhere.
void CoverScreen(Starter& s, HDC& surface) {
  if (surface <= 0) return;
  Rect size = SurfaceRect(surface);
  if (size.width >= s.screenWidth && size.height >= s.screenHeight) return;
  HDC larger = CreateSurface(std::max(size.width, s.screenWidth),
                             std::max(size.height, s.screenHeight));
  if (larger <= 0) return;
  BitBlt(larger, 0, 0, size.width, size.height, surface, 0, 0, SRCCOPY);
  DeleteDC(surface);
  surface = larger;
}

void TileBackground(Starter& s) {
  const int16_t w = s.backWidth, h = s.backHeight;
  if (w <= 0 || h <= 0) return;
  for (int16_t r = 0; CInt(static_cast<double>(r) * h) <= s.screenHeight; ++r) {
    for (int16_t c = 0; CInt(static_cast<double>(c) * w) <= s.screenWidth; ++c) {
      BitBlt(s.backDC, c * w, r * h, w, h, s.backPicDC, 0, 0, SRCCOPY);
    }
  }
}

void CentreBackground(Starter& s) {
  int32_t left = CLng(s.screenWidth / 2.0 - s.backWidth / 2.0);
  int32_t top = CLng(s.screenHeight / 2.0 - s.backHeight / 2.0);
  BitBlt(s.backDC, left, top, s.backWidth, s.backHeight, s.backPicDC, 0, 0, SRCCOPY);
}

void LoadFullScreenSet(Starter& s) {
  s.maskDC = LoadPicDC(GetWinDir() + "\\potmask.bmp");
  if (s.maskDC < 1) {
    MsgBox("Failure In Creating Mask DC");
    return;
  }
  s.spriteDC = LoadPicDC(GetWinDir() + "\\potsprite.bmp");
  if (s.spriteDC < 1) {
    MsgBox("Failure in creating sprite dc");
    Release({&s.maskDC});
  }
  s.bufferDC = LoadPicDC(GetWinDir() + "\\buffer.bmp");
  if (s.bufferDC < 1) {
    MsgBox("Failure In Creating Buffer DC");
    Release({&s.maskDC, &s.spriteDC});
  }
  s.backDC = LoadPicDC(GetWinDir() + "\\buffer.bmp");
  if (s.backDC < 1) {
    MsgBox("Failure In Creating Background DC");
    Release({&s.maskDC, &s.spriteDC, &s.bufferDC});
  }
  CoverScreen(s, s.bufferDC);
  CoverScreen(s, s.backDC);
  if (s.backLayout != 1 && s.backLayout != 2) return;
  s.backPicDC = LoadPicDC(GetWinDir() + "\\potback" + std::to_string(s.background) + ".bmp");
  if (s.backPicDC < 1) {
    MsgBox(s.backLayout == 1 ? "Failure In Creating Tiled Background DC"
                             : "Failure In Creating Centered Background DC");
    Release({&s.maskDC, &s.spriteDC, &s.backDC});
  }
  if (s.backLayout == 1) {
    TileBackground(s);
  } else {
    CentreBackground(s);
  }
}

}  // namespace

HDC LoadPicDC(const std::string& fileName) {
  HDC surface = 0;
  Guard("Error Generating Memory DC.", [&] {
    HDC created = CreateCompatibleDC(0);
    if (created < 1) return;
    HBITMAP bitmap =
        LoadImageA(0, fileName, IMAGE_BITMAP, 0, 0,
                   LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION);
    if (bitmap == 0) {
      DeleteDC(created);
      return;
    }
    surface = created;
    SelectObject(surface, bitmap);
    DeleteObject(bitmap);
  });
  return surface;
}

int32_t FreeDC(const HDC& surface) {
  int32_t result = 0;
  Guard("Error Deleting Memory DC.", [&] {
    if (surface > 0) result = DeleteDC(surface) ? 1 : 0;
  });
  return result;
}

void LoadPics(Starter& s) {
  Guard(kLoadError, [&] {
    s.screenWidth = ScreenWidthPixels();
    s.screenHeight = ScreenHeightPixels();
  });
  Guard(kLoadError, [&] {
    if (s.runMode == 1) {
      LoadFullScreenSet(s);
    } else if (s.runMode == 4) {
      s.spriteDC = LoadPicDC(GetWinDir() + "\\potpreview.bmp");
      if (s.spriteDC < 1) MsgBox("Failure In Creating Preview Sprite DC");
    }
  });
}

}  // namespace vx
