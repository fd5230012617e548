// Puts a surface's pixels on a Wayland surface through shared memory. The
// scene's own frame lives in one of the buffers the compositor reads: there
// is no second copy of the frame on our side. After each commit the frame
// moves on to the other buffer as soon as the compositor has let go of it
// (at once where it copies what it is given; when the next commit reaches
// it where it reads the buffer until replaced), which first gets the
// rectangles that changed since it was last shown. Two buffers a surface;
// a third only where the compositor held both for a whole frame.
//
// A frame goes out only once the compositor has taken the last one (its
// frame callback came): a frame drawn before that waits, its damage kept,
// and goes out then. A compositor that stalls (stopped, busy) is sent one
// frame and nothing more, so the connection's buffer never fills; it shows
// the latest frame once it goes on.
#pragma once

#include <wayland-client.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/drawing/surface.h"

namespace vx::platform {

// Memory the compositor can be handed (a memfd), mapped here; unmapped and
// closed when neither a buffer nor a surface living in it needs it.
struct SharedMemory {
  // Null when the system gives no more.
  static std::shared_ptr<SharedMemory> Make(size_t bytes);
  ~SharedMemory();
  void* bits = nullptr;
  size_t bytes = 0;
  int fd = -1;
};

// Surfaces made in such memory: a scene's buffer made here is shown without
// its first frame being copied. The display keeps one for its presenters.
class SharedFrames {
 public:
  // A black surface in memory of its own; empty when none can be had.
  Surface Make(int width, int height);
  // The memory a surface made here lives in; null for any other surface.
  std::shared_ptr<SharedMemory> Find(const Surface& image) const;

 private:
  std::map<const void*, std::weak_ptr<SharedMemory>> made_;
};

class ShmPresenter {
 public:
  // `frames`, when given, are the surfaces shown without a first copy.
  ShmPresenter(wl_display* connection, wl_shm* shm,
               std::shared_ptr<const SharedFrames> frames = nullptr);
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  // Attaches the surface's changed rectangles (all of it when `whole`) to
  // the Wayland surface and commits it; the surface's pixels may move to
  // another buffer meanwhile, keeping their values. False when no buffer
  // could be had (out of memory): nothing was shown.
  // `still`: nothing is drawn into the image again (black), so no second
  // buffer is made for it.
  bool Present(wl_surface* target, Surface& image, bool whole, bool still = false);
  // Only the top-left part of that size of each surface is shown (0: all
  // of it): a scene's surface may be larger than its output (a buffer
  // picture larger than the screen), and the compositor must neither
  // scale it nor show more than the scene.
  void ShowOnly(int width, int height) {
    shownWidth_ = width;
    shownHeight_ = height;
  }
  // A frame waits for the compositor to take the last one.
  bool Held() const { return frameCallback_ != nullptr; }

  // How many buffers this presenter holds now; for tests and measurements.
  size_t BufferCount() const { return buffers_.size(); }

 private:
  struct Buffer {
    ShmPresenter* presenter = nullptr;
    wl_buffer* buffer = nullptr;
    std::shared_ptr<SharedMemory> memory;
    int width = 0, height = 0;
    // The part the wl_buffer shows.
    int shownWidth = 0, shownHeight = 0;
    bool busy = false;
    // What changed in the frame since this buffer last held it.
    bool wholeStale = true;
    std::vector<Rect> stale;
  };
  static void Released(void* data, wl_buffer* buffer);
  static void FrameDone(void* data, wl_callback* callback, uint32_t time);
  bool Commit(wl_surface* target, Surface& image, bool whole);
  // A buffer of the size in the memory given, else in new memory.
  Buffer* Allocate(int width, int height, std::shared_ptr<SharedMemory> memory = nullptr);
  // Gives the buffer a wl_buffer of the part shown, anew when that changed.
  void Wrap(Buffer& buffer);
  // Whether another buffer may be made: buffers of a size no longer drawn
  // are let go of first.
  bool MakeRoom(int width, int height);
  Buffer* Holding(const Surface& image);
  // A buffer of the size the compositor does not hold, made when fewer
  // than `most` are there.
  Buffer* Free(int width, int height, size_t most);
  void MoveInto(Surface& image, Buffer& from, Buffer& to);
  void Drop(Buffer& buffer);

  wl_display* connection_;
  wl_shm* shm_;
  std::shared_ptr<const SharedFrames> frames_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  int shownWidth_ = 0, shownHeight_ = 0;
  // The frame last committed, still in the buffer the compositor holds,
  // waiting for another buffer to be released to move on to.
  Surface* waiting_ = nullptr;
  // The last frame's callback, until the compositor has taken that frame;
  // the frame drawn meanwhile, shown when it has.
  wl_callback* frameCallback_ = nullptr;
  // The surface last committed, for telling its next frame from another.
  const Surface* shown_ = nullptr;
  bool still_ = false;
  struct Pending {
    wl_surface* target = nullptr;
    Surface* image = nullptr;
    bool whole = false;
  } pending_;
};

}  // namespace vx::platform
