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

// A buffer's memory, mapped here and shared with the compositor; unmapped
// when neither the presenter nor a surface living in it needs it.
struct ShmPresenter::Mapping {
  void* bits = MAP_FAILED;
  size_t bytes = 0;
  ~Mapping() {
    if (bits != MAP_FAILED) ::munmap(bits, bytes);
  }
};

ShmPresenter::ShmPresenter(wl_display* connection, wl_shm* shm)
    : connection_(connection), shm_(shm) {}

ShmPresenter::~ShmPresenter() {
  for (auto& buffer : buffers_) Drop(*buffer);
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

ShmPresenter::Buffer* ShmPresenter::Allocate(int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t bytes = stride * static_cast<size_t>(height);
  const int fd = ::memfd_create("vexlar-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  auto memory = std::make_shared<Mapping>();
  if (::ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
    memory->bits = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    memory->bytes = bytes;
  }
  if (memory->bits == MAP_FAILED) {
    ::close(fd);
    return nullptr;
  }
  // The compositor may rely on the size staying as it is.
  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
  auto buffer = std::make_unique<Buffer>();
  buffer->presenter = this;
  // XRGB8888 words are the surfaces' own 0x00RRGGBB pixels.
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                             WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  ::close(fd);
  buffer->memory = std::move(memory);
  buffer->width = width;
  buffer->height = height;
  static const wl_buffer_listener kListener{Released};
  wl_buffer_add_listener(buffer->buffer, &kListener, buffer.get());
  buffers_.push_back(std::move(buffer));
  return buffers_.back().get();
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
  if (ofSize >= most) return nullptr;
  if (buffers_.size() >= kMaxBuffers) {
    // Buffers of a size no longer drawn are let go of first.
    auto old = std::find_if(buffers_.begin(), buffers_.end(), [&](const auto& b) {
      return !b->busy && (b->width != width || b->height != height);
    });
    if (old == buffers_.end()) return nullptr;
    Drop(**old);
    buffers_.erase(old);
  }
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

bool ShmPresenter::Present(wl_surface* target, Surface& image, bool whole) {
  if (image.Empty()) return false;
  waiting_ = nullptr;
  Buffer* current = Holding(image);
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
  wl_surface_attach(target, current->buffer, 0, 0);
  for (const Rect& r : damage) wl_surface_damage_buffer(target, r.x, r.y, r.width, r.height);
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
