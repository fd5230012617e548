/*
 * Holds pictures in memory, combines rectangles of them and remembers which parts have changed.
 * Blank and FromPixels both end in Adopt, and an invalid size or a lack of memory gives an empty
 * surface, not an exception. BitBlt hands the fast loops to BitBltWith, which picks the operation,
 * clips the request, runs the loops and reports the written rectangle to NoteWrite. While tracking
 * is on, those reports gather in Damage until TakeDamage returns them and starts afresh.
 */
#include "platform/drawing/surface.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <optional>
#include <utility>

#include "platform/drawing/blit.h"

namespace vx::platform {

namespace {

// Past this many separate rectangles, presenting everything costs less than
// keeping the list.
constexpr size_t kMaxDamageRects = 64;

// Edges may coincide, so a rectangle contains itself; that is how Damage::Add drops exact repeats.
bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= Surface::kMaxSide && height <= Surface::kMaxSide;
}

// Where a rectangle combine lands after clipping: the destination rectangle
// and the matching source origin.
struct Placement {
  Rect dest;
  int sx = 0;
  int sy = 0;
};

// Clips the request against the destination and, when one is read, the
// source. The sums are done in 64 bits so that no request can overflow.
std::optional<Placement> Clip(int x, int y, int width, int height, int sx, int sy,
                              const Rect& dest, const Rect* src) {
  int64_t left = x, top = y, src_left = sx, src_top = sy, w = width, h = height;
  // Move the origin right and down until it lies inside both pictures.
  int64_t shift_x = std::max<int64_t>({0, -left, src ? -src_left : 0});
  int64_t shift_y = std::max<int64_t>({0, -top, src ? -src_top : 0});
  // Both origins move by the same amount, so each source pixel still lands where it was meant to.
  // With x -5, sx 2 and width 20 the shift is 5: left becomes 0, src_left 7 and w 15.
  left += shift_x;
  src_left += shift_x;
  w -= shift_x;
  top += shift_y;
  src_top += shift_y;
  h -= shift_y;
  // The room is measured from the moved origin. In a destination 100 wide, left 90 cuts a width of
  // 15 to 10, while left 120 gives -20, which the test below turns into no placement.
  w = std::min(w, dest.width - left);
  h = std::min(h, dest.height - top);
  if (src) {
    w = std::min(w, src->width - src_left);
    h = std::min(h, src->height - src_top);
  }
  if (w <= 0 || h <= 0) return std::nullopt;
  return Placement{
      {static_cast<int>(left), static_cast<int>(top), static_cast<int>(w), static_cast<int>(h)},
      static_cast<int>(src_left),
      static_cast<int>(src_top)};
}

std::optional<blit::Op> OpFor(RasterOp rop) {
  switch (rop) {
    case SRCCOPY:
      return blit::Op::kCopy;
    case SRCAND:
      return blit::Op::kAnd;
    case SRCPAINT:
      return blit::Op::kOr;
    case BLACKNESS:
      return blit::Op::kBlack;
  }
  return std::nullopt;
}

}  // namespace

