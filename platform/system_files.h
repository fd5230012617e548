// The few file operations the settings store needs from the system: reading
// a small file whole, locking a folder while a file in it is rewritten, and
// replacing a file atomically. One implementation per system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx::platform {

enum class LoadResult { kRead, kMissing, kFailed };

// The file's bytes. A file that is missing, or whose folder is, is no
// failure; anything but a regular file of at most maxBytes is.
LoadResult ReadSmallFile(const std::filesystem::path& file, size_t maxBytes, std::string& bytes);

// Held on a folder while a write reads, changes and replaces a file in it,
// so that two programs writing at once neither lose each other's keys nor
// share the temporary file. The lock goes with the process, however it
// ends. Where the folder cannot be locked the write goes ahead unlocked.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  intptr_t handle() const { return handle_; }

 private:
  intptr_t handle_ = -1;
};

// Writes the whole file beside the old one (keeping the old one's access
// rights) and puts it in the old one's place in one step, the data on the
// disk first. The temporary file has one fixed name: under the folder's
// lock it is ours alone, and a write cut short by a crash leaves at most
// that one stray file, which the next write replaces.
bool ReplaceWholeFile(const std::filesystem::path& file, std::string_view data, const FolderLock& lock);

}  // namespace vx::platform
