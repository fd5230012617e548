/*
 * Gets a 32-bit picture onto an X window by the cheapest route the window and the server permit. A
 * presenter first works out the window's pixel layout; if that is usable, it may move a surface
 * into memory the server has attached, and then sends requested rectangles. Each rectangle goes by
 * reference to a shared segment, by conversion into a second shared buffer, or as bytes in the
 * requests themselves. The routes meet in a map from a pixel block's start address to its segment
 * id, which entries leave when the last owner of the memory goes.
 */
#include "platform/x11/presenter.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vx::platform {

namespace {

// xcb hands out replies in malloc'd memory that the caller must free, so the deleter is free and
// not delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

bool ServerHasShm(xcb_connection_t* c) {
  // This pointer belongs to xcb's own cache, so unlike the replies it is not wrapped for freeing.
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (extension == nullptr || !extension->present) return false;
  Reply<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr), &free);
  return version != nullptr;
}

// The 8-bit channel's values placed in the bits of a mask; false when the
// mask is no single run of bits.
bool FillChannel(uint32_t mask, std::array<uint32_t, 256>& table) {
  // The zero test must come first, because __builtin_ctz is undefined for 0.
  if (mask == 0) return false;
  const int shift = __builtin_ctz(mask);
  const uint32_t top = mask >> shift;
  // A single run shifted down has the form 2^n - 1, which shares no bit with its successor. Mask
  // 0xFF0000 gives 255 & 256 = 0 and passes; mask 0xB gives 11 & 12 = 8 and is turned down. For a
  // ten-bit channel with mask 0x3FF00000, shift is 20 and top 1023, so 128 becomes (130944 + 127)
  // / 255 = 514, placed at bit 20.
  if ((top & (top + 1)) != 0) return false;
  // Rounded to the nearest of the channel's levels: 255 is its highest,
  // 0 its lowest.
  for (uint32_t v = 0; v < 256; ++v) table[v] = (v * top + 127) / 255 << shift;
  return true;
}

}  // namespace

// Joins two parts of the connection setup: the pixmap formats give the bits per pixel for the
// depth, the visual gives the class and colour masks. The first check that fails leaves its reason
// in why_, and a format with a reason is not usable.
PixelFormat PixelFormat::Of(xcb_connection_t* c, xcb_visualid_t visual, uint8_t depth) {
  PixelFormat format;
  const xcb_setup_t* setup = xcb_get_setup(c);
  int bitsPerPixel = 0;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == depth) bitsPerPixel = it.data->bits_per_pixel;
  }
  const xcb_visualtype_t* type = nullptr;
  // The break further in leaves only the innermost loop; the tests on type end the two outer ones.
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem && type == nullptr;
       xcb_screen_next(&screen)) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem && type == nullptr;
         xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == visual) {
          type = v.data;
          break;
        }
      }
    }
  }
  const std::string colours = std::to_string(depth) + "-bit colour";
  // This case stands first because the following ones read through type.
  if (type == nullptr) {
    format.why_ = "pixels of a kind the server does not tell";
  } else if (depth < 24 || type->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
    format.why_ = colours +
                  (type->_class == XCB_VISUAL_CLASS_TRUE_COLOR ? "" : " through a colour map") +
                  "; true colour of 24 bits or more is needed";
  } else if (bitsPerPixel != 32) {
    format.why_ = colours + " in " + std::to_string(bitsPerPixel) +
                  "-bit pixels; the saver draws only into 32-bit pixels";
  } else if (!FillChannel(type->red_mask, format.red_) ||
             !FillChannel(type->green_mask, format.green_) ||
             !FillChannel(type->blue_mask, format.blue_)) {
    format.why_ = colours + " whose colour masks the saver cannot use";
  } else {
    // why_ starts out non-empty, so clearing it here is what makes Usable() true.
    format.why_.clear();
    const uint16_t one = 1;
    const bool littleEndian = *reinterpret_cast<const uint8_t*>(&one) == 1;
    // Swapping is needed when exactly one side is little-endian: 0x00112233 then goes out as
    // 0x33221100.
    format.swap_ = littleEndian != (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
    format.native_ = !format.swap_ && type->red_mask == 0xFF0000 && type->green_mask == 0x00FF00 &&
                     type->blue_mask == 0x0000FF;
  }
  return format;
}

// A shared segment, attached here and at the X server, freed when the last
// surface that lives in it goes.
struct Segment {
  // Weak, because a surface may keep its segment after the SharedSegments object is gone; there is
  // then no map entry left to erase.
  std::weak_ptr<SharedSegments> owner;
  xcb_connection_t* c = nullptr;
  uint32_t id = 0;
  void* memory = nullptr;
  ~Segment() {
    if (auto segments = owner.lock()) segments->segments_.erase(static_cast<uint32_t*>(memory));
    // c is set only once the server has attached, so a segment whose attach failed is just
    // unmapped here. The pointer does not keep the connection open: it must outlive the last
    // surface.
    if (c != nullptr && !xcb_connection_has_error(c)) {
      xcb_shm_detach(c, id);
      xcb_flush(c);
    }
    if (memory != nullptr) ::shmdt(memory);
  }
};

