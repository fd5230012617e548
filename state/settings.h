// The settings store: one small profile file, read once per start into one
// Settings value, and written one key at a time by the dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/formats/profile_file.h"

namespace vx {

inline constexpr const char* kSettingsFile = "Orvane.ini";
inline constexpr const char* kSettingsSection = "Vexlar";

// What a missing or unusable speed or quantity reads as.
inline constexpr int16_t kDefaultSpeed = 70;
inline constexpr int16_t kDefaultQuantity = 5;

// The speed is the milliseconds between frames: the options dialog's bar
// runs from the fastest to the slowest.
inline constexpr int16_t kFastestSpeed = 1;
inline constexpr int16_t kSlowestSpeed = 140;

// What GetData reads. Flags are -1 on, 0 off.
struct Settings {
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
  std::array<std::filesystem::path, 5> musicFiles;  // elements 1 to 4
};

// The data folder; empty (after the error box) when there is none.
std::filesystem::path GetWinDir(platform::Platform& platform);

// The settings file's path; empty when the user has no settings folder.
std::filesystem::path SettingsFile(platform::Platform& platform);

// One key's value from the settings file, at most 127 characters.
std::string ReadIni(platform::Platform& platform, const std::filesystem::path& file,
                    const std::string& section, const std::string& key);
// Writes one key; a write that fails shows "Error Saving To INI File." and
// names the file and the reason on stderr.
void WriteIni(platform::Platform& platform, const std::filesystem::path& file,
              const std::string& section, const std::string& key, const std::string& value);
// Writes several keys, in order, in one rewrite of the file: all of them or,
// with one box and one line on stderr, none.
void WriteIni(platform::Platform& platform, const std::filesystem::path& file,
              const std::string& section, const std::vector<platform::ProfileEntry>& entries);

// Values that stand in for the settings file's own, key by key, for one run:
// hack mode's command-line options. Each is read exactly as the file's value
// of that key would be, so the derived settings follow it.
using SettingOverrides = std::map<std::string, std::string>;

// What a run's settings start from before the values given for it: the
// settings file the options dialog writes, or the built-in defaults alone
// (what that dialog shows a user without a settings file), for a run whose
// command line is the whole truth about its settings.
enum class SettingsBase { kFile, kBuiltIn };

// Reads every setting and derives the background geometry and the tunes.
void GetData(platform::Platform& platform, Settings& s, const SettingOverrides& overrides = {},
             SettingsBase base = SettingsBase::kFile);

}  // namespace vx
