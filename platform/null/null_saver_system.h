// The test backend's saver services: what the test says the system is and
// holds, and a record of what the program asked of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/saver_system.h"

namespace vx::platform {

class NullSaverSystem : public SaverSystem {
 public:
  SystemFamily Family() override { return family; }
  std::optional<std::string> PasswordSetting() override { return passwordSetting; }
  void SetSaverRunning(bool running) override { saverRunning.push_back(running); }
  bool VerifyPassword(intptr_t) override {
    ++verifications;
    return passwordRight;
  }
  bool DisplayPropertiesOpen() override { return displayPropertiesOpen; }
  void ChangePassword(intptr_t ownerWindow) override { passwordChanges.push_back(ownerWindow); }

  SystemFamily family = SystemFamily::kOther;
  std::optional<std::string> passwordSetting;
  bool passwordRight = true;
  bool displayPropertiesOpen = false;
  std::vector<bool> saverRunning;  // every raise (true) and lowering (false)
  int verifications = 0;
  std::vector<intptr_t> passwordChanges;
};

}  // namespace vx::platform
