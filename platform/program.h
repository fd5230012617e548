// The start of the program on its system.
#pragma once

#include <functional>

#include "platform/platform.h"

namespace vx::platform {

// Makes the backend's Platform, calls main with it (main may load windows),
// then runs the event loop until the last loaded window goes or End is
// called. With no display to show windows on, says so on stderr and returns
// 1 without calling main. The executable's main.
int RunProgram(int argc, char** argv, const std::function<void(Platform&)>& main);

// Whether the program refuses a "-" option it does not know. On Linux it
// does; a Windows saver is started with "/" switches, and its command line
// is read there as it always was.
bool ChecksDashOptions();

}  // namespace vx::platform
