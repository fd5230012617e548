// The settings store: one small profile file, read once per start into the
// settings variables, and written one key at a time by the dialogs.
#include "state/settings.h"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "platform/formats/profile_file.h"

namespace vx {

namespace {

using platform::Platform;

// Background choices 0 to 2 have a picture; 3 is plain black.
struct BackgroundRow {
  int16_t width, height, layout;
};
constexpr std::array<BackgroundRow, 4> kBackgrounds{{
    {141, 124, 1},  // "Pot Leaves", tiled
    {216, 319, 2},  // "Alien Head", centred
    {225, 225, 1},  // "Skulls", tiled
    {0, 0, 3},      // "Solid Black"
}};

// The four tunes of each music choice; any choice but 1, 2 or 3 plays the first row.
constexpr std::array<std::array<const char*, 4>, 3> kMusic{{
    {"lanfa1.Mid", "lanfa2.Mid", "lanfa3.Mid", "lanfa4.Mid"},
    {"tumwe1.Mid", "tumwe2.Mid", "tumwe3.Mid", "tumwe4.Mid"},
    {"kesto1.Mid", "kesto2.Mid", "kesto3.Mid", "kesto4.Mid"},
}};

constexpr const char* kDataError = "Error Getting Data.";

// The built-in defaults: what the options dialog shows, and stores, for a
// user who has no settings file yet. Most of them are also what a missing
// key reads as; the image choice is not (a file with a number of images and
// no image reads as image 0), so a run on these keeps to the first image.
constexpr std::pair<const char*, const char*> kBuiltInSettings[] = {
    {"picchoice", " 1"}, {"quantity", "5"}, {"synchronize", "0"}, {"trailing", "0"},
    {"background", " 0"}, {"speed", "70"},  {"centered", "0"},    {"musicchoice", " 0"},
    {"message", "0"},     {"messagetext", ""},
};

// No value comes back longer than 127 characters; a longer message is cut
// there, between two characters.
constexpr size_t kMaxValueChars = 127;

// One pass of GetData: the file, read once (or the built-in defaults in its
// place), the values that stand in for some of its keys, and the platform
// its guards report to.
struct Reader {
  Platform& platform;
  platform::ProfileFile file;
  const SettingOverrides& overrides;
  SettingsBase base;

  std::string Read(const char* key) const {
    // A value given for this run, or a built-in default, is read as the file
    // would give it back, trimmed and cut to the same length, through an
    // empty file's default.
    if (auto given = overrides.find(key); given != overrides.end()) {
      return platform::ProfileFile().Get(kSettingsSection, key, given->second, kMaxValueChars);
    }
    if (base == SettingsBase::kBuiltIn) {
      for (const auto& [name, value] : kBuiltInSettings) {
        if (std::string_view(name) == key) {
          return platform::ProfileFile().Get(kSettingsSection, key, value, kMaxValueChars);
        }
      }
    }
    return file.Get(kSettingsSection, key, "", kMaxValueChars);
  }

  // whole(value) into the variable; a failed conversion leaves it as it was.
  void ReadWhole(int16_t& variable, const std::string& value) {
    platform::Guard(platform, kDataError, [&] { variable = platform::RoundToInt16(platform::LeadingNumber(value)); });
  }

  // The greater-than-zero test of the flag, speed and quantity keys. A failed
  // test counts as passed, so its guarded action runs.
  bool Positive(const std::string& value) {
    bool positive = true;
    platform::Guard(platform, kDataError, [&] { positive = platform::LeadingNumber(value) > 0; });
    return positive;
  }

