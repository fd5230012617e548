// Guarded steps: a step that fails (a conversion overflow, a platform call
// that throws) shows its procedure's error box, and the procedure goes on
// with its next step. Nothing crosses a procedure boundary.
#pragma once

#include <exception>
#include <string>

#include "platform/platform.h"

namespace vx::platform {

// The procedure's error box for a step that failed, and the reason the step
// gave on stderr, where someone looking into it can read it.
void ReportFailedStep(Platform& platform, const std::string& message, const char* reason);

// Runs the step; on failure reports message and returns false.
template <typename Step>
bool Guard(Platform& platform, const std::string& message, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    ReportFailedStep(platform, message, error.what());
    return false;
  }
}

}  // namespace vx::platform
