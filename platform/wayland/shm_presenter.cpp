#include "platform/wayland/shm_presenter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace vx::platform {

namespace {

// More than three would only hide a compositor that never lets go.
constexpr size_t kMaxBuffers = 3;

}  // namespace

std::shared_ptr<SharedMemory> SharedMemory::Make(size_t bytes) {
  auto memory = std::make_shared<SharedMemory>();
  memory->fd = ::memfd_create("vexlar-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (memory->fd < 0 || ::ftruncate(memory->fd, static_cast<off_t>(bytes)) != 0) return nullptr;
  void* bits = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory->fd, 0);
  if (bits == MAP_FAILED) return nullptr;
  memory->bits = bits;
  memory->bytes = bytes;
  // The compositor may rely on the size staying as it is.
  ::fcntl(memory->fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  // The pages are made at once, in one call, rather than one trap at a time
  // when the first frame is drawn into them.
  ::madvise(bits, bytes, MADV_POPULATE_WRITE);
  return memory;
}

SharedMemory::~SharedMemory() {
  if (bits != nullptr) ::munmap(bits, bytes);
  if (fd >= 0) ::close(fd);
}

Surface SharedFrames::Make(int width, int height) {
  if (width <= 0 || height <= 0 || width > Surface::kMaxSide || height > Surface::kMaxSide) {
    return {};
  }
  std::shared_ptr<SharedMemory> memory =
      SharedMemory::Make(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (!memory) return {};
  std::erase_if(made_, [](const auto& entry) { return entry.second.expired(); });
  made_[memory->bits] = memory;
  auto* bits = static_cast<uint32_t*>(memory->bits);
  return Surface::Adopt(width, height, bits, std::move(memory));
}

std::shared_ptr<SharedMemory> SharedFrames::Find(const Surface& image) const {
  auto found = made_.find(image.Bits());
  if (found == made_.end()) return nullptr;
  std::shared_ptr<SharedMemory> memory = found->second.lock();
  const size_t bytes = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4;
  return memory && memory->bytes == bytes ? memory : nullptr;
}

ShmPresenter::ShmPresenter(wl_display* connection, wl_shm* shm,
                           std::shared_ptr<const SharedFrames> frames)
    : connection_(connection), shm_(shm), frames_(std::move(frames)) {}

ShmPresenter::~ShmPresenter() {
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
  for (auto& buffer : buffers_) Drop(*buffer);
}

void ShmPresenter::FrameDone(void* data, wl_callback* callback, uint32_t) {
  auto& self = *static_cast<ShmPresenter*>(data);
  wl_callback_destroy(callback);
  self.frameCallback_ = nullptr;
  const Pending held = std::exchange(self.pending_, {});
  if (held.image != nullptr && !held.image->Empty()) self.Commit(held.target, *held.image, held.whole);
}

void ShmPresenter::Drop(Buffer& buffer) {
  if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
  buffer.buffer = nullptr;
}

void ShmPresenter::Released(void* data, wl_buffer*) {
  auto* released = static_cast<Buffer*>(data);
  released->busy = false;
  ShmPresenter& self = *released->presenter;
  Surface* image = std::exchange(self.waiting_, nullptr);
  if (image == nullptr || image->Empty()) return;
  // The frame moves on before the scene draws the next one into it.
  Buffer* holding = self.Holding(*image);
  if (holding != nullptr && holding != released && released->width == image->Width() &&
      released->height == image->Height()) {
    self.MoveInto(*image, *holding, *released);
  }
}

ShmPresenter::Buffer* ShmPresenter::Allocate(int width, int height,
                                             std::shared_ptr<SharedMemory> memory) {
  const size_t bytes = static_cast<size_t>(width) * 4 * static_cast<size_t>(height);
  if (!memory) memory = SharedMemory::Make(bytes);
  if (!memory) return nullptr;
  auto buffer = std::make_unique<Buffer>();
  buffer->presenter = this;
  buffer->memory = std::move(memory);
  buffer->width = width;
  buffer->height = height;
  Wrap(*buffer);
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
}

void ShmPresenter::Wrap(Buffer& buffer) {
  const int width = shownWidth_ > 0 ? std::min(shownWidth_, buffer.width) : buffer.width;
  const int height = shownHeight_ > 0 ? std::min(shownHeight_, buffer.height) : buffer.height;
  if (buffer.buffer != nullptr && buffer.shownWidth == width && buffer.shownHeight == height) return;
  Drop(buffer);
  const size_t stride = static_cast<size_t>(buffer.width) * 4;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, buffer.memory->fd,
                                         static_cast<int32_t>(stride * buffer.height));
  // XRGB8888 words are the surfaces' own 0x00RRGGBB pixels; the rows are
  // the whole surface's, of which the top-left part is shown.
  buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                            WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  buffer.shownWidth = width;
  buffer.shownHeight = height;
  static const wl_buffer_listener kListener{Released};
  wl_buffer_add_listener(buffer.buffer, &kListener, &buffer);
}

bool ShmPresenter::MakeRoom(int width, int height) {
  if (buffers_.size() < kMaxBuffers) return true;
  auto old = std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& b) {
    return !b->busy && (b->width != width || b->height != height);
  });
  if (old == buffers_.end()) return false;
  Drop(**old);
  buffers_.erase(old);
  return true;
}

ShmPresenter::Buffer* ShmPresenter::Holding(const Surface& image) {
  for (auto& buffer : buffers_) {
    if (buffer->memory->bits == image.Bits() && buffer->width == image.Width() &&
        buffer->height == image.Height()) {
      return buffer.get();
    }
  }
  return nullptr;
}

