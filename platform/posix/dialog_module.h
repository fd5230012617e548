// The dialogs' toolkit (dialogs.h) as a display driver holds it: its module
// loaded the first time a dialog or a box needs it, on the platform plugin of
// the display server the program draws on, the loop's waiting handed to it.
#pragma once

#include <memory>

#include "platform/posix/dialogs.h"
#include "platform/posix/event_loop.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class DialogModule {
 public:
  // platform: the toolkit's name for the display server ("xcb", "wayland").
  DialogModule(EventLoop& loop, const char* platform) : loop_(loop), platform_(platform) {}
  DialogModule(const DialogModule&) = delete;
  DialogModule& operator=(const DialogModule&) = delete;

  // The toolkit, loaded on the first call; null, after one line on stderr,
  // when the module cannot be loaded (asked once, not again).
  DialogToolkit* Toolkit();
  // The toolkit when it has been loaded; null before, and never loads it.
  DialogToolkit* Loaded() const { return toolkit_; }
  // A dialog window of the options from the toolkit, loaded for it; throws
  // when it cannot be loaded (the handler's guard says so).
  std::unique_ptr<NativeWindow> CreateDialog(WindowEvents& events);

 private:
  EventLoop& loop_;
  const char* const platform_;
  bool asked_ = false;
  DialogToolkit* toolkit_ = nullptr;
};

}  // namespace vx::platform
