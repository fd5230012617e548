// The few file operations the settings store needs from the system: reading
// a small file whole, locking a folder while a file in it is rewritten, and
// replacing a file atomically. One implementation per system.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx::platform {

enum class LoadResult { kRead, kMissing, kFailed };

// The line break the system's own text files end their lines with, which a
// settings file the program makes gets.
std::string_view SystemLineBreak();

// The file's bytes. A file that is missing, or whose folder is, is no
// failure; anything but a regular file of at most maxBytes is, and then
// *why (when given) says why in a few words, the system's own where it
// refused.
LoadResult ReadSmallFile(const std::filesystem::path& file, size_t maxBytes, std::string& bytes,
                         std::string* why = nullptr);

// Held on a folder while a write reads, changes and replaces a file in it,
// so that two programs writing at once neither lose each other's keys nor
// share the temporary file. The lock goes with the process, however it
// ends. Another process's lock is waited for as long as the patience
// allows, and no longer: the program waiting is the options dialog, which
// must not hang on a program it knows nothing of. Where the folder cannot
// be locked at all the write goes ahead unlocked.
class FolderLock {
 public:
  FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds patience);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  intptr_t handle() const { return handle_; }
  // True when another process held the lock for all of the patience; the
  // write must not go ahead then.
  bool Busy() const { return busy_; }

 private:
  intptr_t handle_ = -1;
  bool busy_ = false;
};

// Writes the whole file beside the old one (keeping the old one's access
// rights) and puts it in the old one's place in one step, the data on the
// disk first. The temporary file has one fixed name: under the folder's
// lock it is ours alone, and a write cut short by a crash leaves at most
// that one stray file, which the next write replaces. False when the file
// was not replaced; *why (when given) then holds the system's reason.
bool ReplaceWholeFile(const std::filesystem::path& file, std::string_view data,
                      const FolderLock& lock, std::string* why = nullptr);

}  // namespace vx::platform
