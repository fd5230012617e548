// Puts a surface's rectangles straight into an X window: through memory
// shared with the X server when it offers that (nothing is copied on our
// side), else through the connection. The saver's windows use it, and so
// does a window another program gives us to draw in.
#pragma once

#include <xcb/xcb.h>

#include <vector>

#include "platform/surface.h"

namespace vx::platform {

class Presenter {
 public:
  // For the window, on the display's connection.
  Presenter(xcb_connection_t* connection, xcb_window_t window);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Whether the window's pixels have our format (24 or 32 bits a pixel,
  // true colour); nothing can be put into any other window.
  bool Usable() const { return usable_; }

  // Makes the surface shareable with the X server, the first time it is
  // presented: its pixels move (once) into shared memory, keeping their
  // values and the surface's damage record.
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
  bool shm_ = false;
  // The shared segment the current surface lives in, and which one it is.
  uint32_t segment_ = 0;
  const uint32_t* sharedBits_ = nullptr;
};

}  // namespace vx::platform
