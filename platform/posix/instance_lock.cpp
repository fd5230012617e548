#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vx::platform {

namespace {

// A folder only this user can enter and write: anything else would let
// another user hold the lock and keep our saver from starting.
bool Private(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::filesystem::path PrivateRuntimeDirectory(const std::filesystem::path& runUser,
                                              const std::filesystem::path& tmp) {
  if (runUser.is_absolute() && Private(runUser)) return runUser;
  const std::filesystem::path own = tmp / ("vexlar-" + std::to_string(::getuid()));
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return Private(own) ? own : std::filesystem::path();
}

std::filesystem::path UserLockDirectory() {
  return PrivateRuntimeDirectory("/run/user/" + std::to_string(::getuid()), "/tmp");
}

std::string CanonicalDisplay(const char* display) {
  std::string_view name = display != nullptr ? display : "";
  const size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::string(name);
  std::string_view host = name.substr(0, colon);
  std::string_view number = name.substr(colon + 1);
  // "host::0" is DECnet's spelling; it names no local display.
  if (!host.empty() && host.back() == ':') return std::string(name);
  if (const size_t slash = host.find('/'); slash != std::string_view::npos) {
    const std::string_view protocol = host.substr(0, slash);
    if (protocol != "unix" && protocol != "local") return std::string(name);
    host = host.substr(slash + 1);
  }
  if (host == "unix") host = {};
  const size_t dot = number.find('.');
  if (dot != std::string_view::npos && Digits(number.substr(0, dot)) &&
      Digits(number.substr(dot + 1))) {
    number = number.substr(0, dot);
  }
  return std::string(host) + ":" + std::string(number);
}

std::string LockFileName(const char* display) {
  std::string name = "vexlar-";
  for (const char c : CanonicalDisplay(display)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  return name + ".lock";
}

bool TakeDisplayLock(const std::filesystem::path& folder, const char* display, int* fd) {
  if (folder.empty()) return true;
  const std::filesystem::path file = folder / LockFileName(display);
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

bool TakeDisplayLock(const char* display, int* fd) {
  return TakeDisplayLock(UserLockDirectory(), display, fd);
}

}  // namespace vx::platform
