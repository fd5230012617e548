#include "platform/bitmap_file.h"

#include <new>
#include <system_error>

namespace vx::platform {

BitmapLoad LoadBitmapFile(const std::filesystem::path& file) {
  try {
    return ReadBitmapFile(file);
  } catch (const std::bad_alloc&) {
    return {Surface(), BitmapError::kTooLarge};
  }
}

void BitmapPrefetch::Start(const std::filesystem::path& file) {
  try {
    pending_.emplace_back(file, std::async(std::launch::async, LoadBitmapFile, file));
  } catch (const std::system_error&) {
    // No thread to be had: the file is read when it is asked for.
  }
}

BitmapLoad BitmapPrefetch::Load(const std::filesystem::path& file) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->first != file) continue;
    std::future<BitmapLoad> load = std::move(it->second);
    pending_.erase(it);
    return load.get();
  }
  return LoadBitmapFile(file);
}

}  // namespace vx::platform
