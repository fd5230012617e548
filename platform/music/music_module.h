// The synthesiser lives in a module of its own, loaded the first time music
// is asked for: its libraries (FluidSynth and the forty it brings) would
// otherwise be loaded and bound before the first frame, whether the run
// plays music or not.
#pragma once

#include <memory>

#include "platform/sequencer.h"

namespace vx::platform {

// The module's entry points, looked up by these names.
extern "C" {
using MakeSequencerFunction = Sequencer* (*)();
using SilenceForExitFunction = void (*)(Sequencer*);
}
inline constexpr const char* kMakeSequencer = "vx_make_sequencer";
inline constexpr const char* kSilenceForExit = "vx_silence_sequencer_for_exit";

// The system's sequencer from the module beside the program (or in
// libexec/vexlar when installed); a sequencer that opens nothing when the module
// cannot be loaded, so the run stays silent and goes on.
class LoadedSequencer {
 public:
  LoadedSequencer();
  ~LoadedSequencer();
  Sequencer& sequencer() { return *sequencer_; }
  // Silences every tune at once, waiting for nothing: the process ends next.
  void SilenceForExit();

 private:
  void* module_ = nullptr;
  std::unique_ptr<Sequencer> sequencer_;
  SilenceForExitFunction silence_ = nullptr;
};

}  // namespace vx::platform
