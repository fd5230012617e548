// Music: Standard MIDI Files played one at a time through the system's
// synthesiser. The full-screen run owns the music (saver/music.h); it opens
// its four tunes at the start, plays them in turn and closes them at the end.
// Calls come from the UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace vx::platform {

enum class SequencerError {
  kNone,
  kFileNotFound,    // the path names nothing that can be read
  kInvalidFile,     // not a regular file, over kMaxTuneBytes, or not a well-formed MIDI file
  kDeviceNotReady,  // no synthesiser or soundfont can be had; the run stays silent
  kNoSuchTune,      // the id names no open tune
};

// Names an open tune; 0 names none. A sequencer never hands out the same id
// twice, so the id of a closed tune names nothing from then on.
using TuneId = int;

struct TuneOpen {
  TuneId tune = 0;
  SequencerError error = SequencerError::kNone;
};

struct TuneStatus {
  bool playing = false;
  SequencerError error = SequencerError::kNone;
};

// The largest tune file a sequencer opens. Real tunes are a few kilobytes;
// the cap keeps a stray huge file from being read into memory.
inline constexpr size_t kMaxTuneBytes = size_t{1} << 20;

class Sequencer {
 public:
  virtual ~Sequencer() = default;

  // A call with an id that names no open tune (0 included) does nothing and
  // fails with kNoSuchTune.

  // Checks the file (regular file, at most kMaxTuneBytes, CheckMidiBytes)
  // and opens it for playing; an empty path names nothing. Called at the
  // start of a full-screen run, once per tune. The tune waits, not playing.
  virtual TuneOpen Open(const std::filesystem::path& file) = 0;
  // Starts the tune: from the beginning after it ended, where it stopped
  // after Stop; nothing on a playing tune. Playing one tune stops any other.
  virtual SequencerError Play(TuneId tune) = 0;
  // Whether the tune still sounds (a tune counts as playing until its last
  // notes have died away). The music watch asks every ten seconds.
  virtual TuneStatus Status(TuneId tune) = 0;
  // Silences the tune at once; it can be played again.
  virtual SequencerError Stop(TuneId tune) = 0;
  // Stops and forgets the tune; its id names nothing afterwards.
  virtual SequencerError Close(TuneId tune) = 0;
};

// Whether bytes hold a Standard MIDI File whose chunks walk exactly to its
// end: an "MThd" header of at least 6 bytes declaring at least one track and
// a ticks-per-quarter-note division, then at least as many "MTrk" chunks as
// it declares. Portable; every backend checks a tune with it before opening.
bool CheckMidiBytes(std::span<const uint8_t> bytes);

}  // namespace vx::platform