// Sprites are drawn as a mask and then the picture on the same spot, so
// repeated and nested rectangles are common; they are kept once.
Rect Intersect(const Rect& a, const Rect& b) {
  // The right and bottom edges are exclusive, so rectangles that merely touch share nothing: x 0
  // width 10 against x 10 gives left 10 and right 10, hence the empty rectangle.
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// Keeps the list free of any rectangle that lies inside another. Partial overlaps stay as separate
// entries, so a pixel may be covered twice.
void Damage::Add(const Rect& r, const Rect& bounds) {
  if (whole_) return;
  if (Contains(r, bounds)) {
    MarkWhole();
    return;
  }
  for (const Rect& e : rects_) {
    if (Contains(e, r)) return;
  }
  // Dropping the swallowed entries before counting lets a large rectangle make its own room: with
  // 64 listed, one that covers three leaves 61 and is added as the 62nd.
  std::erase_if(rects_, [&](const Rect& e) { return Contains(r, e); });
  if (rects_.size() >= kMaxDamageRects) {
    MarkWhole();
    return;
  }
  rects_.push_back(r);
}

void Damage::MarkWhole() {
  whole_ = true;
  rects_.clear();
}

void Damage::Clear() {
  whole_ = false;
  rects_.clear();
}

Surface Surface::Blank(int width, int height) {
  if (!ValidSize(width, height)) return Surface();
  try {
    // Black already: no pixel needs its top byte cleared.
    auto storage = std::make_shared<PixelBuffer>(static_cast<size_t>(width) * height);
    // Read before the call because arguments are evaluated in no fixed order: storage->data()
    // written inside it could run after the move had emptied storage.
    uint32_t* bits = storage->data();
    return Adopt(width, height, bits, std::move(storage));
  } catch (const std::bad_alloc&) {
    return Surface();
  }
}

Surface Surface::FromPixels(int width, int height, PixelBuffer pixels) {
  if (!ValidSize(width, height) || pixels.size() != static_cast<size_t>(width) * height) {
    return Surface();
  }
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  try {
    auto storage = std::make_shared<PixelBuffer>(std::move(pixels));
    uint32_t* bits = storage->data();
    return Adopt(width, height, bits, std::move(storage));
  } catch (const std::bad_alloc&) {
    return Surface();
  }
}

// The pixels must be width * height in number with no gap between rows, as every index here uses
// the width as the row distance. The owner keeps them alive; if the surface is refused, this
// reference to the owner is dropped on return.
Surface Surface::Adopt(int width, int height, uint32_t* bits, std::shared_ptr<void> owner) {
  Surface surface;
  if (!ValidSize(width, height) || bits == nullptr) return surface;
  surface.width_ = width;
  surface.height_ = height;
  surface.bits_ = bits;
  surface.storage_ = std::move(owner);
  return surface;
}

// Gives back the memory of the rows outside top to bottom, bottom excluded: of 100 rows, keeping
// 20 to 30 releases 0 to 19 and 30 to 99. Only whole pages go, so a row outside the range may read
// as zero or still show its old pixels. No damage is noted.
void Surface::KeepRowsOnly(int top, int bottom) {
  if (Empty()) return;
  top = std::clamp(top, 0, height_);
  bottom = std::clamp(bottom, top, height_);
  const size_t row = static_cast<size_t>(width_) * sizeof(uint32_t);
  ReleasePixelPages(bits_, row * static_cast<size_t>(top));
  ReleasePixelPages(bits_ + static_cast<size_t>(bottom) * width_,
                    row * static_cast<size_t>(height_ - bottom));
}

// Both surfaces use the same pixels, so a write through one shows in the other, and the memory
// lasts until the last of them lets go. Tracking and damage are not carried over.
Surface Surface::Share() const {
  Surface view;
  view.width_ = width_;
  view.height_ = height_;
  view.bits_ = bits_;
  view.storage_ = storage_;
  return view;
}

Surface::Surface(Surface&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      bits_(std::exchange(other.bits_, nullptr)),
      storage_(std::move(other.storage_)),
      tracking_(std::exchange(other.tracking_, false)),
      damage_(std::exchange(other.damage_, Damage())) {}

Surface& Surface::operator=(Surface&& other) noexcept {
  // Without this test a move onto itself would reach the reset below and release the pixels while
  // bits_ still pointed at them.
  if (this == &other) return *this;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  bits_ = std::exchange(other.bits_, nullptr);
  storage_ = std::move(other.storage_);
  other.storage_.reset();
  tracking_ = std::exchange(other.tracking_, false);
  damage_ = std::exchange(other.damage_, Damage());
  return *this;
}

// SetPixel and FromPixels clear the top byte, so the answer for a place outside differs from every
// colour they store.
uint32_t Surface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  return bits_[static_cast<size_t>(y) * width_ + x];
}

void Surface::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<size_t>(y) * width_ + x] = colour & 0x00FFFFFF;
  NoteWrite({x, y, 1, 1});
}

