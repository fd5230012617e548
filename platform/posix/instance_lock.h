// The full-screen saver's one-per-display lock.
#pragma once

#include <filesystem>
#include <string>

namespace vx::platform {

// Where the lock lives, and why the usual place was passed over when it was.
struct LockPlace {
  // Empty when no safe folder can be had.
  std::filesystem::path folder;
  // A sentence naming the folder that should have held the lock and what
  // is wrong with it (another user's, a symbolic link, open to others, not
  // a folder); empty when nothing was wrong.
  std::string passedOver;
};

// The folder the lock lives in, the same for every process of the user
// whatever its environment says: runUser (the system's /run/user/<uid>)
// when it is a folder of the user's own that nobody else can write, else
// <tmp>/vexlar-<uid>, made 0700 or found as such. When that name is taken by
// something that is not such a folder (as anyone may arrange in a shared
// temporary folder), <home>/.cache/vexlar, made 0700 in a home and cache
// folder only the user can write, and nothing is made through the bad name.
// A place taken from the environment would give a saver started by an idle
// runner and one started from a terminal two different locks.
LockPlace ChooseLockPlace(const std::filesystem::path& runUser,
                          const std::filesystem::path& tmp,
                          const std::filesystem::path& home);

// This user's place for the lock: /run/user/<uid>, else /tmp/vexlar-<uid>,
// else the cache folder in the home the system's user database gives.
LockPlace UserLockPlace();

// The display a DISPLAY value names, spelled one way: a host of "unix" is
// the local one, as is an empty host, and screen 0 is the screen a name
// without one means, so ":1", ":1.0" and "unix:1" all give ":1", while
// ":1.1" names the display's second screen, which has a saver of its own.
// Numbers lose leading zeros. A protocol before the host ("unix/") is
// dropped with it. Anything else stays as it is.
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

// The same in this user's place, saying once on stderr when the usual
// folder was passed over. The full-screen mode and the idle watcher.
bool TakeDisplayLock(const char* display, int* fd);

}  // namespace vx::platform
