/*
 * Reads, locks and replaces small files through POSIX calls. A caller rewriting a file holds a
 * FolderLock across its read and ReplaceWholeFile, which flushes the folder through the lock's
 * descriptor after the rename. New content goes to a sibling temporary file first, so a reader
 * opening the path gets either the old file or the new one.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/system_files.h"

namespace vx::platform {

namespace fs = std::filesystem;

LoadResult ReadSmallFile(const fs::path& file, size_t maxBytes, std::string& bytes) {
  // Not blocking: a named pipe in the file's place must not hang the start.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? LoadResult::kMissing : LoadResult::kFailed;
  }
  struct stat info {};
  // The regular-file check turns away what the non-blocking open let through, such as a pipe.
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<uintmax_t>(info.st_size) <= maxBytes;
  bytes.clear();
  char chunk[64 * 1024];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<size_t>(n));
    ok = bytes.size() <= maxBytes;  // it grew while we read
  }
  ::close(fd);
  return ok ? LoadResult::kRead : LoadResult::kFailed;
}

FolderLock::FolderLock(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Kept even when flock failed, since ReplaceWholeFile still syncs the folder through this
  // descriptor.
  handle_ = fd;
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ReplaceWholeFile(const fs::path& file, std::string_view data, const FolderLock& lock) {
  fs::path temp = file;
  temp += ".tmp";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat old {};
  const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0600;
  // The file was created as 0600, so the old rights are set explicitly, which the umask does not
  // affect. fsync precedes the rename so that a crash cannot leave the final name on unwritten
  // data.
  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  // close stands first so that it runs even after a failed write.
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (lock.handle() >= 0) ::fsync(static_cast<int>(lock.handle()));
  return true;
}

}  // namespace vx::platform
