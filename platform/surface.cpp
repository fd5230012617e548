#include "platform/surface.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/blit.h"

namespace vx::platform {
namespace {

constexpr int kMaxSide = 16384;
// Past this many separate rectangles, repainting everything costs less than
// keeping the list.
constexpr size_t kMaxDamageRects = 64;

struct Picture {
  int width = 0;
  int height = 0;
  PixelBuffer pixels;
};

bool Contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The rectangles written into a surface since they were last taken.
class Damage {
 public:
  bool whole() const { return whole_; }
  const std::vector<Rect>& rects() const { return rects_; }

  void MarkWhole() {
    whole_ = true;
    rects_.clear();
  }
  void Clear() {
    whole_ = false;
    rects_.clear();
  }

  // Sprites are drawn as a mask and then the picture on the same spot, so
  // repeated and nested rectangles are common; they are kept once.
  void Add(const Rect& r, const Rect& bounds) {
    if (whole_) return;
    if (Contains(r, bounds)) {
      MarkWhole();
      return;
    }
    for (const Rect& e : rects_) {
      if (Contains(e, r)) return;
    }
    std::erase_if(rects_, [&](const Rect& e) { return Contains(r, e); });
    if (rects_.size() >= kMaxDamageRects) {
      MarkWhole();
      return;
    }
    rects_.push_back(r);
  }

 private:
  bool whole_ = false;
  std::vector<Rect> rects_;
};

struct Object {
  enum class Kind { kSurface, kBitmap };
  Kind kind = Kind::kSurface;
  Picture picture;

