// The system's saver services on Windows.
#pragma once

#include "platform/saver_system.h"

namespace vx::platform {

// Answers what a saver asks of Windows from the registry, window titles and system parameters; it
// keeps the Platform by reference, for the message box in ChangePassword, so the Platform must
// outlive it.
class Platform;

class Win32SaverSystem : public SaverSystem {
 public:
  explicit Win32SaverSystem(Platform& platform) : platform_(platform) {}
  SystemFamily Family() override;
  std::optional<std::string> PasswordSetting() override;
  void SetSaverRunning(bool running) override;
  bool VerifyPassword(intptr_t window) override;
  bool DisplayPropertiesOpen() override;
  void ChangePassword(intptr_t ownerWindow) override;

 private:
  Platform& platform_;
};

}  // namespace vx::platform
