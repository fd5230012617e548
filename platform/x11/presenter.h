// Puts a surface's rectangles straight into an X window: through memory
// shared with the X server when it offers that (nothing is copied on our
// side), else through the connection. The saver's windows use it, and so
// does a window another program gives us to draw in.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/surface.h"

namespace vx::platform {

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

  // Whether the window's pixels have our format (24 or 32 bits a pixel,
  // true colour); nothing can be put into any other window.
  bool Usable() const { return usable_; }

  // Makes the surface shareable with the X server, the first time it is
  // presented: unless they are there already, its pixels move (once) into
  // shared memory, keeping their values and the surface's damage record.
  void Adopt(Surface& image);

  // Puts the rectangles of the surface, clipped to it, at the same place in
  // the window. Rectangles beyond the surface are filled black.
  void Put(const Surface& image, const std::vector<Rect>& rects);

 private:
  void PutThroughConnection(const Surface& image, const Rect& r);
  void FillBlack(const Rect& r);

  xcb_connection_t* c_;
  xcb_window_t window_;
  xcb_gcontext_t gc_ = 0;
  uint8_t depth_ = 0;
  bool usable_ = false;
  std::shared_ptr<SharedSegments> segments_;
};

}  // namespace vx::platform
