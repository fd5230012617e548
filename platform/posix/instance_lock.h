// The full-screen saver's one-per-display lock.
#pragma once

#include <filesystem>
#include <string>

namespace vx::platform {

// The folder the lock lives in: $XDG_RUNTIME_DIR when it is a folder of the
// user's own that nobody else can write, else <tmp>/vexlar-<uid>, made 0700
// or found as such. Empty when neither can be had.
std::filesystem::path PrivateRuntimeDirectory(const char* runtimeDir,
                                              const std::filesystem::path& tmp);

// The lock file's name for the display: "vexlar-" and the display name with
// anything but letters, digits, '.', '-' and '_' made '_'.
std::string LockFileName(const char* display);

// Takes an exclusive flock on the display's lock file and leaves it open in
// *fd for the life of the process: the kernel lets go when the holder dies,
// however it dies, and whatever the file holds. False only when another
// process holds it; a lock that cannot be had at all (no private folder)
// never keeps the saver from starting.
bool TakeDisplayLock(const char* display, int* fd);

}  // namespace vx::platform
