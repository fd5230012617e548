// The start-up dispatch on hostile command lines and settings files. The
// input holds the command line (up to the first lone backslash) and then the
// settings file. The four modes are replaced by recorders: the preview's
// records the host id the search finds, the password mode runs for real
// (its boxes are recorded). Every start must end in exactly one mode, or end
// the program when a second full-screen run is refused, and the host id must
// be the one the longest numeric tail of the command line names.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "fuzz/scratch.h"
#include "platform/number.h"
#include "platform/process.h"
#include "platform/testing/recorder.h"
#include "preview/preview_screen.h"
#include "starter/starter.h"

namespace {

using namespace vx;

// The host search as its comment reads, one tail at a time from the
// longest: the first that is a number as a whole gives the id, or 0 when its
// value does not fit; a tail of more than a thousand blanks and number
// characters gives 0 at once.
int32_t ReferenceHost(const std::string& text) {
  size_t run = 0;
  while (run < text.size() && std::strchr(" \t+-.0123456789eEdD", text[text.size() - 1 - run]) &&
         text[text.size() - 1 - run] != '\0') {
    ++run;
  }
  if (run > 1000) return 0;
  for (size_t i = text.size(); i >= 1; --i) {
    std::string tail = text.substr(text.size() - i);
    if (platform::IsNumeric(tail)) {
      try {
        return platform::CLng(platform::Val(tail));
      } catch (const platform::ConversionError&) {
        return 0;
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One recorder for the whole run; its folder goes when the process ends.
  static testing::Recorder recorderObject;
  testing::Recorder* recorder = &recorderObject;
  FuzzedDataProvider input(data, size);
  const std::string commandLine = input.ConsumeRandomLengthString(4096);
  recorder->anotherInstance = input.ConsumeBool();
  recorder->WriteSettings(input.ConsumeRemainingBytesAsString());
  recorder->boxes.clear();
  platform::SetCommandLine(commandLine);

  Starter s;
  int modesRun = 0;
  s.modes.runPreview = [&](Starter& started) {
    ++modesRun;
    const int32_t host = FindHostWindow(started);
    VX_FUZZ_CHECK(host == ReferenceHost(started.commandLine));
  };
  s.modes.runConfig = [&](Starter&) { ++modesRun; };
  s.modes.changePassword = [&](Starter& started) {
    ++modesRun;
    ChangePassword(started);
  };
  s.modes.startSaver = [&](Starter&) { ++modesRun; };
  bool ended = false;
  try {
    Main(s);
  } catch (const platform::EndOfProgram&) {
    ended = true;
  }
  if (ended) {
    // Only a second full-screen run is refused, before anything else.
    VX_FUZZ_CHECK(modesRun == 0 && recorder->anotherInstance && s.switchText == "/s");
    VX_FUZZ_CHECK(recorder->boxes.empty());
  } else {
    VX_FUZZ_CHECK(modesRun == 1);
  }
  return 0;
}
