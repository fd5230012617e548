/*
 * Plays MIDI files by sending text commands to the Windows MCI sequencer. Open checks the file,
 * opens the device under an alias built from a new tune number, and stores the pair in aliases_.
 * Play, Status, Stop and Close look the alias up by that number and answer kNoSuchTune when it is
 * absent. Play keeps the tune it started in playing_, where 0 stands for none, and stops that one
 * before starting another.
 */
#include "platform/win32/sequencer_mci.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win32/win32_platform.h"

// After the system's headers.
#include <mmsystem.h>

namespace vx::platform {

namespace {

// One command to the device, its answer in reply (when one is wanted).
MCIERROR Send(const std::string& command, std::wstring* reply = nullptr) {
  wchar_t answer[128] = {};
  const MCIERROR error = ::mciSendStringW(Wide(command).c_str(), answer, 128, nullptr);
  // On an error the reply keeps what it held, so callers test the result before reading it.
  if (error == 0 && reply != nullptr) *reply = answer;
  return error;
}

SequencerError ErrorOf(MCIERROR error) {
  switch (error) {
    case 0:
      return SequencerError::kNone;
    case MCIERR_FILE_NOT_FOUND:
      return SequencerError::kFileNotFound;
    case MCIERR_INVALID_FILE:
    case MCIERR_FILE_READ:
    case MCIERR_UNRECOGNIZED_KEYWORD:
      return SequencerError::kInvalidFile;
    default:
      return SequencerError::kDeviceNotReady;
  }
}

// The tune's bytes pass the same check on every system before the device
// sees them.
SequencerError CheckFile(const std::filesystem::path& file) {
  std::error_code error;
  if (file.empty() || !std::filesystem::exists(file, error)) return SequencerError::kFileNotFound;
  if (!std::filesystem::is_regular_file(file, error)) return SequencerError::kInvalidFile;
  const auto size = std::filesystem::file_size(file, error);
  // Tested before the read below, so an oversized file is never loaded into memory.
  if (error || size > kMaxTuneBytes) return SequencerError::kInvalidFile;
  std::ifstream in(file, std::ios::binary);
  if (!in) return SequencerError::kFileNotFound;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return CheckMidiBytes(bytes) ? SequencerError::kNone : SequencerError::kInvalidFile;
}

}  // namespace

MciSequencer::~MciSequencer() {
  for (const auto& [tune, alias] : aliases_) Send("close " + alias);
}

TuneOpen MciSequencer::Open(const std::filesystem::path& file) {
  if (SequencerError error = CheckFile(file); error != SequencerError::kNone) return {0, error};
  // A failed open still uses up its number, so no alias is tried twice: if vexlar3 fails, the next
  // is vexlar4.
  const TuneId tune = nextId_++;
  const std::string alias = "vexlar" + std::to_string(tune);
  // A path on Windows holds no double quote, so quoting it keeps it one word.
  const std::string path = Utf8(std::filesystem::absolute(file).wstring());
  if (MCIERROR error = Send("open \"" + path + "\" type sequencer alias " + alias)) {
    return {0, ErrorOf(error)};
  }
  Send("set " + alias + " time format milliseconds");
  aliases_[tune] = alias;
  return {tune, SequencerError::kNone};
}

SequencerError MciSequencer::Play(TuneId tune) {
  auto it = aliases_.find(tune);
  if (it == aliases_.end()) return SequencerError::kNoSuchTune;
  const std::string& alias = it->second;
  std::wstring mode;
  if (Send("status " + alias + " mode", &mode) == 0 && mode == L"playing")
    return SequencerError::kNone;
  // Stop also clears playing_, so the earlier tune is not left marked if the play below fails.
  if (playing_ != 0 && playing_ != tune) Stop(playing_);
  // A tune that ran to its end starts again from its beginning; one that
  // was stopped goes on where it stopped.
  std::wstring position, length;
  // Open set milliseconds for both answers, so they compare as text: 93000 of 93000 adds "from 0",
  // 41000 of 93000 plays on. If either query fails, the tune also plays on.
  const bool atEnd = Send("status " + alias + " position", &position) == 0 &&
                     Send("status " + alias + " length", &length) == 0 && position == length;
  if (MCIERROR error = Send("play " + alias + (atEnd ? " from 0" : ""))) return ErrorOf(error);
  playing_ = tune;
  return SequencerError::kNone;
}

TuneStatus MciSequencer::Status(TuneId tune) {
  auto it = aliases_.find(tune);
  if (it == aliases_.end()) return {false, SequencerError::kNoSuchTune};
  std::wstring mode;
  if (MCIERROR error = Send("status " + it->second + " mode", &mode))
    return {false, ErrorOf(error)};
  return {mode == L"playing", SequencerError::kNone};
}

SequencerError MciSequencer::Stop(TuneId tune) {
  auto it = aliases_.find(tune);
  if (it == aliases_.end()) return SequencerError::kNoSuchTune;
  if (playing_ == tune) playing_ = 0;
  return ErrorOf(Send("stop " + it->second));
}

SequencerError MciSequencer::Close(TuneId tune) {
  auto it = aliases_.find(tune);
  if (it == aliases_.end()) return SequencerError::kNoSuchTune;
  if (playing_ == tune) playing_ = 0;
  // Sent before the erase, which destroys the alias; the entry goes even if the device reports an
  // error, so a second Close gives kNoSuchTune.
  const MCIERROR error = Send("close " + it->second);
  aliases_.erase(it);
  return ErrorOf(error);
}

}  // namespace vx::platform