std::shared_ptr<SharedSegments> SharedSegments::For(xcb_connection_t* connection) {
  if (connection == nullptr || xcb_connection_has_error(connection) || !ServerHasShm(connection)) {
    return nullptr;
  }
  // The constructor is private, which rules out make_shared. The object must live in a shared_ptr
  // for weak_from_this() to give segments their owner.
  return std::shared_ptr<SharedSegments>(new SharedSegments(connection));
}

SharedSegments::Pixels SharedSegments::MakePixels(int width, int height) {
  if (refused_ || width <= 0 || height <= 0 || width > Surface::kMaxSide ||
      height > Surface::kMaxSide) {
    return {};
  }
  // The cast makes the whole product size_t, so large sides do not overflow int.
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return {};
  void* memory = ::shmat(id, nullptr, 0);
  // shmat reports failure as -1, not as null.
  if (memory == reinterpret_cast<void*>(-1)) {
    ::shmctl(id, IPC_RMID, nullptr);
    return {};
  }
  // The pages are made at once, in one call, rather than one trap at a time
  // when the first frame is drawn into them: a good part of a start's time.
  ::madvise(memory, bytes, MADV_POPULATE_WRITE);
  auto segment = std::make_shared<Segment>();
  segment->memory = memory;
  segment->id = xcb_generate_id(c_);
  // The checked request waits for the server's answer, so a refusal is known before any pixels
  // rely on the segment. The final 1 attaches it read-only on the server's side.
  std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
      xcb_request_check(c_, xcb_shm_attach_checked(c_, segment->id, static_cast<uint32_t>(id), 1)),
      &free);
  // Marked for removal at once: the kernel frees it when both sides have
  // let go, however this process ends.
  ::shmctl(id, IPC_RMID, nullptr);
  if (error) {
    // A server that cannot reach our memory (another machine's) shares none.
    refused_ = true;
    std::fprintf(stderr, "vexlar: the X server shares no memory with this machine; "
                         "pictures go through the connection\n");
    return {};
  }
  segment->c = c_;
  segment->owner = weak_from_this();
  auto* bits = static_cast<uint32_t*>(memory);
  // The key is the address of the first pixel, so Find() knows a block by its start and not by an
  // address inside it.
  segments_[bits] = segment->id;
  // A fresh segment reads as zeros: black.
  return {bits, segment->id, std::move(segment)};
}

Surface SharedSegments::Make(int width, int height) {
  Pixels pixels = MakePixels(width, height);
  if (pixels.bits == nullptr) return {};
  return Surface::Adopt(width, height, pixels.bits, std::move(pixels.owner));
}

uint32_t SharedSegments::Find(const uint32_t* bits) const {
  auto found = segments_.find(bits);
  return found == segments_.end() ? 0 : found->second;
}

Presenter::Presenter(xcb_connection_t* connection, xcb_window_t window,
                     std::shared_ptr<SharedSegments> segments)
    : c_(connection), window_(window), segments_(std::move(segments)) {
  // Each early return leaves gc_ at 0 and format_ with a reason, so Usable() is false and Put()
  // does nothing.
  if (c_ == nullptr || xcb_connection_has_error(c_)) return;
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr), &free);
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr), &free);
  if (!geometry || !attributes) return;
  depth_ = geometry->depth;
  format_ = PixelFormat::Of(c_, attributes->visual, depth_);
  if (!format_.Usable()) return;
  gc_ = xcb_generate_id(c_);
  const uint32_t values[] = {0, 0};  // black foreground, no exposure events
  xcb_create_gc(c_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
}

Presenter::~Presenter() {
  // gc_ is tested first: it is non-zero only when the connection was good at construction, so a
  // null c_ is not passed on.
  if (gc_ != 0 && !xcb_connection_has_error(c_)) xcb_free_gc(c_, gc_);
}

void Presenter::Adopt(Surface& image) {
  // Pixels that are converted on their way are never shown from where they
  // are: they stay.
  if (!Usable() || !format_.Native() || !segments_ || image.Empty() ||
      segments_->Find(image.Bits()) != 0)
    return;
  Surface shared = segments_->Make(image.Width(), image.Height());
  if (shared.Empty()) return;
  BitBlt(shared, 0, 0, image.Width(), image.Height(), image, 0, 0, SRCCOPY);
  shared.TakeDamage();
  // Tracking starts afresh with all of it damaged: whatever was pending is
  // in there.
  const bool tracking = image.Tracking();
  // The picture's pixels now have another address, so a Bits() pointer taken before this call must
  // be fetched again.
  image = std::move(shared);
  image.TrackDamage(tracking);
}

