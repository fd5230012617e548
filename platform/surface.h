// Memory drawing surfaces and the rectangle copies between them.
//
// A surface is our own 32-bit 0x00RRGGBB pixel buffer: black is 0, white is
// 0x00FFFFFF. Surfaces and bitmaps are named by handles 1, 2, 3 ... that are
// never reused while the process lives; a handle of 0 or less names nothing.
// Everything here runs on the one UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"

namespace vx::platform {

using HDC = int32_t;
using HBITMAP = int32_t;

// Raster operations, with the values the callers have always passed.
enum RasterOp : uint32_t {
  SRCCOPY = 0x00CC0020,    // destination = source
  SRCAND = 0x008800C6,     // destination = source AND destination
  SRCPAINT = 0x00EE0086,   // destination = source OR destination
  BLACKNESS = 0x00000042,  // destination = black; no source is read
};

inline constexpr uint32_t IMAGE_BITMAP = 0;
inline constexpr uint32_t LR_LOADFROMFILE = 0x10;
inline constexpr uint32_t LR_DEFAULTSIZE = 0x40;
inline constexpr uint32_t LR_CREATEDIBSECTION = 0x2000;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A new surface holding a 1x1 black picture until a bitmap is selected
// into it. The reference surface is ignored, as all surfaces share one format.
HDC CreateCompatibleDC(HDC reference);

// Reads a BMP file at its own size into a new bitmap. Returns 0 for a file
// that is missing, not a bitmap, broken, or larger than the allocation limit.
// Backslashes in the path are directory separators.
HBITMAP LoadImageA(int32_t module, const std::string& path, uint32_t type, int width,
                   int height, uint32_t flags);

// Puts the bitmap's picture into the surface. Returns the bitmap handle, or 0
// when either handle names nothing.
HBITMAP SelectObject(HDC surface, HBITMAP bitmap);

// Gives up the bitmap handle; a picture selected into a surface stays there.
bool DeleteObject(HBITMAP bitmap);

// Releases the surface and its picture. False when the handle names nothing.
bool DeleteDC(HDC surface);

// Combines a width x height rectangle of the source at (sx, sy) into the
// destination at (x, y). The rectangle is clipped once against both surfaces
// (negative origins included), so nothing outside either surface is read or
// written. A handle that names nothing draws nothing and gives false;
// BLACKNESS reads no source. Returns true when the operation was carried out.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy,
            uint32_t rop);

// --- Our own services around the surfaces -----------------------------------

// A new surface of the given size, all black; 0 when the size is not positive
// or the memory cannot be had. Window images and tests use it.
HDC CreateSurface(int width, int height);

// A new bitmap holding a width x height picture, given row by row; the top
// byte of every pixel is cleared. 0 when the size is not positive, a side is
// larger than 16384 or the pixel count does not match. The image file reader
// makes its bitmaps with it.
HBITMAP CreateBitmapFromPixels(int width, int height, PixelBuffer pixels);

// The size of the surface's picture; 0 x 0 for a handle that names nothing.
Rect SurfaceRect(HDC surface);

// One pixel, or 0xFFFFFFFF for a point outside the surface or a bad handle.
uint32_t GetPixel(HDC surface, int x, int y);
void SetPixel(HDC surface, int x, int y, uint32_t colour);

// Direct access to a surface's rows, for the window layer and the tests.
// Null for a handle that names nothing; rows are width pixels apart. The
// writable form counts as a write of the whole surface; read through the
// second one.
uint32_t* SurfaceBits(HDC surface);
const uint32_t* SurfaceBits(HDC surface, int* width, int* height);

// Forces the plain per-pixel copy loops instead of the fast ones, so tests and
// benchmarks can compare the two.
void UsePlainBlit(bool plain);

// Damage tracking. While tracking is on for a surface, every rectangle
// written into it is recorded until taken. The window layer repaints only
// what it takes from its image.
//
// A full-size SRCCOPY at (0, 0) from one tracked surface into another tracked
// surface of the same size copies only the source's rectangles written since
// the previous such copy into that same destination, provided the destination
// has not been written in between; the destination ends up exactly as after
// a full copy. Such a copy uses up the source's list, as TakeDamage does.
void TrackDamage(HDC surface, bool on);
std::vector<Rect> TakeDamage(HDC surface);

}  // namespace vx::platform
