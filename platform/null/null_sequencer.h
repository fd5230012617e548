// The test backend's sequencer: no sound and no files. A tune "plays" for the
// length the test gives its file (two minutes unless told) on a clock that
// moves only when the test advances it. Every call is recorded, and the test
// can make an open, a play or the whole device fail.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sequencer.h"

namespace vx::platform {

class NullSequencer : public Sequencer {
 public:
  static constexpr std::chrono::milliseconds kDefaultLength = std::chrono::minutes(2);

  // Any path opens but an empty one (kFileNotFound), unless told otherwise.
  TuneOpen Open(const std::filesystem::path& file) override;
  SequencerError Play(TuneId tune) override;
  TuneStatus Status(TuneId tune) override;
  SequencerError Stop(TuneId tune) override;
  SequencerError Close(TuneId tune) override;

  // How long the tune of this file plays from its beginning to its end.
  void SetLength(const std::filesystem::path& file, std::chrono::milliseconds length);
  // Opening this file fails with error.
  void FailOpen(const std::filesystem::path& file, SequencerError error);
  // Playing the tune of this file fails with error; it stays open.
  void FailPlay(const std::filesystem::path& file, SequencerError error);
  // While the device is not ready, every open and play fails with
  // kDeviceNotReady, as with no synthesiser at all.
  void SetReady(bool ready) { ready_ = ready; }

  // Moves the clock on; the playing tune stops once it reaches its end, and
  // its next play starts it from the beginning.
  void Advance(std::chrono::milliseconds elapsed);

  // Every call so far, one line each: the verb and the tune's file name
  // ("open tune1.mid", "play tune1.mid", "status tune1.mid", "stop ...",
  // "close ..."); a call with an id that names no tune shows the id
  // ("status #0").
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The file of the tune that plays now; empty when none does.
  std::filesystem::path Playing() const;

 private:
  struct Tune {
    std::filesystem::path file;
    std::chrono::milliseconds length{};
    std::chrono::milliseconds position{};
    bool playing = false;
  };

  Tune* Find(TuneId id);
  void Record(const char* verb, TuneId id);

  std::map<std::filesystem::path, std::chrono::milliseconds> lengths_;
  std::map<std::filesystem::path, SequencerError> failed_opens_;
  std::map<std::filesystem::path, SequencerError> failed_plays_;
  bool ready_ = true;
  std::map<TuneId, Tune> tunes_;
  TuneId last_id_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace vx::platform