void Presenter::Put(const Surface& image, const std::vector<Rect>& rects) {
  if (!Usable()) return;
  for (const Rect& wanted : rects) {
    const Rect r = image.Empty() ? Rect{} : Intersect(wanted, image.Bounds());
    if (r.width > 0) {
      const uint32_t segment = segments_ ? segments_->Find(image.Bits()) : 0;
      if (!format_.Native()) {
        PutConverted(image, r);
      } else if (segment != 0) {
        PutShared(image.Width(), image.Height(), segment, r);
      } else {
        PutThroughConnection(image, r);
      }
    }
    // What lies beyond the picture shows black, as the window's own
    // background would.
    if (r.width != wanted.width || r.height != wanted.height) {
      // For a 100 by 80 picture and a wanted rectangle at 90,70 of 30 by 30, right is 100,70 of 20
      // by 30 and below is 90,80 of 30 by 20. Their shared corner is filled twice, with the same
      // black.
      const Rect bounds = image.Bounds();
      const Rect right{bounds.width, wanted.y, wanted.x + wanted.width - bounds.width, wanted.height};
      const Rect below{wanted.x, bounds.height, wanted.width, wanted.y + wanted.height - bounds.height};
      if (right.width > 0) FillBlack(right);
      if (below.height > 0) FillBlack(below);
      if (image.Empty()) FillBlack(wanted);
    }
  }
  // xcb queues requests; the flush sends the whole batch together after the last rectangle.
  xcb_flush(c_);
}

// The full picture size tells the server how long a row is in the segment, and the rectangle picks
// its part. Source and target positions are the same. The server reads the memory when it handles
// the request, not when this returns.
void Presenter::PutShared(int width, int height, uint32_t segment, const Rect& r) {
  xcb_shm_put_image(c_, window_, gc_, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                    static_cast<uint16_t>(r.x), static_cast<uint16_t>(r.y),
                    static_cast<uint16_t>(r.width), static_cast<uint16_t>(r.height),
                    static_cast<int16_t>(r.x), static_cast<int16_t>(r.y), depth_,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
}

void Presenter::PutConverted(const Surface& image, const Rect& r) {
  if (segments_ && (convertedWidth_ != image.Width() || convertedHeight_ != image.Height())) {
    converted_ = segments_->MakePixels(image.Width(), image.Height());
    // The size is noted even when no memory was had, so the attempt is not repeated for each
    // rectangle, only when the picture's size changes.
    convertedWidth_ = image.Width();
    convertedHeight_ = image.Height();
  }
  if (converted_.bits == nullptr) {
    PutThroughConnection(image, r);
    return;
  }
  // The converted pixels stand where they stand in the picture, so that
  // the same request puts them.
  for (int y = r.y; y < r.y + r.height; ++y) {
    const size_t row = static_cast<size_t>(y) * image.Width();
    for (int x = r.x; x < r.x + r.width; ++x) {
      converted_.bits[row + x] = format_.Convert(image.Bits()[row + x]);
    }
  }
  PutShared(image.Width(), image.Height(), converted_.segment, r);
}

// Expects a non-empty rectangle inside the picture, as Put() passes: a width of 0 would divide by
// zero below.
void Presenter::PutThroughConnection(const Surface& image, const Rect& r) {
  // A request holds at most the server's maximum length; larger rectangles
  // go in bands of whole rows.
  const uint32_t maxBytes = std::max<uint32_t>(xcb_get_maximum_request_length(c_) * 4, 65536) - 64;
  const int rowBytes = r.width * 4;
  // At least one row, or the loop would not advance.
  const int bandRows = std::max(1, static_cast<int>(maxBytes / static_cast<uint32_t>(rowBytes)));
  std::vector<uint32_t> band;
  for (int top = r.y; top < r.y + r.height; top += bandRows) {
    const int rows = std::min(bandRows, r.y + r.height - top);
    // The request has no field for a row stride, so rows are packed to the rectangle's width, not
    // the picture's.
    band.resize(static_cast<size_t>(r.width) * rows);
    for (int row = 0; row < rows; ++row) {
      uint32_t* out = band.data() + static_cast<size_t>(row) * r.width;
      const uint32_t* in = image.Bits() + static_cast<size_t>(top + row) * image.Width() + r.x;
      if (format_.Native()) {
        std::memcpy(out, in, static_cast<size_t>(rowBytes));
      } else {
        for (int x = 0; x < r.width; ++x) out[x] = format_.Convert(in[x]);
      }
    }
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(r.width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(r.x),
                  static_cast<int16_t>(top), 0, depth_, static_cast<uint32_t>(band.size() * 4),
                  reinterpret_cast<const uint8_t*>(band.data()));
  }
}

// Relies on the context's foreground of 0, which is black in true colour whatever the masks or
// byte order.
void Presenter::FillBlack(const Rect& r) {
  const xcb_rectangle_t rect{static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                             static_cast<uint16_t>(r.width), static_cast<uint16_t>(r.height)};
  xcb_poly_fill_rectangle(c_, window_, gc_, 1, &rect);
}

}  // namespace vx::platform
