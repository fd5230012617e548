// Stand-ins for services that only the old desktop system had. This system
// reports a platform that is neither of the two families the program knows,
// keeps no saver password and has no registry; the stand-ins say so and
// change nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx::platform {

struct OSVERSIONINFOA {
  uint32_t dwOSVersionInfoSize = 148;
  uint32_t dwMajorVersion = 0;
  uint32_t dwMinorVersion = 0;
  uint32_t dwBuildNumber = 0;
  uint32_t dwPlatformId = 0;  // 1 and 2 are the old families; here always 0
};
bool GetVersionExA(OSVERSIONINFOA* info);

// The registry: it holds nothing here, so every open fails, unless a test
// has put a fake in place.
using HKEY = int32_t;
inline constexpr HKEY HKEY_CURRENT_USER = static_cast<HKEY>(0x80000001);
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_DWORD = 4;
struct RegistryValue {
  uint32_t type = REG_SZ;
  std::vector<uint8_t> data;
};
using RegistryFake =
    std::function<std::optional<RegistryValue>(const std::string& path, const std::string& name)>;
void SetRegistryFake(RegistryFake fake);

int32_t RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result);
// Copies at most *length bytes; *length becomes the value's size.
int32_t RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t* type, uint8_t* data,
                         uint32_t* length);
int32_t RegCloseKey(HKEY key);

inline constexpr uint32_t SPI_SCREENSAVERRUNNING = 97;
bool SystemParametersInfoA(uint32_t action, uint32_t param, void* value, uint32_t winIni);

// No saver password exists here, so every check passes.
int32_t VerifyScreenSavePwd(int32_t window);

// Tells the user, in a plain box, that the saver keeps no password on this
// system and that the desktop's own screen lock does that job.
int32_t PwdChangePasswordA(const std::string& keyName, int32_t owner, int32_t, int32_t);

}  // namespace vx::platform
