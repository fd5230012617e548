/*
 * Reads a small file whole, holds an advisory lock on a folder, and replaces a file by filling a
 * temporary one beside it and renaming that over the old name. The lock is a flock on the folder's
 * own descriptor, and the replacement uses the same descriptor to flush the folder after its
 * rename. System errors reach the caller as text through an optional string, so each errno must be
 * used or saved before another call can change it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>

#include "platform/system_files.h"

namespace vx::platform {

namespace fs = std::filesystem;

namespace {

// How often a busy folder lock is tried again while it is waited for.
constexpr std::chrono::milliseconds kLockRetry{20};

// The system's words for the error number, as the C library gives them.
std::string Reason(int error) { return std::generic_category().message(error); }

void Say(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
}

// A short write is normal: if 4 of 10 bytes are taken, the view shrinks to the other 6 and the
// loop goes on. On false, errno holds the reason, which the caller reads.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write of nothing sets no errno, so one is set here; going on instead could loop forever.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string_view SystemLineBreak() { return "\n"; }

LoadResult ReadSmallFile(const fs::path& file, size_t maxBytes, std::string& bytes,
                         std::string* why) {
  bytes.clear();
  // Not blocking: a named pipe in the file's place must not hang the start.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is no folder, so the file cannot exist either. The
    // reason is left unset for a missing file.
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::kMissing;
    Say(why, Reason(errno));
    return LoadResult::kFailed;
  }
  struct stat info {};
  bool ok = false;
  if (::fstat(fd, &info) != 0) {
    Say(why, Reason(errno));
  } else if (!S_ISREG(info.st_mode)) {
    Say(why, S_ISDIR(info.st_mode) ? Reason(EISDIR) : "not a regular file");
  } else if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
    Say(why, "larger than " + std::to_string(maxBytes) + " bytes");
  } else {
    ok = true;
  }
  char chunk[64 * 1024];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      if (!ok) Say(why, Reason(errno));
      break;
    }
    bytes.append(chunk, static_cast<size_t>(n));
    // Checked after the append, so on this failure the string holds more than the limit, by at
    // most one chunk.
    ok = bytes.size() <= maxBytes;  // it grew while we read
    if (!ok) Say(why, "larger than " + std::to_string(maxBytes) + " bytes");
  }
  ::close(fd);
  return ok ? LoadResult::kRead : LoadResult::kFailed;
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds patience) {
  // An empty path, as the parent of a bare file name is, means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      handle_ = fd;
      return;
    }
    if (errno == EINTR) continue;
    // A file system without locks: the write goes ahead as it always has.
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      busy_ = errno == EWOULDBLOCK;
      ::close(fd);
      return;
    }
    // 20 ms become 20,000,000 ns; this field must stay below one second.
    const timespec pause{0, std::chrono::nanoseconds(kLockRetry).count()};
    ::nanosleep(&pause, nullptr);
  }
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool ReplaceWholeFile(const fs::path& file, std::string_view data, const FolderLock& lock,
                      std::string* why) {
  fs::path temp = file;
  temp += ".tmp";
  ::unlink(temp.c_str());
  // With O_EXCL the open fails rather than write into a file or through a link that already has
  // this name.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    Say(why, Reason(errno));
    return false;
  }
  struct stat old {};
  const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0600;
  // The data is flushed before the rename, so that the name does not come to stand for a file
  // whose contents never reached the disk.
  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
  int error = written ? 0 : errno;
  // Closing can report a late write error; an earlier error is kept as the reason.
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temp.c_str(), file.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temp.c_str());
    Say(why, Reason(error));
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (lock.handle() >= 0) ::fsync(static_cast<int>(lock.handle()));
  return true;
}

}  // namespace vx::platform
