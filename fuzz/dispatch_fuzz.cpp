// The start-up dispatch on hostile command lines and settings files. The
// input holds the command line (up to the first lone backslash) and then the
// settings file. The four modes are replaced by recorders: the preview's
// records the host id the search finds, the password mode runs for real
// (its boxes are recorded). Every start must end in exactly one mode, or end
// the program when a second full-screen run is refused, and the host id must
// be the one the longest numeric tail of the command line names. The
// command line's words, read as the program's arguments, give one answer:
// a refusal that says why, or a run whose setting options change only keys
// of the settings file (or set the file aside); on Windows nothing is
// refused and nothing changed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/starter.h"
#include "scratch.h"
#include "platform/formats/number.h"
#include "platform/testing/null_test_platform.h"
#include "preview/preview_screen.h"

namespace {

using namespace vx;

// The host search as its comment reads: a last word of "0x" and hexadecimal
// digits gives its value; else one tail at a time from the longest, the
// first that is a number as a whole gives the id, or 0 when its value does
// not fit; a tail of more than a thousand blanks and number characters gives
// 0 at once.
int32_t ReferenceHost(const std::string& text) {
  const std::string word = text.substr(text.find_last_of(' ') == std::string::npos
                                           ? 0
                                           : text.find_last_of(' ') + 1);
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') &&
      word.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos) {
    double value = 0;
    for (size_t i = 2; i < word.size(); ++i) {
      const char c = static_cast<char>(word[i] | 0x20);
      value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
  }
  size_t run = 0;
  while (run < text.size() && std::strchr(" \t+-.0123456789eEdD", text[text.size() - 1 - run]) &&
         text[text.size() - 1 - run] != '\0') {
    ++run;
  }
  if (run > 1000) return 0;
  for (size_t i = text.size(); i >= 1; --i) {
    std::string tail = text.substr(text.size() - i);
    if (platform::IsNumber(tail)) {
      try {
        return platform::RoundToInt32(platform::LeadingNumber(tail));
      } catch (const platform::ConversionError&) {
        return 0;
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One platform for the whole run; its folder goes when the process ends.
  static testing::NullTestPlatform platformObject;
  testing::NullTestPlatform& platform = platformObject;
  FuzzedDataProvider input(data, size);
  platform.commandLine = input.ConsumeRandomLengthString(4096);
  platform.anotherSaverRunning = input.ConsumeBool();
  platform.folders.WriteSettings(input.ConsumeRemainingBytesAsString());
  platform.boxes.clear();

  std::istringstream words(platform.commandLine);
  std::vector<std::string> arguments;
  for (std::string word; words >> word;) arguments.push_back(word);
  static const std::set<std::string> kKeys = {"picchoice", "quantity",    "synchronize",
                                              "trailing",  "centered",    "background",
                                              "speed",     "messagetext", "message"};
  for (bool checked : {true, false}) {
    const Invocation invocation = ReadArguments(arguments, checked);
    if (invocation.action == Invocation::Action::kRefuse) {
      VX_FUZZ_CHECK(checked && !invocation.complaint.empty());
    }
    if (invocation.hack) {
      VX_FUZZ_CHECK(checked || invocation.hack->overrides.empty());
      VX_FUZZ_CHECK(checked || invocation.hack->base == SettingsBase::kFile);
      for (const auto& [key, value] : invocation.hack->overrides) VX_FUZZ_CHECK(kKeys.count(key));
    }
  }

  Starter s(platform);
  int modesRun = 0;
  bool fullScreen = false;
  Modes modes;
  modes.runPreview = [&](Starter& started) {
    ++modesRun;
    const int32_t host = FindHostWindow(started.platform, started.commandLine);
    VX_FUZZ_CHECK(host == ReferenceHost(started.commandLine));
  };
  modes.runConfig = [&](Starter&) { ++modesRun; };
  modes.changePassword = [&](Starter& started) {
    ++modesRun;
    ChangePassword(started);
  };
  modes.startSaver = [&](Starter&) {
    ++modesRun;
    fullScreen = true;
  };
  bool ended = false;
  try {
    Main(s, modes);
  } catch (const platform::EndOfProgram&) {
    ended = true;
  }
  if (ended) {
    // Only a second full-screen run is refused, before anything else.
    VX_FUZZ_CHECK(modesRun == 0 && platform.anotherSaverRunning);
    VX_FUZZ_CHECK(platform.boxes.empty());
  } else {
    VX_FUZZ_CHECK(modesRun == 1);
    // A full-screen run starts only when no other holds the lock.
    VX_FUZZ_CHECK(!fullScreen || !platform.anotherSaverRunning);
  }
  return 0;
}
