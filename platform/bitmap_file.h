// Reading BMP pictures from disk into surfaces: each backend reads them
// through its own system (gdk-pixbuf on Linux, the system's loader on
// Windows), and the test backend reads them as the system it runs on does.
#pragma once

#include <filesystem>
#include <future>
#include <utility>
#include <vector>

#include "platform/drawing/surface.h"

namespace vx::platform {

// Reads a BMP file at its own size. The reason is kMissing for a path that is
// not there, kNotAFile (saying what is there) for a folder, pipe or device,
// which is never opened, kUnreadable (with the system's words) for
// one the system will not let us look at or open, kNotABitmap for anything the BMP
// reader refuses (an empty file included), kTruncated for a BMP that ends
// before its last pixel, and kTooLarge for a side over Surface::kMaxSide or a
// picture of more pixels than any scene can use (kMaxPicturePixels, an 8K
// monitor's worth). Needs no application object.
BitmapLoad LoadBitmapFile(const std::filesystem::path& file);
// Each system's reader behind LoadBitmapFile, which takes its running out
// of memory for a picture too large.
BitmapLoad ReadBitmapFile(const std::filesystem::path& file);

// Reads a picture of any format the system's decoder knows (PNG, BMP) at
// its own size; empty when it cannot be read. Only plain files are read: a
// pipe or a device could keep the reader waiting.
Surface LoadPictureFile(const std::filesystem::path& file);

// Files read ahead on other threads: a backend's PrefetchBitmap starts one,
// and its LoadBitmap takes what was read (or reads the file then).
class BitmapPrefetch {
 public:
  void Start(const std::filesystem::path& file);
  BitmapLoad Load(const std::filesystem::path& file);

 private:
  std::vector<std::pair<std::filesystem::path, std::future<BitmapLoad>>> pending_;
};

}  // namespace vx::platform
