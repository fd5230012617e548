// The operating system's own screen-saver services: which family of system
// this is, the saver password, and the flag that tells the system a saver is
// running. The full-screen run asks them at its start and its end; the
// password mode asks for a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vx::platform {

enum class SystemFamily {
  kOther,      // a system without saver passwords (Linux)
  kWindows95,  // the old family that keeps a saver password of its own
  kWindowsNT,  // the family whose logon screen protects the session
};

class SaverSystem {
 public:
  virtual ~SaverSystem() = default;

  // Which family the program runs on. The run's start.
  virtual SystemFamily Family() = 0;
  // The desktop's "use a saver password" setting as the system stores it
  // (text or a number written as text), or nothing when it is not set. The
  // run's start reads it on the family with saver passwords.
  virtual std::optional<std::string> PasswordSetting() = 0;
  // Raises or lowers the system's "a saver is running" flag. The run's start
  // and end, when the password rule holds.
  virtual void SetSaverRunning(bool running) = 0;
  // Asks the user for the saver password over the window; true when it was
  // right. The full-screen window's close query.
  virtual bool VerifyPassword(intptr_t window) = 0;
  // Whether the system's display settings dialog is open (it starts a
  // full-screen saver of its own from its preview). Main, at the start.
  virtual bool DisplayPropertiesOpen() = 0;
  // Lets the user change the saver password, owned by the window. The
  // password mode. Systems without saver passwords say so in a plain box.
  virtual void ChangePassword(intptr_t ownerWindow) = 0;
};

}  // namespace vx::platform
