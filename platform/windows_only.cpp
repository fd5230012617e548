/*
 * Answers a few Win32-style calls with no such system behind them. Registry reads share one
 * process-wide Registry: opening hands out a numbered handle for a path, a query turns the handle
 * back into its path and asks the fake for the value, and closing forgets the handle. Without a
 * fake every open fails; the other calls keep no state.
 */
#include "platform/windows_only.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/process.h"

namespace vx::platform {

namespace {

struct Registry {
  RegistryFake fake;
  std::map<HKEY, std::string> openKeys;
  HKEY nextKey = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorInvalidHandle = 6;

}  // namespace

bool GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != 148) return false;
  *info = OSVERSIONINFOA{};
  return true;
}

void SetRegistryFake(RegistryFake fake) {
  TheRegistry().fake = std::move(fake);
  // Handles opened under the previous fake stop working, and nextKey runs on, so their numbers are
  // not handed out again.
  TheRegistry().openKeys.clear();
}

int32_t RegOpenKeyA(HKEY root, const std::string& subKey, HKEY* result) {
  Registry& registry = TheRegistry();
  // The path itself is not checked here; a missing value shows only when it is queried.
  if (!registry.fake || root != HKEY_CURRENT_USER || result == nullptr) return kErrorFileNotFound;
  *result = registry.nextKey++;
  registry.openKeys[*result] = subKey;
  return 0;
}

int32_t RegQueryValueExA(HKEY key, const std::string& valueName, uint32_t* type, uint8_t* data,
                         uint32_t* length) {
  Registry& registry = TheRegistry();
  auto open = registry.openKeys.find(key);
  if (open == registry.openKeys.end() || !registry.fake) return kErrorInvalidHandle;
  std::optional<RegistryValue> value = registry.fake(open->second, valueName);
  if (!value) return kErrorFileNotFound;
  if (type) *type = value->type;
  if (data && length) {
    // The copy must come before *length is overwritten, since it still holds the buffer's size
    // here.
    std::memcpy(data, value->data.data(), std::min<size_t>(*length, value->data.size()));
  }
  if (length) *length = static_cast<uint32_t>(value->data.size());
  return 0;
}

int32_t RegCloseKey(HKEY key) {
  return TheRegistry().openKeys.erase(key) == 1 ? 0 : kErrorInvalidHandle;
}

bool SystemParametersInfoA(uint32_t, uint32_t, void*, uint32_t) { return true; }

int32_t VerifyScreenSavePwd(int32_t) { return 1; }

int32_t PwdChangePasswordA(const std::string&, int32_t, int32_t, int32_t) {
  MsgBox(
      "Vexlar keeps no password of its own on this system.\r"
      "To protect your session, use your desktop's own screen lock.");
  return 0;
}

}  // namespace vx::platform
