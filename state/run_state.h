// What the start-up module knows of the run that its windows read: the mode,
// the system's family and whether the saver password rule holds.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

struct RunState {
  // 1 full-screen, 2 options, 3 password, 4 preview, 5 a window given by a
  // saver framework.
  int16_t runMode = 0;
  std::string osFamily;
  int16_t usePassword = 0;
};

}  // namespace vx
