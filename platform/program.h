// The start of the program on its system.
#pragma once

#include <functional>
#include <string>

#include "platform/platform.h"

namespace vx::platform {

// The executable's first call: from now on a request to end the program
// (SIGTERM, SIGINT, SIGHUP on Linux) ends it with status 0 at any moment,
// before anything shows as after. Nothing on Windows, where a saver is ended
// through its windows.
void CatchEndSignals();

// Where a run draws, as the program's arguments say.
enum class Canvas {
  kOwnWindows,   // windows of the program's own (and wallpaper mode's backgrounds)
  kPreviewHost,  // the preview (/p), in the host window its command line names
  kNamedWindow,  // hack mode in the window --window-id names
  kRootWindow,   // hack mode with -root: the window in XSCREENSAVER_WINDOW, else the root
};

// What the program's arguments, read before anything else, ask of the
// backend's start.
struct ProgramStart {
  // The arguments after the program's name, joined by single blanks: the
  // command line the Platform hands Main. Windows reads its own instead,
  // in the system's Unicode form.
  std::string commandLine;
  // A display that cannot give it says so, and the program ends with 1.
  Canvas canvas = Canvas::kOwnWindows;
};

// Makes the backend's Platform, calls main with it (main may load windows),
// then runs the event loop until the last loaded window goes or End is
// called. With no display to show windows on, says so on stderr and returns
// 1 without calling main. The executable's main.
int RunProgram(const ProgramStart& start, const std::function<void(Platform&)>& main);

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
