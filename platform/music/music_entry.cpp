// The entry points of the music module.
#include "platform/music/music_module.h"
#include "platform/music/sequencer_fluidsynth.h"

extern "C" {

// Found by dlsym under the name in kMakeSequencer, so both must change together; the caller owns
// the result.
__attribute__((visibility("default"))) vx::platform::Sequencer* vx_make_sequencer() {
  return new vx::platform::FluidSequencer(vx::platform::FluidSequencer::Options{});
}

__attribute__((visibility("default"))) void vx_silence_sequencer_for_exit(
    vx::platform::Sequencer* sequencer) {
  // The cast gives null for the SilentSequencer fallback, which is then left alone.
  if (auto* fluid = dynamic_cast<vx::platform::FluidSequencer*>(sequencer)) fluid->ShutdownForExit();
}
}
