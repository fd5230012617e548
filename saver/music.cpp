#include "saver/music.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "platform/window/guard.h"
#include "platform/platform.h"

namespace vx {

namespace {

using platform::SequencerError;

constexpr const char* kStartError = "Error Playing Music.";
constexpr const char* kStopError = "Error In Cleaning Up.";

}  // namespace

Music::Music(platform::Platform& platform, std::array<std::filesystem::path, 4> files)
    : musicFiles(std::move(files)), platform_(platform) {}

void Music::MusicStart() {
  // With no music chosen every name is empty: nothing could open, and every
  // later call would fail quietly, so the synthesiser is never brought up.
  silent_ = true;
  for (const std::filesystem::path& file : musicFiles) {
    if (!file.empty()) silent_ = false;
  }
  if (silent_) {
    songIndex = 1;
    return;
  }
  // A call that throws means the sound system itself is broken rather than
  // one tune: the procedure's box says so, the procedure goes on with its
  // next call, and the watch is off for the rest of the run.
  auto send = [&](auto&& call) {
    if (!platform::Guard(platform_, kStartError, call)) watching_ = false;
  };
  // Results are not looked at here: a tune that did not open keeps the id 0,
  // which every later call refuses.
  for (int n = 4; n >= 1; --n) {
    send([&] { Song(n) = platform_.Music().Open(musicFiles[static_cast<size_t>(n - 1)]).tune; });
  }
  songIndex = 1;
  send([&] { platform_.Music().Play(Song(songIndex)); });
}

bool Music::MusicTimer_Timer() {
  if (!watching_) return false;
  if (silent_) return true;
  // The watch reports nothing: a sequencer that throws here is taken as a
  // play that failed.
  try {
    platform::Sequencer& sequencer = platform_.Music();
    platform::TuneStatus status = sequencer.Status(Song(songIndex));
    if (status.error != SequencerError::kNone || status.playing) return true;
    songIndex = static_cast<int16_t>(songIndex + 1);
    if (songIndex == 5) songIndex = 1;
    // A tune that cannot be played silences the music for the rest of the
    // run. The run itself goes on: ending it would uncover the screen while
    // the user is away.
    if (sequencer.Play(Song(songIndex)) != SequencerError::kNone) watching_ = false;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vexlar: the music stops: %s\n", error.what());
    watching_ = false;
  }
  return watching_;
}

void Music::MusicStop() {
  if (silent_) return;
  for (int n = 1; n <= 4; ++n) {
    // A question that fails or throws answers neither "playing" nor
    // "stopped", so a tune that never opened gets no stop and no close.
    auto ask = [&] {
      platform::TuneStatus status{false, SequencerError::kNoSuchTune};
      platform::Guard(platform_, kStopError, [&] { status = platform_.Music().Status(Song(n)); });
      return status;
    };
    platform::TuneStatus status = ask();
    if (status.error == SequencerError::kNone && status.playing) {
      platform::Guard(platform_, kStopError, [&] { platform_.Music().Stop(Song(n)); });
    }
    status = ask();
    if (status.error == SequencerError::kNone && !status.playing) {
      platform::Guard(platform_, kStopError, [&] { platform_.Music().Close(Song(n)); });
    }
  }
}

}  // namespace vx
