#include "platform/win32/saver_system_win32.h"

#include <cstring>

#include "platform/win32/win32_platform.h"

namespace vx::platform {

// Every Windows this program is built for belongs to the NT family: its
// logon screen protects a session, and no saver keeps a password of its own.
SystemFamily Win32SaverSystem::Family() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const bool known = ::GetVersionExW(&version) != 0;
#pragma GCC diagnostic pop
  if (known && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return SystemFamily::kWindows95;
  return SystemFamily::kWindowsNT;
}

// The desktop's setting, as the display settings write it.
std::optional<std::string> Win32SaverSystem::PasswordSetting() {
  wchar_t value[64] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"ScreenSaveUsePassword",
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  if (type == REG_DWORD) {
    DWORD number = 0;
    std::memcpy(&number, value, sizeof number);
    return std::to_string(number);
  }
  return Utf8(value);
}

void Win32SaverSystem::SetSaverRunning(bool running) {
  BOOL previous = FALSE;
  ::SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
}

// Asked only on the old family, which no 64-bit Windows belongs to: there is
// no saver password here to check.
bool Win32SaverSystem::VerifyPassword(intptr_t) { return true; }

bool Win32SaverSystem::DisplayPropertiesOpen() {
  return ::FindWindowW(nullptr, L"Display Properties") != nullptr;
}

void Win32SaverSystem::ChangePassword(intptr_t) {
  PlainBox(platform_,
           "Vexlar keeps no password of its own on this version of Windows.\r"
           "Windows itself protects your session: it asks for your sign-in password "
           "when you come back, if \"On resume, display logon screen\" is ticked in the "
           "Screen Saver settings.");
}

}  // namespace vx::platform
