// The start of the program on its system.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace vx::platform {

// The executable's first call: from now on a request to end the program
// (SIGTERM, SIGINT, SIGHUP on Linux) ends it with status 0 at any moment,
// before anything shows as after. Nothing on Windows, where a saver is ended
// through its windows.
void CatchEndSignals();

// Makes the backend's Platform, calls main with it (main may load windows),
// then runs the event loop until the last loaded window goes or End is
// called. With no display to show windows on, says so on stderr and returns
// 1 without calling main. The executable's main.
int RunProgram(int argc, char** argv, const std::function<void(Platform&)>& main);

// Vexlar's own idle watcher (--idle): stays running and starts the
// full-screen saver, as a program of its own, each time the user has been
// idle that many minutes, as the display tells (idle inhibitors, such as a
// playing video, honoured); the saver ends on input as ever. One per
// display screen; SIGTERM, SIGINT and SIGHUP end it and the saver it
// started, and a saver never outlives its watcher, however the watcher ends.
// The saver is the program installed at the watcher's path, a new one after
// an upgrade. Returns the exit status: 1, after one line on stderr, where the
// desktop tells no idle time or when the display's connection is lost (the
// watcher ends at once then).
int RunIdleWatcher(int minutes);

// Whether the program has "-" options (and refuses those it does not
// know). On Linux it does; a Windows saver has its "/" switches alone, and
// any other word there is a switch it does not know.
bool ChecksDashOptions();

}  // namespace vx::platform
