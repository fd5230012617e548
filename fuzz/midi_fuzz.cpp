// The MIDI file check on hostile bytes. The check either passes a file whose
// chunks walk exactly to its end or refuses it; a file it passes is then
// opened, played, rendered offline for a moment, stopped and closed through
// the FluidSynth sequencer, as the saver would, so the synthesiser meets every
// file the check lets through.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "scratch.h"
#include "platform/sequencer.h"
#include "platform/music/sequencer_fluidsynth.h"

namespace {

using namespace vx::platform;

FluidSequencer& TheSequencer() {
  // One for the whole fuzzing process: a synth and its soundfont take far
  // longer to make than an input takes to run. Never destroyed, so no
  // thread is joined while the process exits.
  static FluidSequencer* sequencer = [] {
    FluidSequencer::Options options;
    options.offline = true;
    if (const char* font = std::getenv("VEXLAR_FUZZ_SOUNDFONT")) options.soundFont = font;
    return new FluidSequencer(options);
  }();
  return *sequencer;
}

// Plays a tune that passed the check the way the saver plays its tunes.
void PlayThrough(const std::vector<uint8_t>& bytes) {
  FluidSequencer& sequencer = TheSequencer();
  const std::string path = vx::fuzz::ScratchDir() + "/tune.mid";
  vx::fuzz::WriteFile(path, bytes.data(), bytes.size());
  // Opening a checked file can only fail when no synthesiser can be had;
  // then the run is silent and the rest fails the same quiet way.
  const TuneOpen open = sequencer.Open(path);
  VX_FUZZ_CHECK(open.error == SequencerError::kNone ||
                open.error == SequencerError::kDeviceNotReady);
  if (open.error != SequencerError::kNone) return;
  VX_FUZZ_CHECK(open.tune != 0);
  const SequencerError play = sequencer.Play(open.tune);
  VX_FUZZ_CHECK(play == SequencerError::kNone || play == SequencerError::kDeviceNotReady);
  std::vector<float> left(2048), right(2048);
  sequencer.RenderForTest(static_cast<int>(left.size()), left.data(), right.data());
  VX_FUZZ_CHECK(sequencer.Status(open.tune).error == SequencerError::kNone);
  VX_FUZZ_CHECK(sequencer.Stop(open.tune) == SequencerError::kNone);
  VX_FUZZ_CHECK(!sequencer.Status(open.tune).playing);
  VX_FUZZ_CHECK(sequencer.Close(open.tune) == SequencerError::kNone);
  VX_FUZZ_CHECK(sequencer.Status(open.tune).error == SequencerError::kNoSuchTune);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (!CheckMidiBytes(std::span<const uint8_t>(bytes))) return 0;
  VX_FUZZ_CHECK(bytes.size() >= 14 && std::equal(bytes.begin(), bytes.begin() + 4, "MThd"));
  // The chunks reach exactly to the end: one more byte is a stray.
  bytes.push_back(0);
  VX_FUZZ_CHECK(!CheckMidiBytes(std::span<const uint8_t>(bytes)));
  bytes.pop_back();
  if (bytes.size() <= kMaxTuneBytes) PlayThrough(bytes);
  return 0;
}
