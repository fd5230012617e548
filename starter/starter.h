// The start-up module: the program-wide state of one run and the procedures
// that read the command line and the settings and start one mode.
//
// Every subsystem reads and writes this state directly; one Starter object is
// handed to every window, so a test starts from a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/surface.h"
#include "saver/sprite.h"

namespace vx {

using platform::HDC;

inline constexpr const char* kSettingsFile = "Orvane.ini";
inline constexpr const char* kSettingsSection = "Vexlar";

class ScreenSaver;

struct Starter {
  // Command line and mode: 1 full-screen, 2 options, 3 password, 4 preview.
  int16_t runMode = 0;
  std::string commandLine;     // trimmed and lower-cased
  std::string switchText;      // its first two characters
  int32_t displayProperties = 0;
  std::optional<int32_t> passwordOwner;

  // Settings, as read by GetData. Flags are -1 on, 0 off.
  int16_t picchoice = 0;
  int16_t synchronize = 0;
  int16_t trailing = 0;
  int16_t background = 0;
  int16_t speed = 0;
  int16_t musicchoice = 0;
  int16_t message = 0;
  std::string messagetext;
  int16_t quantity = 0;
  int16_t centered = 0;

  // Derived while reading: the background geometry and the tunes.
  int16_t backWidth = 0;
  int16_t backHeight = 0;
  int16_t backLayout = 0;  // 1 tiled, 2 centred, 3 no picture, 0 nothing composed
  std::array<std::string, 5> musicFiles;  // elements 1 to 4

  // Full-screen run.
  std::string osFamily;
  int16_t usePassword = 0;
  ScreenSaver* screenSaver = nullptr;

  // Screen and surfaces.
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  HDC maskDC = 0;
  HDC spriteDC = 0;
  HDC bufferDC = 0;
  HDC backDC = 0;
  HDC backPicDC = 0;

  // The moving images, elements 1 to 8, and the loop variable that the
  // set-up and the frame step share.
  std::array<sprite, 9> sprites{};
  int16_t loopIndex = 0;

  // Music.
  int16_t songIndex = 0;

  // Preview host.
  int32_t hostWindow = 0;
  std::array<int32_t, 4> hostRect{};  // left, top, right, bottom

  // The mode procedures Main dispatches to. They start as the real ones;
  // tests put recorders in their place.
  struct Modes {
    std::function<void(Starter&)> runPreview;
    std::function<void(Starter&)> runConfig;
    std::function<void(Starter&)> changePassword;
    std::function<void(Starter&)> startSaver;
  } modes;

  Starter();
};

// The start-up procedure: reads the command line, refuses a second
// full-screen instance, seeds the generator, reads the settings and starts
// one mode.
void Main(Starter& s);

void RunConfig(Starter& s);
void ChangePassword(Starter& s);

// Settings store.
std::string GetWinDir();
std::string ReadIni(const std::string& fileName, const std::string& section,
                    const std::string& key);
void WriteIni(const std::string& fileName, const std::string& section, const std::string& key,
              const std::string& value);
void GetData(Starter& s);

// Full-screen run lifecycle.
void StartSaver(Starter& s);
[[noreturn]] void CleanUp(Starter& s);
std::string CheckOS(Starter& s);
void SaverRunning(Starter& s, const std::string& action);

// Preview and options, defined with their windows.
void RunPreview(Starter& s);

}  // namespace vx
