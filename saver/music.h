// The background music of a full-screen run: four tunes opened at the start
// and played one after another in a loop, watched every ten seconds, stopped
// and closed at the end. The run owns one Music; the preview has none.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/sequencer.h"

namespace vx {

namespace platform {
class Platform;
}

class Music {
 public:
  // musicFiles elements 0 to 3 hold tunes 1 to 4; all four are empty when
  // the user chose no music, and every open then fails quietly.
  Music(platform::Platform& platform, std::array<std::filesystem::path, 4> musicFiles);

  // The last step of the full-screen window's set-up: opens the four tunes,
  // last first, and plays tune 1. A tune that fails to open matters only
  // when its turn to play comes.
  void MusicStart();
  // The ten-second watch: once the current tune has stopped, plays the next
  // (1, 2, 3, 4, 1, ...). Returns false once the music has failed for good,
  // a play having failed or the start having found no sequencer to talk to:
  // the caller then stops the watch's timer and the run goes on in silence.
  bool MusicTimer_Timer();
  // The clean-up: for each tune, stops it if it plays, then closes it if it
  // is stopped. A tune that never opened gets nothing beyond the question.
  void MusicStop();

  const std::array<std::filesystem::path, 4> musicFiles;
  // The number of the current tune, 1 to 4, from the start on.
  int16_t songIndex = 0;

 private:
  platform::TuneId& Song(int n) { return tunes_[static_cast<size_t>(n - 1)]; }

  platform::Platform& platform_;
  // The ids of tunes 1 to 4; 0 for a tune that did not open.
  std::array<platform::TuneId, 4> tunes_{};
  bool watching_ = true;
  // No music chosen: the sequencer is never asked anything.
  bool silent_ = false;
};

}  // namespace vx
