// The Windows backend as its tests run it: the end of the program is thrown
// as EndOfProgram, and a handler's end is held while the system delivers the
// message it came from, until the test's loop throws it again.
#pragma once

#include <functional>
#include <utility>

#include "platform/null/held_end.h"
#include "platform/win32/win32_platform.h"

namespace vx::platform {

class TestWin32Platform : public Win32Platform {
 public:
  explicit TestWin32Platform(Options options) : Win32Platform(EndingInTests(std::move(options))) {}

  void RethrowHeldEnd() { heldEnd_.Rethrow(); }

 protected:
  void Deliver(const std::function<void()>& handler) override { heldEnd_.Run(handler); }

 private:
  static Options EndingInTests(Options options) {
    options.endHook = [](int) { throw EndOfProgram(); };
    return options;
  }

  HeldEnd heldEnd_;
};

}  // namespace vx::platform
