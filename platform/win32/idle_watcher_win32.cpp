// Windows starts its screen saver itself, after the wait set in the Screen
// Saver settings; the command line never asks for Vexlar's own watcher there.
#include <cstdio>

#include "platform/program.h"

namespace vx::platform {

int RunIdleWatcher(int) {
  std::fprintf(stderr, "vexlar: Windows starts the screen saver itself\n");
  return 1;
}

}  // namespace vx::platform
