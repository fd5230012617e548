// Puts a surface's rectangles straight into an X window: through memory
// shared with the X server when it offers that (nothing is copied on our
// side), else through the connection. The saver's windows use it, and so
// does a window another program gives us to draw in.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/surface.h"

namespace vx::platform {

// How a window's pixels are laid out, as its server reports them (the
// visual's colour masks, bits a pixel, byte order), and how our 0x00RRGGBB
// words become them. On most 24- and 32-bit screens they go as they are;
// deeper colour (30 bits, ten a channel) takes each pixel converted.
class PixelFormat {
 public:
  // The format of windows of the visual at the depth.
  static PixelFormat Of(xcb_connection_t* connection, xcb_visualid_t visual, uint8_t depth);

  // Whether our pixels can become the window's: true colour of at least 24
  // bits in 32-bit pixels. Why not, in a few words, when they cannot.
  bool Usable() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  // Whether our words are the window's pixels already.
  bool Native() const { return native_; }
  // The window's pixel for one of ours.
  uint32_t Convert(uint32_t rgb) const {
    const uint32_t pixel = red_[rgb >> 16 & 0xFF] | green_[rgb >> 8 & 0xFF] | blue_[rgb & 0xFF];
    return swap_ ? __builtin_bswap32(pixel) : pixel;
  }

 private:
  std::string why_ = "no pixels the server tells of";
  bool native_ = false;
  bool swap_ = false;  // the server's byte order is not ours
  std::array<uint32_t, 256> red_{}, green_{}, blue_{};
};

// Surfaces whose pixels live in memory shared with the X server, and which
// segment holds each: a surface made here is presented without a copy. The
// display keeps one for its connection; a segment leaves it when the last
// surface in it goes.
class SharedSegments : public std::enable_shared_from_this<SharedSegments> {
 public:
  // Null when the server shares no memory with this connection.
  static std::shared_ptr<SharedSegments> For(xcb_connection_t* connection);

  // A black surface in a new segment; empty when none can be had (the
  // server cannot reach our memory, the system has no more to give).
  Surface Make(int width, int height);
  // The same memory for pixels only the server reads (a picture converted
  // to the window's format): bits null when none can be had.
  struct Pixels {
    uint32_t* bits = nullptr;
    uint32_t segment = 0;
    std::shared_ptr<void> owner;  // the segment goes with the last owner
  };
  Pixels MakePixels(int width, int height);
  // The segment the pixels begin, 0 when they are not in one of ours.
  uint32_t Find(const uint32_t* bits) const;

 private:
  friend struct Segment;
  explicit SharedSegments(xcb_connection_t* connection) : c_(connection) {}
  xcb_connection_t* c_;
  bool refused_ = false;
  std::map<const uint32_t*, uint32_t> segments_;
};

class Presenter {
 public:
  // For the window, on the display's connection; without segments the
  // pixels go through the connection.
  Presenter(xcb_connection_t* connection, xcb_window_t window,
            std::shared_ptr<SharedSegments> segments);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Whether our pixels can be put into the window (see PixelFormat);
  // nothing can be put into any other window.
  bool Usable() const { return format_.Usable(); }
  const PixelFormat& Format() const { return format_; }

  // Makes the surface shareable with the X server, the first time it is
  // presented: unless they are there already, its pixels move (once) into
  // shared memory, keeping their values and the surface's damage record.
  void Adopt(Surface& image);

  // Puts the rectangles of the surface, clipped to it, at the same place in
  // the window. Rectangles beyond the surface are filled black.
  void Put(const Surface& image, const std::vector<Rect>& rects);

 private:
  void PutShared(int width, int height, uint32_t segment, const Rect& r);
  void PutConverted(const Surface& image, const Rect& r);
  void PutThroughConnection(const Surface& image, const Rect& r);
  void FillBlack(const Rect& r);

  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_gcontext_t gc_ = 0;
  uint8_t depth_ = 0;
  PixelFormat format_;
  std::shared_ptr<SharedSegments> segments_;
  // Where converted pixels wait in shared memory for the server, at the
  // places they have in the picture.
  SharedSegments::Pixels converted_;
  int convertedWidth_ = 0, convertedHeight_ = 0;
};

}  // namespace vx::platform
