#include "platform/posix/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace vx::platform {

namespace {

namespace fs = std::filesystem;

// What keeps a folder from holding the lock, said as the end of a sentence
// that begins with its name; empty when only this user can enter and write
// it. Anything else would let another user hold the lock and keep our
// saver from starting, or take it away and let a second saver in.
std::string Flaw(const fs::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != ::getuid()) return "belongs to another user";
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string("is open to other users (mode ") + mode + ")";
  }
  return {};
}

// The folder, made 0700 when it is not there, or its flaw.
std::string MakePrivate(const fs::path& dir) {
  // mkdir makes nothing through a symbolic link: a link of that name,
  // even one that leads nowhere, is "already there".
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::string("cannot be made: ") + std::strerror(errno);
  }
  return Flaw(dir);
}

// A folder, or a link to one, that only this user can write: what is made
// in it stays where it was made.
bool OnlyUserWrites(const fs::path& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 022) == 0;
}

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A number as the X library reads it: "01" is display 1.
std::string_view Number(std::string_view digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

}  // namespace

LockPlace ChooseLockPlace(const fs::path& runUser, const fs::path& tmp, const fs::path& home) {
  if (runUser.is_absolute() && Flaw(runUser).empty()) return {runUser, {}};
  const fs::path own = tmp / ("vexlar-" + std::to_string(::getuid()));
  const std::string flaw = MakePrivate(own);
  if (flaw.empty()) return {own, {}};
  // Anyone can put something of that name in a shared temporary folder
  // first; the lock then moves to a place no one else can reach.
  LockPlace place{{}, own.string() + " " + flaw};
  const fs::path cache = home / ".cache";
  if (!home.is_absolute() || !OnlyUserWrites(home)) return place;
  if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return place;
  if (!OnlyUserWrites(cache)) return place;
  if (const fs::path ours = cache / "vexlar"; MakePrivate(ours).empty()) place.folder = ours;
  return place;
}

LockPlace UserLockPlace() {
  const uid_t uid = ::getuid();
  // The home the user database gives, not $HOME: every process of the user
  // must find the same place.
  fs::path home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    home = found->pw_dir;
  }
  return ChooseLockPlace("/run/user/" + std::to_string(uid), "/tmp", home);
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
  if (dot == std::string_view::npos) {
    if (Digits(number)) number = Number(number);
    return std::string(host) + ":" + std::string(number);
  }
  const std::string_view server = number.substr(0, dot);
  const std::string_view screen = number.substr(dot + 1);
  if (!Digits(server) || !Digits(screen)) return std::string(host) + ":" + std::string(number);
  // Screen 0 is the one a name without a screen means.
  std::string canonical = std::string(host) + ":" + std::string(Number(server));
  if (Number(screen) != "0") canonical += "." + std::string(Number(screen));
  return canonical;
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
  const LockPlace place = UserLockPlace();
  if (!place.passedOver.empty()) {
    if (place.folder.empty()) {
      std::fprintf(stderr,
                   "vexlar: %s, and no other folder of this user's alone can be had for the "
                   "lock, so a second saver on this display is not refused\n",
                   place.passedOver.c_str());
    } else {
      std::fprintf(stderr, "vexlar: %s; the lock is kept in %s instead\n",
                   place.passedOver.c_str(), place.folder.c_str());
    }
  }
  return TakeDisplayLock(place.folder, display, fd);
}

}  // namespace vx::platform
