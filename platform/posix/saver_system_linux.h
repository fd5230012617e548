// The system's saver services on Linux.
#pragma once

#include "platform/platform.h"
#include "platform/saver_system.h"

namespace vx::platform {

// Linux keeps no saver password and has no display settings dialog of that
// kind: the desktop's own screen lock protects the session.
class LinuxSaverSystem : public SaverSystem {
 public:
  explicit LinuxSaverSystem(Platform& platform) : platform_(platform) {}
  SystemFamily Family() override { return SystemFamily::kOther; }
  std::optional<std::string> PasswordSetting() override { return std::nullopt; }
  void SetSaverRunning(bool) override {}
  bool VerifyPassword(intptr_t) override { return true; }
  bool DisplayPropertiesOpen() override { return false; }
  // Says, in a plain box, who keeps the passwords here.
  void ChangePassword(intptr_t) override;

 private:
  Platform& platform_;
};

}  // namespace vx::platform
