// The dialogs, their controls and the message boxes on Linux come from a
// toolkit in a module of its own (vexlar-dialogs.so), loaded the first time
// one is needed: the saver's display path never loads it. Everything that
// crosses between the program and the module is an interface of virtual
// functions, so the module needs none of the program's symbols.
#pragma once

#include <memory>
#include <string>

#include "platform/posix/event_loop.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class DialogToolkit {
 public:
  virtual ~DialogToolkit() = default;

  // A dialog window of the options, not yet shown.
  virtual std::unique_ptr<NativeWindow> CreateDialog(WindowEvents& events) = 0;
  // A modal box with an OK button; returns once it has been answered.
  // aboveFullScreen: full-screen windows are up, and the box must stand
  // above them and take the keyboard while it shows.
  virtual void ShowBox(const std::string& text, const std::string& title,
                       bool aboveFullScreen) = 0;
  // The primary monitor in the toolkit's coordinates, which dialogs are
  // moved in.
  virtual Rect PrimaryScreen() = 0;
  // How the event loop waits from now on: in the toolkit's own loop.
  virtual LoopDispatcher& Dispatcher() = 0;
};

// The module's entry point, looked up by this name: the toolkit on the
// platform plugin named (e.g. "xcb"), whose loop calls back into ours; null,
// after one line on stderr, when the toolkit cannot start.
extern "C" {
using OpenDialogsFunction = DialogToolkit* (*)(LoopCallbacks& loop, const char* platform);
}
inline constexpr const char* kOpenDialogs = "vx_open_dialogs";

}  // namespace vx::platform
