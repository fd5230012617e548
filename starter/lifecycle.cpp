// A full-screen run from start to end: surfaces, cursor, the system family,
// the password setting, the window, and the clean-up that ends the program.
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/windows_only.h"
#include "saver/music.h"
#include "saver/screen_saver.h"
#include "starter/lifecycle.h"
#include "starter/starter.h"
#include "surfaces/surfaces.h"

namespace vx {

namespace {

constexpr const char* kStartError = "Error Centering Form.";
constexpr const char* kCleanUpError = "Error In Cleaning Up.";

}  // namespace

// Each step has a Guard of its own, so a failed one does not stop those after it. The order
// matters: the password setting is read for system family "95" alone, and SaverRunning needs both
// results.
void StartSaver(Starter& s) {
  using platform::Guard;
  Guard(kStartError, [&] { s.runMode = 1; });
  Guard(kStartError, [&] { LoadPics(s); });
  Guard(kStartError, [&] { platform::ShowCursor(false); });
  Guard(kStartError, [&] { s.osFamily = CheckOS(s); });
  Guard(kStartError, [&] {
    if (s.osFamily != "95") return;
    std::string setting = ReadRegValue(platform::HKEY_CURRENT_USER, "Control Panel\\Desktop",
                                       "ScreenSaveUsePassword");
    // A setting that is not a number as a whole leaves the password off, silently.
    if (platform::IsNumeric(setting)) {
      // IsNumeric can accept a number that CInt cannot convert. Catching the error here keeps the
      // Guard from reporting it, and usePassword keeps its value.
      try {
        s.usePassword = platform::CInt(setting);
      } catch (const platform::ConversionError&) {
      }
    }
  });
  Guard(kStartError, [&] { SaverRunning(s, "disable"); });
  Guard(kStartError, [&] { LoadScreenSaver(s); });
  Guard(kStartError, [&] {
    if (s.screenSaver == nullptr) return;
    s.screenSaver->SetTopmost();
    s.screenSaver->Move(0, 0);
  });
}

std::string CheckOS(Starter& s) {
  platform::OSVERSIONINFOA info;
  // 148 is the size in bytes of this structure, which GetVersionExA needs filled in before the
  // call.
  info.dwOSVersionInfoSize = 148;
  platform::GetVersionExA(&info);
  if (info.dwPlatformId == 1) return "95";
  if (info.dwPlatformId == 2) {
    platform::ErrorReport("Error Running On NT.");
    CleanUp(s);
  }
  return "Unknown";
}

std::string ReadRegValue(platform::HKEY root, const std::string& subKey,
                         const std::string& valueName) {
  std::string result = "Not Found";
  platform::HKEY key = 0;
  if (platform::RegOpenKeyA(root, subKey, &key) != 0) return result;
  std::string data(2048, ' ');
  uint32_t type = 0;
  uint32_t length = 2048;
  int32_t status = platform::RegQueryValueExA(
      key, valueName, &type, reinterpret_cast<uint8_t*>(data.data()), &length);
  if (status == 0) {
    // The returned length counts the closing zero byte, which is dropped; the test keeps a length
    // of 0 from wrapping round.
    size_t keep = length > 0 ? length - 1 : 0;
    if (type == platform::REG_DWORD) {
      // The bytes are joined lowest first. For the value 1 they are 1, 0, 0, 0, the text is padded
      // to "001", and keep is 4 - 1 = 3, so "001" is returned, which still reads as 1.
      auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(data[i])); };
      uint32_t number = byte(0) + byte(1) * 256u + byte(2) * 65536u + byte(3) * 16777216u;
      std::string text = std::to_string(number);
      if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
      result = text.substr(0, keep);
    } else {
      result = data.substr(0, std::min<size_t>(keep, data.size()));
    }
  }
  platform::RegCloseKey(key);
  return result;
}

// Windows 95 blocks Ctrl+Alt+Del and task switching while it is told that a saver runs. "disable"
// tells it so and "enable" takes it back, in any letter case; other words do nothing.
void SaverRunning(Starter& s, const std::string& action) {
  if (s.osFamily != "95" || s.usePassword != 1) return;
  int32_t unused = 0;
  std::string lower = action;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "disable") {
    platform::SystemParametersInfoA(platform::SPI_SCREENSAVERRUNNING, 1, &unused, 0);
  } else if (lower == "enable") {
    platform::SystemParametersInfoA(platform::SPI_SCREENSAVERRUNNING, 0, &unused, 0);
  }
}

// Undoes what StartSaver set up. A failed step does not keep the rest from running, and End comes
// last because it ends the program.
void CleanUp(Starter& s) {
  using platform::Guard;
  Guard(kCleanUpError, [&] { platform::ShowCursor(true); });
  Guard(kCleanUpError, [&] { SaverRunning(s, "enable"); });
  Guard(kCleanUpError, [&] {
    for (HDC* surface : {&s.maskDC, &s.spriteDC, &s.backDC, &s.bufferDC, &s.backPicDC}) {
      FreeDC(*surface);
      *surface = 0;
    }
  });
  Guard(kCleanUpError, [&] { s.screenSaver = nullptr; });
  Guard(kCleanUpError, [&] { MusicStop(s); });
  platform::End();
}

}  // namespace vx
