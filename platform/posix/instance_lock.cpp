#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vx::platform {

namespace {

// A folder only this user can enter and write: anything else would let
// another user hold the lock and keep our saver from starting.
bool Private(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path PrivateRuntimeDirectory(const char* runtimeDir,
                                              const std::filesystem::path& tmp) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/' && Private(runtimeDir)) return runtimeDir;
  const std::filesystem::path own = tmp / ("vexlar-" + std::to_string(::getuid()));
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return Private(own) ? own : std::filesystem::path();
}

std::string LockFileName(const char* display) {
  std::string name = "vexlar-";
  for (const char* c = display != nullptr ? display : ""; *c != '\0'; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '_';
    name += plain ? *c : '_';
  }
  return name + ".lock";
}

bool TakeDisplayLock(const char* display, int* fd) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path dir =
      PrivateRuntimeDirectory(std::getenv("XDG_RUNTIME_DIR"), tmp && tmp[0] == '/' ? tmp : "/tmp");
  if (dir.empty()) return true;
  const std::filesystem::path file = dir / LockFileName(display);
  const int opened = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (opened < 0) return true;
  if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(opened);
    return !held;
  }
  // Kept open, and the file kept in place at exit: deleting a file that
  // others may be about to lock would let two holders in.
  *fd = opened;
  return true;
}

}  // namespace vx::platform
