#include "platform/posix/settings_place.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vx::platform {

namespace fs = std::filesystem;

namespace {

// A relative folder would be taken from wherever the program happens to be
// started, which for a saver is often "/".
bool Absolute(const char* folder) { return folder != nullptr && folder[0] == '/'; }

// The home folder of the process's user in the password database, or empty.
// Called only when the environment names no home, as under some service
// managers and cron.
fs::path PasswdHome() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
             ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || found == nullptr || found->pw_dir == nullptr) return {};
  return found->pw_dir;
}

}  // namespace

fs::path SettingsDirectory(const char* xdgConfigHome, const char* home,
                           const fs::path& passwdHome) {
  if (Absolute(xdgConfigHome)) return fs::path(xdgConfigHome) / "vexlar";
  if (Absolute(home)) return fs::path(home) / ".config" / "vexlar";
  if (passwdHome.is_absolute()) return passwdHome / ".config" / "vexlar";
  return {};
}

fs::path UserSettingsDirectory() {
  const char* xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  fs::path folder = SettingsDirectory(xdgConfigHome, home, {});
  return folder.empty() ? SettingsDirectory(xdgConfigHome, home, PasswdHome()) : folder;
}

}  // namespace vx::platform
