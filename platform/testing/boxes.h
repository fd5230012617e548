// For tests: a message box as a test backend records it.
#pragma once

#include <string>

namespace vx::testing {

struct Box {
  std::string title, text;
};

// The first line of an error box: the procedure's own message.
inline std::string MessageOf(const Box& box) { return box.text.substr(0, box.text.find('\r')); }

}  // namespace vx::testing
