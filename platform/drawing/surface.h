// Memory drawing surfaces and BitBlt, the program's one drawing verb.
//
// A Surface owns a 32-bit 0x00RRGGBB pixel buffer (black 0, white
// 0x00FFFFFF). It is moved, never copied; an empty Surface names no picture
// and draws nothing, which is how the program says "no surface". Everything
// here is portable and runs on the UI thread.
//
// Beside it in this folder: the pixel loops behind BitBlt (blit.h) and the
// pixels' memory (pixel_buffer.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/pixel_buffer.h"

namespace vx::platform {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The part two rectangles share; an empty rectangle when they share none.
Rect Intersect(const Rect& a, const Rect& b);

// The raster operations of BitBlt, with the values they have always had.
enum RasterOp : uint32_t {
  SRCCOPY = 0x00CC0020,    // destination = source
  SRCAND = 0x008800C6,     // destination = source AND destination
  SRCPAINT = 0x00EE0086,   // destination = source OR destination
  BLACKNESS = 0x00000042,  // destination = black; no source is read
};

// The rectangles written into a surface since they were last taken.
class Damage {
 public:
  bool Whole() const { return whole_; }
  const std::vector<Rect>& Rects() const { return rects_; }
  void Add(const Rect& r, const Rect& bounds);
  void MarkWhole();
  void Clear();

 private:
  bool whole_ = false;
  std::vector<Rect> rects_;
};

class Surface;

// The pixel loops behind BitBlt (blit.h).
namespace blit {
struct Area;
enum class Op;
using Loops = void (*)(Op op, const Area& area);
bool BitBltWith(Loops loops, Surface& dest, int x, int y, int width, int height,
                const Surface& src, int sx, int sy, RasterOp rop);
}  // namespace blit

class Surface {
 public:
  inline static constexpr int kMaxSide = 16384;

  Surface() = default;
  // A black surface of the size; empty when a side is not in 1..kMaxSide or
  // the memory cannot be had.
  static Surface Blank(int width, int height);
  // A surface holding the picture, given row by row; the top byte of every
  // pixel is cleared. Empty when the size is invalid or the count differs.
  static Surface FromPixels(int width, int height, PixelBuffer pixels);
  // A black surface whose pixels live in memory a backend provides (shared
  // with the window system, say); owner keeps that memory alive and frees
  // it when the surface goes. Empty when the size is invalid or bits is null.
  static Surface Adopt(int width, int height, uint32_t* bits, std::shared_ptr<void> owner);

  // Another surface over the same pixels, for pictures nobody draws into
  // once loaded (the sheets every scene of a run reads). Damage is its own.
  Surface Share() const;

  // Only the rows from top to bottom (not included) are ever read again: the
  // memory of the others goes back to the system where it can (a large
  // picture's whole pages), and what they then show is undefined.
  void KeepRowsOnly(int top, int bottom);

  Surface(Surface&&) noexcept;
  Surface& operator=(Surface&&) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  bool Empty() const { return bits_ == nullptr; }
  explicit operator bool() const { return !Empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  // One pixel, or 0xFFFFFFFF outside the surface.
  uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t colour);
  // Rows are Width() pixels apart. Reading only; writes go through BitBlt.
  const uint32_t* Bits() const { return bits_; }

  // While tracking is on, every rectangle written is recorded until taken;
  // a window presents only those.
  void TrackDamage(bool on);
  bool Tracking() const { return tracking_; }
  std::vector<Rect> TakeDamage();

 private:
  friend bool blit::BitBltWith(blit::Loops, Surface&, int, int, int, int, const Surface&, int,
                               int, RasterOp);
  void NoteWrite(const Rect& r);

  int width_ = 0;
  int height_ = 0;
  uint32_t* bits_ = nullptr;
  std::shared_ptr<void> storage_;  // owns bits_
  bool tracking_ = false;
  Damage damage_;
};

// Why a picture could not be loaded. kUnreadable: the file or its folder is
// there, but the system refused to read it (no permission, say). kNotAFile:
// something else stands in the file's place (a folder, a pipe, a device).
enum class BitmapError {
  kNone,
  kMissing,
  kNotABitmap,
  kTruncated,
  kTooLarge,
  kUnreadable,
  kNotAFile
};

struct BitmapLoad {
  Surface surface;  // empty when error is not kNone
  BitmapError error = BitmapError::kNone;
  // The system's own words where it refused the file, or what stands in
  // its place ("a folder, not a file"); else empty.
  std::string systemReason{};
};

// A few words on the reason, for the message that names the file.
const char* Describe(BitmapError error);
// The same for one load: the system's words where it gave them.
std::string Describe(const BitmapLoad& load);

// Combines a width x height rectangle of src at (sx, sy) into dest at (x, y).
// The rectangle is clipped once against both surfaces (negative origins
// included), so nothing outside either is read or written. An empty surface
// draws nothing and gives false; BLACKNESS reads no source (pass NoSurface()).
// Returns true when something was drawn or the clipped rectangle was empty.
bool BitBlt(Surface& dest, int x, int y, int width, int height, const Surface& src, int sx, int sy,
            RasterOp rop);

// The source argument of BLACKNESS.
const Surface& NoSurface();

}  // namespace vx::platform