void Surface::NoteWrite(const Rect& r) {
  if (tracking_) damage_.Add(r, Bounds());
}

// A surface starts tracking with everything damaged, since nobody has seen
// its pixels yet.
void Surface::TrackDamage(bool on) {
  // Asking for the present setting again must not disturb the damage gathered so far.
  if (tracking_ == on) return;
  tracking_ = on;
  if (on) {
    damage_.MarkWhole();
  } else {
    damage_.Clear();
  }
}

std::vector<Rect> Surface::TakeDamage() {
  if (!tracking_ || Empty()) return {};
  std::vector<Rect> taken = damage_.Whole() ? std::vector<Rect>{Bounds()} : damage_.Rects();
  damage_.Clear();
  return taken;
}

namespace {

// What a message says of each outcome of reading a bitmap.
struct BitmapErrorText {
  BitmapError error;
  const char* text;
};
constexpr BitmapErrorText kBitmapErrorTexts[] = {
    {BitmapError::kNone, "loaded"},
    {BitmapError::kMissing, "no such file"},
    {BitmapError::kNotABitmap, "not a BMP picture"},
    {BitmapError::kTruncated, "the file ends early"},
    {BitmapError::kTooLarge, "the picture is too large"},
    {BitmapError::kUnreadable, "the system refused to read it"},
    {BitmapError::kNotAFile, "not a file"},
};
// Compares only the number of rows, and relies on kNotAFile being the last outcome: one added
// after it needs this line changed too.
static_assert(std::size(kBitmapErrorTexts) == static_cast<size_t>(BitmapError::kNotAFile) + 1,
              "every outcome has its text");

}  // namespace

const char* Describe(BitmapError error) {
  for (const BitmapErrorText& row : kBitmapErrorTexts) {
    if (row.error == error) return row.text;
  }
  return "unknown";
}

std::string Describe(const BitmapLoad& load) {
  // The system's own words, when there are any, take the place of the general text.
  return load.systemReason.empty() ? Describe(load.error) : load.systemReason;
}

const Surface& NoSurface() {
  static const Surface none;
  return none;
}

bool BitBlt(Surface& dest, int x, int y, int width, int height, const Surface& src, int sx, int sy,
            RasterOp rop) {
  return blit::BitBltWith(blit::RunFast, dest, x, y, width, height, src, sx, sy, rop);
}

bool blit::BitBltWith(Loops loops, Surface& dest, int x, int y, int width, int height,
                      const Surface& src, int sx, int sy, RasterOp rop) {
  const std::optional<blit::Op> op = OpFor(rop);
  if (dest.Empty() || !op) return false;
  const bool reads = *op != blit::Op::kBlack;
  if (reads && src.Empty()) return false;
  const Rect srcBounds = src.Bounds();
  const std::optional<Placement> p =
      Clip(x, y, width, height, sx, sy, dest.Bounds(), reads ? &srcBounds : nullptr);
  // A request clipped away entirely counts as success. False is kept for an unknown operation, an
  // empty destination or an empty source that would have been read.
  if (!p) return true;
  blit::Area area;
  area.dest = dest.bits_ + static_cast<ptrdiff_t>(p->dest.y) * dest.width_ + p->dest.x;
  area.dest_stride = dest.width_;
  if (reads) {
    area.src = src.bits_ + static_cast<ptrdiff_t>(p->sy) * src.width_ + p->sx;
    area.src_stride = src.width_;
    area.same_buffer = &src == &dest;
  }
  area.width = p->dest.width;
  area.height = p->dest.height;
  loops(*op, area);
  // Reports the clipped rectangle rather than the requested one, so damage stays within the
  // surface's bounds.
  dest.NoteWrite(p->dest);
  return true;
}

}  // namespace vx::platform
