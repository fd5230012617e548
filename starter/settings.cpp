// The settings store: one small profile file, read once per start into the
// settings variables, and written one key at a time by the dialogs.
#include <array>

#include "platform/guard.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "starter/starter.h"

namespace vx {

namespace {

using platform::ConversionError;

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
    {"\\lanfa1.Mid", "\\lanfa2.Mid", "\\lanfa3.Mid", "\\lanfa4.Mid"},
    {"\\tumwe1.Mid", "\\tumwe2.Mid", "\\tumwe3.Mid", "\\tumwe4.Mid"},
    {"\\kesto1.Mid", "\\kesto2.Mid", "\\kesto3.Mid", "\\kesto4.Mid"},
}};

constexpr const char* kDataError = "Error Getting Data.";

std::string Read(const char* key) { return ReadIni(kSettingsFile, kSettingsSection, key); }

// whole(value) into the variable; a failed conversion leaves it as it was.
void ReadWhole(int16_t& variable, const std::string& value) {
  platform::Guard(kDataError, [&] { variable = platform::CInt(platform::Val(value)); });
}

// The greater-than-zero test of the flag, speed and quantity keys. A failed
// test counts as passed, so its guarded action runs.
bool Positive(const std::string& value) {
  bool positive = true;
  platform::Guard(kDataError, [&] { positive = platform::Val(value) > 0; });
  return positive;
}

void ReadFlag(int16_t& flag, const char* key) {
  if (Positive(Read(key))) flag = -1;
}

void ChooseBackground(Starter& s) {
  if (s.background < 0 || s.background >= static_cast<int16_t>(kBackgrounds.size())) return;
  const BackgroundRow& row = kBackgrounds[static_cast<size_t>(s.background)];
  if (row.layout != 3) {
    s.backWidth = row.width;
    s.backHeight = row.height;
  }
  s.backLayout = row.layout;
}

void ChooseMusic(Starter& s) {
  if (s.musicchoice == 3) return;  // "None": the four names stay empty
  size_t row = (s.musicchoice == 1 || s.musicchoice == 2) ? static_cast<size_t>(s.musicchoice) : 0;
  for (size_t n = 1; n <= 4; ++n) s.musicFiles[n] = GetWinDir() + kMusic[row][n - 1];
}

}  // namespace

std::string GetWinDir() {
  std::string dir;
  platform::Guard("Error Getting Windows Directory.", [&] {
    // Paths on this system can be far longer than the old 256 characters.
    std::array<char, 4096> buffer{};
    uint32_t length = platform::GetWindowsDirectoryA(buffer.data(), buffer.size());
    if (length == 0) throw std::runtime_error("no data directory");
    dir.assign(buffer.data(), length);
  });
  return dir;
}

std::string ReadIni(const std::string& fileName, const std::string& section,
                    const std::string& key) {
  std::string value;
  platform::Guard("Error Getting INI File.", [&] {
    std::array<char, 128> buffer{};
    uint32_t count = platform::GetPrivateProfileStringA(section, key, "", buffer.data(),
                                                        buffer.size(), fileName);
    value.assign(buffer.data(), count);
  });
  return value;
}

void WriteIni(const std::string& fileName, const std::string& section, const std::string& key,
              const std::string& value) {
  // A write that did not reach the disk is reported: the dialog ends the
  // program right after, and the user would otherwise believe it saved.
  platform::Guard("Error Saving To INI File.", [&] {
    if (!platform::WritePrivateProfileStringA(section, key, value, fileName)) {
      throw std::runtime_error("settings not written");
    }
  });
}

void GetData(Starter& s) {
  ReadWhole(s.picchoice, Read("picchoice"));
  ReadFlag(s.synchronize, "synchronize");
  ReadFlag(s.trailing, "trailing");
  ReadWhole(s.background, Read("background"));
  ChooseBackground(s);
  if (Positive(Read("speed"))) {
    ReadWhole(s.speed, Read("speed"));
  } else {
    s.speed = 70;
  }
  ReadWhole(s.musicchoice, Read("musicchoice"));
  ChooseMusic(s);
  ReadFlag(s.message, "message");
  s.messagetext = Read("messagetext");
  if (Positive(Read("quantity"))) {
    ReadWhole(s.quantity, Read("quantity"));
  } else {
    s.quantity = 5;
    s.picchoice = 1;
  }
  if (Positive(Read("centered"))) {
    s.centered = -1;
    s.quantity = 1;
  }
}

}  // namespace vx
