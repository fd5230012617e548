// The start of the program on its system.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace vx::platform {

// Makes the backend's Platform, calls main with it (main may load windows),
// then runs the event loop until the last loaded window goes or End is
// called. With no display to show windows on, says so on stderr and returns
// 1 without calling main. The executable's main.
int RunProgram(int argc, char** argv, const std::function<void(Platform&)>& main);

// Vexlar's own idle watcher (--idle): stays running and starts the
// full-screen saver, as a program of its own, each time the user has been
// idle that many minutes, as the display tells (idle inhibitors, such as a
// playing video, honoured); the saver ends on input as ever. One per
// display; SIGTERM, SIGINT and SIGHUP end it and the saver it started.
// Returns the exit status: 1, after one line on stderr, where the desktop
// tells no idle time.
int RunIdleWatcher(int minutes);

// Whether the program has "-" options (and refuses those it does not
// know). On Linux it does; a Windows saver has its "/" switches alone, and
// any other word there is a switch it does not know.
bool ChecksDashOptions();

}  // namespace vx::platform