ShmPresenter::Buffer* ShmPresenter::Free(int width, int height, size_t most) {
  for (auto& buffer : buffers_) {
    if (!buffer->busy && buffer->width == width && buffer->height == height) return buffer.get();
  }
  size_t ofSize = 0;
  for (auto& buffer : buffers_) ofSize += buffer->width == width && buffer->height == height;
  if (ofSize >= most || !MakeRoom(width, height)) return nullptr;
  return Allocate(width, height);
}

void ShmPresenter::MoveInto(Surface& image, Buffer& from, Buffer& to) {
  auto* target = static_cast<uint32_t*>(to.memory->bits);
  const auto* source = static_cast<const uint32_t*>(from.memory->bits);
  const std::vector<Rect> rects = to.wholeStale ? std::vector<Rect>{image.Bounds()} : to.stale;
  for (const Rect& wanted : rects) {
    const Rect r = Intersect(wanted, image.Bounds());
    for (int row = r.y; row < r.y + r.height; ++row) {
      const size_t at = static_cast<size_t>(row) * image.Width() + r.x;
      std::memcpy(target + at, source + at, static_cast<size_t>(r.width) * 4);
    }
  }
  to.wholeStale = false;
  to.stale.clear();
  const bool tracking = image.Tracking();
  image = Surface::Adopt(image.Width(), image.Height(), target, to.memory);
  image.TrackDamage(tracking);
  // Everything up to now is in the buffer: what the scene draws next is the
  // next frame's damage.
  image.TakeDamage();
}

bool ShmPresenter::Present(wl_surface* target, Surface& image, bool whole, bool still) {
  if (image.Empty()) return false;
  still_ = still;
  // A new picture (the scene after the cover) goes at once: only frames of
  // the same one wait, so a stalled compositor gets one commit at most.
  if (frameCallback_ != nullptr && &image == shown_) {
    // Drawn into while it waits: its damage adds up until it goes out.
    pending_ = {target, &image, whole || (pending_.image == &image && pending_.whole)};
    return true;
  }
  return Commit(target, image, whole);
}

bool ShmPresenter::Commit(wl_surface* target, Surface& image, bool whole) {
  waiting_ = nullptr;
  Buffer* current = Holding(image);
  if (current == nullptr && frames_ != nullptr) {
    // A surface made in memory of its own is shown where it is.
    if (std::shared_ptr<SharedMemory> own = frames_->Find(image);
        own && MakeRoom(image.Width(), image.Height())) {
      current = Allocate(image.Width(), image.Height(), std::move(own));
      if (current != nullptr) whole = true;
    }
  }
  if (current == nullptr) {
    // The first frame, or one of a new size: the surface moves into shared
    // memory once.
    Buffer* fresh = Free(image.Width(), image.Height(), kMaxBuffers);
    if (fresh == nullptr) return false;
    std::memcpy(fresh->memory->bits, image.Bits(), fresh->memory->bytes);
    const bool tracking = image.Tracking();
    image = Surface::Adopt(image.Width(), image.Height(),
                           static_cast<uint32_t*>(fresh->memory->bits), fresh->memory);
    image.TrackDamage(tracking);
    current = fresh;
    whole = true;
  }
  const bool drawnWhileHeld = current->busy;
  std::vector<Rect> damage = image.TakeDamage();
  if (whole) damage = {image.Bounds()};
  const int shownWidth = current->shownWidth, shownHeight = current->shownHeight;
  Wrap(*current);
  const Rect shown{0, 0, current->shownWidth, current->shownHeight};
  if (shownWidth != shown.width || shownHeight != shown.height) damage = {shown};
  wl_surface_attach(target, current->buffer, 0, 0);
  for (const Rect& wanted : damage) {
    const Rect r = Intersect(wanted, shown);
    if (r.width > 0 && r.height > 0) wl_surface_damage_buffer(target, r.x, r.y, r.width, r.height);
  }
  if (frameCallback_ != nullptr) wl_callback_destroy(frameCallback_);
  pending_ = {};
  shown_ = &image;
  frameCallback_ = wl_surface_frame(target);
  static const wl_callback_listener kFrame{FrameDone};
  wl_callback_add_listener(frameCallback_, &kFrame, this);
  wl_surface_commit(target);
  current->busy = true;
  // The frame goes out before the next one is prepared.
  wl_display_flush(connection_);
  for (auto& other : buffers_) {
    if (other.get() == current || other->wholeStale) continue;
    if (whole || other->stale.size() > 64) {
      other->wholeStale = true;
      other->stale.clear();
    } else {
      other->stale.insert(other->stale.end(), damage.begin(), damage.end());
    }
  }
  // The next frame is drawn where the compositor no longer looks: in a
  // buffer it has let go of, a second one made now, or the one it lets go
  // of next. A third is made only where it held the frame's buffer through
  // the whole frame (the frame was drawn in it again); should all three be
  // held, the frame is drawn where it is, as such a compositor shows
  // nothing new anyway.
  // A picture nobody draws into again (the cover's black) stays where it
  // is; its buffer is the one the scene's next frame moves into.
  if (still_) return true;
  const size_t most = drawnWhileHeld ? kMaxBuffers : 2;
  if (Buffer* next = Free(image.Width(), image.Height(), most);
      next != nullptr && next != current) {
    MoveInto(image, *current, *next);
  } else {
    waiting_ = &image;
  }
  return true;
}

}  // namespace vx::platform
