// How a test's backend ends the program: End throws EndOfProgram, which
// the test catches. It is no std::exception, so no procedure's guard takes
// it for a failed step. A handler's end must not cross the system's or the
// toolkit's code that delivered the event: HeldEnd keeps it until the
// event is delivered, and the test's loop throws it again there.
#pragma once

#include <functional>
#include <utility>

namespace vx::platform {

struct EndOfProgram {};

class HeldEnd {
 public:
  void Run(const std::function<void()>& handler) {
    try {
      handler();
    } catch (const EndOfProgram&) {
      held_ = true;
    }
  }
  // Throws the end held since the last call, if there is one.
  void Rethrow() {
    if (std::exchange(held_, false)) throw EndOfProgram();
  }

 private:
  bool held_ = false;
};

}  // namespace vx::platform
