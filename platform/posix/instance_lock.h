// The full-screen saver's one-per-display lock.
#pragma once

#include <filesystem>
#include <string>

namespace vx::platform {

// The folder the lock lives in, the same for every process of the user
// whatever its environment says: runUser (the system's /run/user/<uid>)
// when it is a folder of the user's own that nobody else can write, else
// <tmp>/vexlar-<uid>, made 0700 or found as such. Empty when neither can be
// had. A place taken from the environment would give a saver started by an
// idle runner and one started from a terminal two different locks.
std::filesystem::path PrivateRuntimeDirectory(const std::filesystem::path& runUser,
                                              const std::filesystem::path& tmp);

// This user's folder for the lock: /run/user/<uid>, else /tmp/vexlar-<uid>.
std::filesystem::path UserLockDirectory();

// The display a DISPLAY value names, spelled one way: a host of "unix" is
// the local one, as is an empty host, and the screen number is dropped, so
// ":1", ":1.0" and "unix:1" all give ":1". A protocol before the host
// ("unix/") is dropped with it. Anything else stays as it is.
std::string CanonicalDisplay(const char* display);

// The lock file's name for the display: "vexlar-" and the display's
// canonical name with anything but letters, digits, '.', '-' and '_' made
// '_'.
std::string LockFileName(const char* display);

// Takes an exclusive flock on the display's lock file in the folder and
// leaves it open in *fd for the life of the process: the kernel lets go
// when the holder dies, however it dies, and whatever the file holds. False
// only when another process holds it; a lock that cannot be had at all (no
// folder, no file) never keeps the saver from starting.
bool TakeDisplayLock(const std::filesystem::path& folder, const char* display, int* fd);

// The same in this user's folder. The full-screen mode.
bool TakeDisplayLock(const char* display, int* fd);

}  // namespace vx::platform