  // The rest is for surfaces only.
  bool tracking = false;
  Damage damage;
  // The surface this one's damage list was started for: the list then holds
  // every write since this surface was last copied whole into that one.
  HDC damage_since_copy_into = 0;
  // The surface this one was last copied whole from, as long as nothing else
  // has written into this one since; the two pictures are then equal except
  // where the source has been written.
  HDC synced_from = 0;
};

struct Table {
  std::unordered_map<int32_t, Object> objects;
  // The last two objects found. Drawing goes back and forth between the same
  // few surfaces, and for small rectangles the map lookups would cost as
  // much as the pixels.
  std::pair<int32_t, Object*> recent[2] = {};
  int32_t next_handle = 1;
  bool plain_blit = false;
};

// Never destroyed, so surfaces released by other objects' destructors at exit
// still find the table.
Table& TheTable() {
  static Table& table = *new Table;
  return table;
}

Object* Find(int32_t handle, Object::Kind kind) {
  if (handle <= 0) return nullptr;
  Table& table = TheTable();
  Object* object = nullptr;
  if (table.recent[0].first == handle) {
    object = table.recent[0].second;
  } else if (table.recent[1].first == handle) {
    object = table.recent[1].second;
  } else {
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) return nullptr;
    object = &it->second;
    table.recent[1] = table.recent[0];
    table.recent[0] = {handle, object};
  }
  return object->kind == kind ? object : nullptr;
}

void RemoveObject(int32_t handle) {
  Table& table = TheTable();
  table.objects.erase(handle);
  for (auto& entry : table.recent) {
    if (entry.first == handle) entry = {0, nullptr};
  }
}

Object* FindSurface(HDC handle) { return Find(handle, Object::Kind::kSurface); }

// The new object's handle, or 0 when the handles or the memory run out.
int32_t AddObject(Object&& object) {
  Table& table = TheTable();
  if (table.next_handle == INT32_MAX) return 0;
  try {
    table.objects.emplace(table.next_handle, std::move(object));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return table.next_handle++;
}

bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// A black picture, or nothing when the memory cannot be had.
std::optional<Picture> BlackPicture(int width, int height) {
  Picture picture{width, height, {}};
  try {
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return picture;
}

Rect Bounds(const Picture& picture) { return {0, 0, picture.width, picture.height}; }

// Every change to a surface's pixels passes through here.
void NoteWrite(Object& surface, const Rect& r) {
  surface.synced_from = 0;
  if (surface.tracking) surface.damage.Add(r, Bounds(surface.picture));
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
                              const Picture& dest, const Picture* src) {
  int64_t left = x, top = y, src_left = sx, src_top = sy, w = width, h = height;
  // Move the origin right and down until it lies inside both pictures.
  int64_t shift_x = std::max<int64_t>({0, -left, src ? -src_left : 0});
  int64_t shift_y = std::max<int64_t>({0, -top, src ? -src_top : 0});
  left += shift_x;
  src_left += shift_x;
  w -= shift_x;
  top += shift_y;
  src_top += shift_y;
  h -= shift_y;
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

std::optional<blit::Op> OpFor(uint32_t rop) {
  switch (rop) {
    case SRCCOPY:
      return blit::Op::kCopy;
    case SRCAND:
      return blit::Op::kAnd;
    case SRCPAINT:
      return blit::Op::kOr;
    case BLACKNESS:
      return blit::Op::kBlack;
    default:
      return std::nullopt;
  }
}

uint32_t* PixelAt(Picture& picture, int x, int y) {
  return picture.pixels.data() + static_cast<ptrdiff_t>(y) * picture.width + x;
}

// The rows an already clipped rectangle covers in both pictures.
blit::Area AreaFor(Object& dest, const Placement& p, Object* src) {
  blit::Area area;
  area.dest = PixelAt(dest.picture, p.dest.x, p.dest.y);
  area.dest_stride = dest.picture.width;
  if (src != nullptr) {
    area.src = PixelAt(src->picture, p.sx, p.sy);
    area.src_stride = src->picture.width;
    area.same_buffer = src == &dest;
  }
  area.width = p.dest.width;
  area.height = p.dest.height;
  return area;
}

void Run(blit::Op op, const blit::Area& area) {
  if (TheTable().plain_blit) {
    blit::RunPlain(op, area);
  } else {
    blit::RunFast(op, area);
  }
}

// A copy that fills one whole surface from the top-left of another at least
// as large: the copy made once a frame from the drawing buffer into the
// window image (a buffer picture larger than the screen is larger than it).
bool IsWholeCopy(blit::Op op, const Object& dest, const Placement& p, const Object& src) {
  return op == blit::Op::kCopy && &src != &dest && p.dest == Bounds(dest.picture) && p.sx == 0 &&
         p.sy == 0 && src.picture.width >= dest.picture.width &&
         src.picture.height >= dest.picture.height;
}

// The part of r inside the picture, or an empty rectangle.
Rect ClipTo(const Rect& r, const Rect& bounds) {
  const int left = std::max(r.x, bounds.x), top = std::max(r.y, bounds.y);
  const int right = std::min(r.x + r.width, bounds.x + bounds.width);
  const int bottom = std::min(r.y + r.height, bounds.y + bounds.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// When the destination still holds what the previous whole copy from this
// source put there, only the source's rectangles written since then differ,
// and only those are copied.
void CopyWhole(HDC dest_handle, Object& dest, HDC src_handle, Object& src) {
  const bool only_damage = dest.tracking && src.tracking && dest.synced_from == src_handle &&
                           src.damage_since_copy_into == dest_handle && !src.damage.whole();
  if (only_damage) {
    for (const Rect& written : src.damage.rects()) {
      const Rect r = ClipTo(written, Bounds(dest.picture));
      if (r.width == 0) continue;
      Run(blit::Op::kCopy, AreaFor(dest, Placement{r, r.x, r.y}, &src));
      NoteWrite(dest, r);
    }
  } else {
    const Rect all = Bounds(dest.picture);
    Run(blit::Op::kCopy, AreaFor(dest, Placement{all, 0, 0}, &src));
    NoteWrite(dest, all);
  }
  if (src.tracking) {
    src.damage.Clear();
    src.damage_since_copy_into = dest_handle;
  }
  dest.synced_from = src_handle;
}

HDC NewSurface(int width, int height) {
  if (!ValidSize(width, height)) return 0;
  std::optional<Picture> picture = BlackPicture(width, height);
  if (!picture) return 0;
  Object surface;
  surface.kind = Object::Kind::kSurface;
  surface.picture = std::move(*picture);
  return AddObject(std::move(surface));
}

}  // namespace

HDC CreateCompatibleDC(HDC /*reference*/) { return NewSurface(1, 1); }

HDC CreateSurface(int width, int height) { return NewSurface(width, height); }

HBITMAP CreateBitmapFromPixels(int width, int height, PixelBuffer pixels) {
  if (!ValidSize(width, height) || pixels.size() != static_cast<size_t>(width) * height) return 0;
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  Object bitmap;
  bitmap.kind = Object::Kind::kBitmap;
  bitmap.picture = Picture{width, height, std::move(pixels)};
  return AddObject(std::move(bitmap));
}

// The picture moves into the surface, which owns it from then on; the bitmap
// is left empty, so selecting it a second time finds nothing to give.
HBITMAP SelectObject(HDC surface, HBITMAP bitmap) {
  Object* target = FindSurface(surface);
  Object* source = Find(bitmap, Object::Kind::kBitmap);
  if (target == nullptr || source == nullptr || source->picture.pixels.empty()) return 0;
  target->picture = std::exchange(source->picture, Picture{});
  NoteWrite(*target, Bounds(target->picture));
  return bitmap;
}

bool DeleteObject(HBITMAP bitmap) {
  if (Find(bitmap, Object::Kind::kBitmap) == nullptr) return false;
  RemoveObject(bitmap);
  return true;
}

bool DeleteDC(HDC surface) {
  if (FindSurface(surface) == nullptr) return false;
  RemoveObject(surface);
  for (auto& [handle, object] : TheTable().objects) {
    if (object.synced_from == surface) object.synced_from = 0;
    if (object.damage_since_copy_into == surface) object.damage_since_copy_into = 0;
  }
  return true;
}

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, uint32_t rop) {
  Object* target = FindSurface(dest);
  std::optional<blit::Op> op = OpFor(rop);
  if (target == nullptr || !op) return false;
  Object* source = nullptr;
  if (*op != blit::Op::kBlack) {
    source = FindSurface(src);
    if (source == nullptr) return false;
  }
  std::optional<Placement> p =
      Clip(x, y, width, height, sx, sy, target->picture, source ? &source->picture : nullptr);
  if (!p) return true;
  if (source != nullptr && IsWholeCopy(*op, *target, *p, *source)) {
    CopyWhole(dest, *target, src, *source);
    return true;
  }
  Run(*op, AreaFor(*target, *p, source));
  NoteWrite(*target, p->dest);
  return true;
}

Rect SurfaceRect(HDC surface) {
  const Object* s = FindSurface(surface);
  return s ? Bounds(s->picture) : Rect{};
}

uint32_t GetPixel(HDC surface, int x, int y) {
  Object* s = FindSurface(surface);
  if (s == nullptr || x < 0 || y < 0 || x >= s->picture.width || y >= s->picture.height) {
    return 0xFFFFFFFF;
  }
  return *PixelAt(s->picture, x, y);
}

void SetPixel(HDC surface, int x, int y, uint32_t colour) {
  Object* s = FindSurface(surface);
  if (s == nullptr || x < 0 || y < 0 || x >= s->picture.width || y >= s->picture.height) return;
  *PixelAt(s->picture, x, y) = colour & 0x00FFFFFF;
  NoteWrite(*s, {x, y, 1, 1});
}

// The caller may write anywhere, so the whole surface counts as written.
uint32_t* SurfaceBits(HDC surface) {
  Object* s = FindSurface(surface);
  if (s == nullptr) return nullptr;
  NoteWrite(*s, Bounds(s->picture));
  return s->picture.pixels.data();
}

const uint32_t* SurfaceBits(HDC surface, int* width, int* height) {
  const Object* s = FindSurface(surface);
  if (width) *width = s ? s->picture.width : 0;
  if (height) *height = s ? s->picture.height : 0;
  return s ? s->picture.pixels.data() : nullptr;
}

void UsePlainBlit(bool plain) { TheTable().plain_blit = plain; }

// A surface starts tracking with everything damaged, since nobody has seen
// its pixels yet. Switching off forgets the list, and with it the claim that
// the list holds every write since the last whole copy.
void TrackDamage(HDC surface, bool on) {
  Object* s = FindSurface(surface);
  if (s == nullptr || s->tracking == on) return;
  s->tracking = on;
  s->damage_since_copy_into = 0;
  if (on) {
    s->damage.MarkWhole();
  } else {
    s->damage.Clear();
  }
}

// Taking the list empties it, so it no longer covers the writes since the
// last whole copy out of this surface; the next such copy copies everything.
std::vector<Rect> TakeDamage(HDC surface) {
  Object* s = FindSurface(surface);
  if (s == nullptr || !s->tracking) return {};
  std::vector<Rect> taken =
      s->damage.whole() ? std::vector<Rect>{Bounds(s->picture)} : s->damage.rects();
  s->damage.Clear();
  s->damage_since_copy_into = 0;
  return taken;
}

}  // namespace vx::platform
