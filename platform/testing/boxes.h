// For tests: a message box as the test backend records it.
#pragma once

#include <string>

#include "platform/null/null_platform.h"

namespace vx::testing {

using Box = platform::RecordedBox;

// The first line of an error box: the procedure's own message.
inline std::string MessageOf(const Box& box) { return box.text.substr(0, box.text.find('\r')); }

}  // namespace vx::testing
