// The music command parser and the MIDI file check on hostile text and
// bytes. The input holds a command (up to the first lone backslash) and then
// the bytes of a tune. A command either parses into one of the five with a
// well-formed alias and path, or gives one of the documented errors; the
// check either passes a file whose chunks walk to its end or refuses it.
// A tune that passes the check is then opened, played, rendered offline for
// a moment and closed through the command strings, as the saver would, so
// the synthesiser meets every file the check lets through.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/mci.h"

namespace {

using namespace vx::platform;

bool Documented(int32_t error) {
  for (int32_t known :
       {MCIERR_UNRECOGNIZED_KEYWORD, MCIERR_UNRECOGNIZED_COMMAND, MCIERR_INVALID_DEVICE_NAME,
        MCIERR_MISSING_COMMAND_STRING, MCIERR_MISSING_STRING_ARGUMENT, MCIERR_MISSING_PARAMETER,
        MCIERR_NO_CLOSING_QUOTE, MCIERR_INVALID_FILE, MCIERR_EXTRA_CHARACTERS}) {
    if (error == known) return true;
  }
  return false;
}

void CheckParse(const std::string& text) {
  const MciParse parse = ParseMciCommand(text);
  if (parse.error != 0) {
    VX_FUZZ_CHECK(Documented(parse.error));
    return;
  }
  const std::string& alias = parse.command.alias;
  VX_FUZZ_CHECK(!alias.empty() && alias.size() <= 32);
  for (char c : alias) {
    VX_FUZZ_CHECK(c == '_' || std::isdigit(static_cast<unsigned char>(c)) ||
                  std::islower(static_cast<unsigned char>(c)));
  }
  // The alias is a word of the command, in any case.
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  VX_FUZZ_CHECK(lower.find(alias) != std::string::npos);
  const std::string& path = parse.command.path;
  if (parse.command.verb == MciVerb::kOpen) {
    VX_FUZZ_CHECK(!path.empty() && path.find('\\') == std::string::npos);
    for (char c : path) VX_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  } else {
    VX_FUZZ_CHECK(path.empty());
  }
}

void Send(const std::string& command, std::initializer_list<int32_t> allowed) {
  const int32_t error = mciSendStringA(command, nullptr, 0, 0);
  VX_FUZZ_CHECK(std::find(allowed.begin(), allowed.end(), error) != allowed.end());
}

// Plays a tune that passed the check the way the saver plays its tunes.
void PlayThrough(const std::vector<uint8_t>& bytes) {
  static const bool ready = [] {
    MciUseOfflineRendering(true);
    if (const char* font = std::getenv("VEXLAR_FUZZ_SOUNDFONT")) MciUseSoundFont(font);
    return true;
  }();
  (void)ready;
  const std::string path = vx::fuzz::ScratchDir() + "/tune.mid";
  vx::fuzz::WriteFile(path, bytes.data(), bytes.size());
  // Opening a checked file can only fail when no synthesiser can be had;
  // then the run is silent and the rest fails the same quiet way.
  const int32_t opened =
      mciSendStringA("open \"" + path + "\" type sequencer alias tune", nullptr, 0, 0);
  VX_FUZZ_CHECK(opened == 0 || opened == MCIERR_DEVICE_NOT_READY);
  if (opened != 0) return;
  Send("play tune", {0, MCIERR_DEVICE_NOT_READY});
  std::vector<float> left(2048), right(2048);
  MciRenderForTest(static_cast<int>(left.size()), left.data(), right.data());
  std::string mode;
  VX_FUZZ_CHECK(mciSendStringA("status tune mode", &mode, 16, 0) == 0);
  VX_FUZZ_CHECK(mode == "playing" || mode == "stopped");
  Send("stop tune", {0});
  Send("close tune", {0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  CheckParse(input.ConsumeRandomLengthString(1024));
  const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
  const int32_t verdict = CheckMidiBytes(std::span<const uint8_t>(bytes));
  VX_FUZZ_CHECK(verdict == 0 || verdict == MCIERR_INVALID_FILE);
  if (verdict != 0) return 0;
  VX_FUZZ_CHECK(bytes.size() >= 14 && std::equal(bytes.begin(), bytes.begin() + 4, "MThd"));
  PlayThrough(bytes);
  return 0;
}
