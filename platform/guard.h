// Guarded steps: a step that fails (a conversion overflow, a platform call
// that throws) shows its procedure's error box, and the procedure goes on
// with its next step. Nothing crosses a procedure boundary.
#pragma once

#include <exception>
#include <string>

#include "platform/platform.h"

namespace vx::platform {

// Runs the step; on failure reports message and returns false.
template <typename Step>
bool Guard(Platform& platform, const std::string& message, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    ErrorReport(platform, message);
    return false;
  }
}

}  // namespace vx::platform