  void ReadFlag(int16_t& flag, const char* key) {
    if (Positive(Read(key))) flag = -1;
  }
};

void ChooseBackground(Settings& s) {
  if (s.background < 0 || s.background >= static_cast<int16_t>(kBackgrounds.size())) return;
  const BackgroundRow& row = kBackgrounds[static_cast<size_t>(s.background)];
  if (row.layout != 3) {
    s.backWidth = row.width;
    s.backHeight = row.height;
  }
  s.backLayout = row.layout;
}

void ChooseMusic(Platform& platform, Settings& s) {
  if (s.musicchoice == 3) return;  // "None": the four names stay empty
  size_t row = (s.musicchoice == 1 || s.musicchoice == 2) ? static_cast<size_t>(s.musicchoice) : 0;
  const std::filesystem::path dir = GetWinDir(platform);
  for (size_t n = 1; n <= 4; ++n) s.musicFiles[n] = dir / kMusic[row][n - 1];
}

}  // namespace

std::filesystem::path GetWinDir(Platform& platform) {
  std::filesystem::path dir = platform.DataDirectory();
  if (dir.empty()) platform::ErrorReport(platform, "Error Getting Windows Directory.");
  return dir;
}

std::filesystem::path SettingsFile(Platform& platform) {
  const std::filesystem::path dir = platform.SettingsDirectory();
  return dir.empty() ? dir : dir / kSettingsFile;
}

std::string ReadIni(Platform& platform, const std::filesystem::path& file,
                    const std::string& section, const std::string& key) {
  std::string value;
  if (file.empty()) return value;
  platform::Guard(platform, "Error Getting INI File.", [&] {
    value = platform::ProfileFile::Read(file).Get(section, key, "", kMaxValueChars);
  });
  return value;
}

void WriteIni(Platform& platform, const std::filesystem::path& file, const std::string& section,
              const std::string& key, const std::string& value) {
  WriteIni(platform, file, section, {{key, value}});
}

void WriteIni(Platform& platform, const std::filesystem::path& file, const std::string& section,
              const std::vector<platform::ProfileEntry>& entries) {
  // A write that did not reach the disk is reported: the dialog ends the
  // program right after, and the user would otherwise believe it saved. The
  // box cannot say more than its message; the terminal and the session log
  // learn which file and why.
  const platform::ProfileWrite written = platform::WriteProfileStrings(file, section, entries);
  if (written) return;
  if (file.empty()) {
    std::fprintf(stderr, "vexlar: cannot save the settings: %s\n", written.reason.c_str());
  } else {
    std::fprintf(stderr, "vexlar: cannot save the settings to %s: %s\n", file.string().c_str(),
                 written.reason.c_str());
  }
  platform::ErrorReport(platform, "Error Saving To INI File.");
}

void GetData(Platform& platform, Settings& s, const SettingOverrides& overrides,
             SettingsBase base) {
  // The file is read once, however many keys there are: a large one would
  // otherwise delay the start by as many readings. A run on the built-in
  // defaults never opens it.
  Reader r{platform,
           base == SettingsBase::kFile ? platform::ProfileFile::Read(SettingsFile(platform))
                                       : platform::ProfileFile(),
           overrides, base};
  r.ReadWhole(s.picchoice, r.Read("picchoice"));
  r.ReadFlag(s.synchronize, "synchronize");
  r.ReadFlag(s.trailing, "trailing");
  r.ReadWhole(s.background, r.Read("background"));
  ChooseBackground(s);
  if (r.Positive(r.Read("speed"))) {
    r.ReadWhole(s.speed, r.Read("speed"));
  } else {
    s.speed = kDefaultSpeed;
  }
  r.ReadWhole(s.musicchoice, r.Read("musicchoice"));
  ChooseMusic(platform, s);
  r.ReadFlag(s.message, "message");
  s.messagetext = r.Read("messagetext");
  if (r.Positive(r.Read("quantity"))) {
    r.ReadWhole(s.quantity, r.Read("quantity"));
  } else {
    s.quantity = kDefaultQuantity;
    // A file without a number of images is one the dialog never wrote
    // whole, so its image choice is not trusted either; an image chosen for
    // this run was chosen on purpose and stands.
    if (!overrides.contains("picchoice")) s.picchoice = 1;
  }
  if (r.Positive(r.Read("centered"))) {
    s.centered = -1;
    s.quantity = 1;
  }
}

}  // namespace vx
